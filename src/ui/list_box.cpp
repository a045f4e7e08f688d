/*
 * Wraps the system list box, whose items and selection live in an ItemList until the window exists
 * and are saved back before it goes; selection changes become clicks. CheckListBox draws each row
 * itself, with a check box beside the caption. It keeps the checks in a vector indexed like the
 * items, and toggles one on a click in the box column or on Space.
 */
#include "ui/list_box.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "ui/gdi.h"
#include "ui/style_manager.h"

namespace qh::ui {
namespace {

constexpr int kCheckSize = 13;

}  // namespace

ListBox::ListBox(Component* owner) : WinControl(owner) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(Scaled(Bounds{0, 0, 121, 97}));
}

void ListBox::FillCreateParams(CreateParams& params) {
  params.className = WC_LISTBOXW;
  params.ownClass = false;
  // LBS_NOTIFY makes the box send LBN_SELCHANGE, which Reflected turns into Click; ListStyle lets
  // a subclass add owner-draw styles.
  params.style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | ListStyle();
  params.exStyle |= WS_EX_CLIENTEDGE;
}

void ListBox::HandleCreated() {
  WinControl::HandleCreated();
  items_.Fill(HandleIfAllocated());
}

void ListBox::HandleDestroying() { items_.Save(HandleIfAllocated()); }

void ListBox::AddItem(std::wstring text) {
  items_.Add(HandleIfAllocated(), std::move(text));
  ItemsChanged();
}

void ListBox::SetItems(std::vector<std::wstring> items) {
  items_.Set(HandleIfAllocated(), std::move(items));
  ItemsChanged();
}

int ListBox::IndexOfExact(std::wstring_view text) const {
  std::vector<std::wstring> items = Items();
  // Compared by code point with case ignored, not by the user's locale.
  for (size_t i = 0; i < items.size(); ++i)
    if (CompareStringOrdinal(items[i].data(), static_cast<int>(items[i].size()), text.data(),
                             static_cast<int>(text.size()), TRUE) == CSTR_EQUAL)
      return static_cast<int>(i);
  return -1;
}

std::optional<LRESULT> ListBox::Reflected(UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && HIWORD(wParam) == LBN_SELCHANGE) {
    Click();
    return 0;
  }
  if (message == WM_CTLCOLORLISTBOX)
    return AnswerControlColor(reinterpret_cast<HDC>(wParam), StyleColor::ListItemTextNormal);
  return std::nullopt;
}

CheckListBox::CheckListBox(Component* owner) : ListBox(owner) {}

// New rows start unchecked; a shorter list drops the checks past its end.
void CheckListBox::ItemsChanged() { checked_.resize(static_cast<size_t>(ItemCount()), false); }

bool CheckListBox::Checked(int index) const {
  return index >= 0 && index < static_cast<int>(checked_.size()) && checked_[static_cast<size_t>(index)];
}

void CheckListBox::SetChecked(int index, bool checked) {
  if (index < 0 || index >= ItemCount()) return;
  // Items added through the window handle reach no ItemsChanged, so the vector grows here when
  // needed.
  if (index >= static_cast<int>(checked_.size())) checked_.resize(static_cast<size_t>(index) + 1, false);
  checked_[static_cast<size_t>(index)] = checked;
  if (HWND window = HandleIfAllocated()) {
    RECT item;
    if (SendMessageW(window, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) != LB_ERR)
      InvalidateRect(window, &item, FALSE);
  }
}

void CheckListBox::Toggle(int index) {
  SetChecked(index, !Checked(index));
  Click();
}

LRESULT CheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = HandleIfAllocated();
  if (message == WM_LBUTTONDOWN && window) {
    // The low word is the nearest item; a non-zero high word means the point lies outside the
    // client area.
    LRESULT hit = SendMessageW(window, LB_ITEMFROMPOINT, 0, lParam);
    int index = LOWORD(hit);
    if (!HIWORD(hit) && GET_X_LPARAM(lParam) < Scaled(kCheckSize + 4)) {
      // The list handles the press first, so the item is selected, and then its check flips.
      LRESULT result = ListBox::WindowProc(message, wParam, lParam);
      Toggle(index);
      return result;
    }
  }
  if (message == WM_KEYDOWN && wParam == VK_SPACE && ItemIndex() >= 0) {
    Toggle(ItemIndex());
    // Space is not passed on to the list.
    return 0;
  }
  return ListBox::WindowProc(message, wParam, lParam);
}

std::optional<LRESULT> CheckListBox::Reflected(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MEASUREITEM) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    measure->itemHeight = static_cast<UINT>(ItemHeight());
    return TRUE;
  }
  if (message == WM_DRAWITEM) {
    DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  return ListBox::Reflected(message, wParam, lParam);
}

// Example: a font height of -16 gives max(16, 13) + 4 = 20 before scaling, and a smaller font
// still leaves room for the box.
int CheckListBox::ItemHeight() const { return Scaled(std::max(-GetFont().Height(), kCheckSize) + 4); }

void CheckListBox::FontChanged() {
  ListBox::FontChanged();
  // With fixed-height owner draw, index 0 sets the height of every row.
  if (HWND window = HandleIfAllocated()) SendMessageW(window, LB_SETITEMHEIGHT, 0, ItemHeight());
}

void CheckListBox::DrawItem(const DRAWITEMSTRUCT& item) {
  // An itemID of -1 comes with an empty list, when there is no item to draw.
  if (item.itemID == static_cast<UINT>(-1)) return;
  bool selected = item.itemState & ODS_SELECTED;
  const Style& style = Styles().Active();
  COLORREF background = selected ? (StyledFor(seClient) ? style.Get(StyleColor::ButtonHot) : GetSysColor(COLOR_HIGHLIGHT))
                                 : BackgroundRgb();
  COLORREF text = selected ? (StyledFor(seFont) ? style.Get(StyleColor::ListItemTextSelected)
                                                : GetSysColor(COLOR_HIGHLIGHTTEXT))
                           : (StyledFor(seFont) ? style.Get(StyleColor::ListItemTextNormal) : TextRgb());
  FillSolid(item.hDC, item.rcItem, background);
  int index = static_cast<int>(item.itemID);
  int middle = (item.rcItem.top + item.rcItem.bottom) / 2;
  const int check = Scaled(kCheckSize);
  // Centred on the row: a row from 0 to 17 has middle 8, so an unscaled 13-pixel box spans 2 to
  // 15.
  RECT box{item.rcItem.left + Scaled(2), middle - check / 2, item.rcItem.left + Scaled(2) + check,
           middle - check / 2 + check};
  DrawFrameControl(item.hDC, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (Checked(index) ? DFCS_CHECKED : 0));
  RECT label = item.rcItem;
  label.left = box.right + Scaled(4);
  SelectScope font(item.hDC, FontHandle());
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, text);
  std::wstring caption = Item(index);
  DrawTextW(item.hDC, caption.c_str(), static_cast<int>(caption.size()), &label,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
}

}  // namespace qh::ui
