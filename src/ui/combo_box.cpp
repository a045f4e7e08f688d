#include "ui/combo_box.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/gdi.h"
#include "ui/style_manager.h"

namespace qh::ui {

ComboBox::ComboBox(Component* owner, ComboStyle style) : WinControl(owner), style_(style) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 145, 23);
}

void ComboBox::FillCreateParams(CreateParams& params) {
  params.className = WC_COMBOBOXW;
  params.ownClass = false;
  params.style |= WS_VSCROLL | CBS_AUTOHSCROLL | ExtraStyle() |
                  (style_ == ComboStyle::DropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
}

void ComboBox::HandleCreated() {
  WinControl::HandleCreated();
  FillWindow();
  if (style_ == ComboStyle::DropDown && itemIndex_ < 0) SetWindowTextW(HandleIfAllocated(), StoredText().c_str());
}

void ComboBox::HandleDestroying() {
  items_ = Items();
  itemIndex_ = ItemIndex();
  StoreText(WindowText());
}

int ComboBox::ItemCount() const {
  if (HWND window = HandleIfAllocated()) return static_cast<int>(SendMessageW(window, CB_GETCOUNT, 0, 0));
  return static_cast<int>(items_.size());
}

std::wstring ComboBox::Item(int index) const {
  if (index < 0 || index >= ItemCount()) return L"";
  HWND window = HandleIfAllocated();
  if (!window) return items_[static_cast<size_t>(index)];
  LRESULT length = SendMessageW(window, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  std::wstring text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
  LRESULT copied = SendMessageW(window, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(std::max<LRESULT>(copied, 0)));
  return text;
}

std::vector<std::wstring> ComboBox::Items() const {
  std::vector<std::wstring> items;
  for (int i = 0; i < ItemCount(); ++i) items.push_back(Item(i));
  return items;
}

void ComboBox::FillWindow() {
  HWND window = HandleIfAllocated();
  if (!window) return;
  SendMessageW(window, CB_RESETCONTENT, 0, 0);
  for (const std::wstring& item : items_)
    SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
}

void ComboBox::AddItem(std::wstring text) {
  if (HWND window = HandleIfAllocated())
    SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  else
    items_.push_back(std::move(text));
}

void ComboBox::SetItems(std::vector<std::wstring> items) {
  items_ = std::move(items);
  itemIndex_ = -1;
  FillWindow();
}

int ComboBox::ItemIndex() const {
  if (HWND window = HandleIfAllocated()) return static_cast<int>(SendMessageW(window, CB_GETCURSEL, 0, 0));
  return itemIndex_;
}

void ComboBox::SetItemIndex(int index) {
  itemIndex_ = (index >= 0 && index < ItemCount()) ? index : -1;
  if (itemIndex_ >= 0) StoreText(Item(itemIndex_));
  if (HWND window = HandleIfAllocated()) SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
}

std::wstring ComboBox::Text() const {
  if (style_ == ComboStyle::DropDownList) return Item(ItemIndex());
  return WindowText();
}

COLORREF ComboBox::BackgroundRgb() const {
  if (GetColor() == clWindow && StyledFor(seClient)) return Styles().Active().Get(StyleColor::Edit);
  return WinControl::BackgroundRgb();
}

std::optional<LRESULT> ComboBox::Reflected(UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
    Click();
    return 0;
  }
  if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX || message == WM_CTLCOLORSTATIC) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    COLORREF text = StyledFor(seFont) ? Styles().Active().Get(StyleColor::EditBoxTextNormal) : TextRgb();
    SetTextColor(dc, text);
    SetBkColor(dc, BackgroundRgb());
    return reinterpret_cast<LRESULT>(BackgroundBrush());
  }
  return std::nullopt;
}

ColorBox::ColorBox(Component* owner) : ComboBox(owner, ComboStyle::DropDownList) {
  std::vector<std::wstring> names{L"Custom"};
  for (const NamedColor& entry : StandardColors()) names.push_back(std::wstring(entry.name).substr(2));
  SetItems(std::move(names));
  SetSelected(clBlack);
}

Color ColorBox::ColorAt(int index) const {
  if (index == 0) return custom_;
  auto standard = StandardColors();
  if (index < 0 || index > static_cast<int>(standard.size())) return clBlack;
  return standard[static_cast<size_t>(index - 1)].color;
}

Color ColorBox::Selected() const { return ColorAt(ItemIndex()); }

void ColorBox::SetSelected(Color color) {
  for (int index = 1; index < ItemCount(); ++index)
    if (ColorAt(index) == color) {
      SetItemIndex(index);
      return;
    }
  custom_ = color;
  SetItemIndex(0);
  if (HWND window = HandleIfAllocated()) InvalidateRect(window, nullptr, FALSE);
}

std::optional<LRESULT> ColorBox::Reflected(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MEASUREITEM) {
    reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = static_cast<UINT>(-GetFont().Height() + 4);
    return TRUE;
  }
  if (message == WM_DRAWITEM) {
    DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  return ComboBox::Reflected(message, wParam, lParam);
}

void ColorBox::DrawItem(const DRAWITEMSTRUCT& item) {
  if (item.itemID == static_cast<UINT>(-1)) return;
  bool selected = item.itemState & ODS_SELECTED;
  FillSolid(item.hDC, item.rcItem, selected ? GetSysColor(COLOR_HIGHLIGHT) : BackgroundRgb());
  RECT swatch{item.rcItem.left + 2, item.rcItem.top + 2, item.rcItem.left + 24, item.rcItem.bottom - 2};
  FillSolid(item.hDC, swatch, ColorToRgb(ColorAt(static_cast<int>(item.itemID))));
  FrameRect(item.hDC, &swatch, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RECT label = item.rcItem;
  label.left = swatch.right + 4;
  SelectScope font(item.hDC, GetFont().Handle());
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : TextRgb());
  std::wstring caption = Item(static_cast<int>(item.itemID));
  DrawTextW(item.hDC, caption.c_str(), static_cast<int>(caption.size()), &label,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

}  // namespace qh::ui
