/*
 * Wraps the system combo box, whose items live in items_: they are filled into the window when it
 * is created and saved back before it is destroyed. ColorBox is a drop-down list whose first item
 * is "Custom" and whose others are the standard colours, each drawing itself as a swatch beside
 * its name.
 */
#include "ui/combo_box.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/gdi.h"
#include "ui/style_manager.h"

namespace qh::ui {

ComboBox::ComboBox(Component* owner, ComboStyle style) : WinControl(owner), style_(style) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(Scaled(Bounds{0, 0, 145, 23}));
}

void ComboBox::FillCreateParams(CreateParams& params) {
  params.className = WC_COMBOBOXW;
  params.ownClass = false;
  // A drop-down list has no edit field; a drop-down has an editable one.
  params.style |= WS_VSCROLL | CBS_AUTOHSCROLL | ExtraStyle() |
                  (style_ == ComboStyle::DropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
}

void ComboBox::HandleCreated() {
  WinControl::HandleCreated();
  items_.Fill(HandleIfAllocated());
}

void ComboBox::HandleDestroying() {
  // Saves the items and the text before the window goes, so a recreated window shows them again.
  items_.Save(HandleIfAllocated());
  StoreText(WindowText());
}

void ComboBox::SetItemIndex(int index) {
  items_.Select(HandleIfAllocated(), index);
  // When no item ends up selected, the stored text is left as it was.
  if (ItemIndex() >= 0) StoreText(Item(ItemIndex()));
}

std::wstring ComboBox::Text() const {
  // A drop-down list has no edit field, so its text is the selected item.
  if (style_ == ComboStyle::DropDownList) return Item(ItemIndex());
  return WindowText();
}

std::optional<LRESULT> ComboBox::Reflected(UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
    Click();
    return 0;
  }
  if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX || message == WM_CTLCOLORSTATIC)
    return AnswerControlColor(reinterpret_cast<HDC>(wParam), StyleColor::EditBoxTextNormal);
  return std::nullopt;
}

ColorBox::ColorBox(Component* owner) : ComboBox(owner, ComboStyle::DropDownList) {
  std::vector<std::wstring> names{L"Custom"};
  // Each name loses its "cl": "clRed" is listed as "Red", and item i from 1 on is standard colour
  // i − 1.
  for (const NamedColor& entry : StandardColors()) names.push_back(std::wstring(entry.name).substr(2));
  SetItems(std::move(names));
  SetSelected(clBlack);
}

Color ColorBox::ColorAt(int index) const {
  // Index 0 is the custom colour; any index out of range gives clBlack. Index 16 gives clWhite,
  // the sixteenth standard colour.
  if (index == 0) return custom_;
  auto standard = StandardColors();
  if (index < 0 || index > static_cast<int>(standard.size())) return clBlack;
  return standard[static_cast<size_t>(index - 1)].color;
}

Color ColorBox::Selected() const { return ColorAt(ItemIndex()); }

void ColorBox::SetSelected(Color color) {
  // The search starts at 1 so that the custom item never matches; an unlisted colour becomes the
  // custom one.
  for (int index = 1; index < ItemCount(); ++index)
    if (ColorAt(index) == color) {
      SetItemIndex(index);
      return;
    }
  custom_ = color;
  SetItemIndex(0);
  // Item 0's text does not change, so its swatch is repainted by hand.
  if (HWND window = HandleIfAllocated()) InvalidateRect(window, nullptr, FALSE);
}

std::optional<LRESULT> ColorBox::Reflected(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MEASUREITEM) {
    reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = static_cast<UINT>(ItemHeight());
    return TRUE;
  }
  if (message == WM_DRAWITEM) {
    DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  return ComboBox::Reflected(message, wParam, lParam);
}

void ColorBox::FontChanged() {
  ComboBox::FontChanged();
  // -1 is the edit field's height, 0 the list's rows.
  if (HWND window = HandleIfAllocated())
    for (WPARAM part : {WPARAM(-1), WPARAM(0)}) SendMessageW(window, CB_SETITEMHEIGHT, part, ItemHeight());
}

void ColorBox::DrawItem(const DRAWITEMSTRUCT& item) {
  // An itemID of -1 means no item, and nothing is drawn.
  if (item.itemID == static_cast<UINT>(-1)) return;
  bool selected = item.itemState & ODS_SELECTED;
  FillSolid(item.hDC, item.rcItem, selected ? GetSysColor(COLOR_HIGHLIGHT) : BackgroundRgb());
  // The swatch is inset 2 scaled pixels and is 22 wide; the label starts 4 further right.
  RECT swatch{item.rcItem.left + Scaled(2), item.rcItem.top + Scaled(2), item.rcItem.left + Scaled(24),
              item.rcItem.bottom - Scaled(2)};
  FillSolid(item.hDC, swatch, ColorToRgb(ColorAt(static_cast<int>(item.itemID))));
  FrameRect(item.hDC, &swatch, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RECT label = item.rcItem;
  label.left = swatch.right + Scaled(4);
  SelectScope font(item.hDC, FontHandle());
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : TextRgb());
  std::wstring caption = Item(static_cast<int>(item.itemID));
  DrawTextW(item.hDC, caption.c_str(), static_cast<int>(caption.size()), &label,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

}  // namespace qh::ui
