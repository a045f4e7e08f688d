/*
 * Keeps a list box's or combo box's items and selection in memory while it has no window. Once it
 * has one, they are read and written through the window's messages, using the message set chosen
 * at construction. Fill pushes the kept state into a new window, and Save pulls it back before the
 * window goes.
 */
#include "ui/item_list.h"

#include <commctrl.h>

#include <algorithm>

namespace qh::ui {

const ItemMessages kListBoxItems{LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT, LB_ADDSTRING,
                                 LB_RESETCONTENT, LB_GETCURSEL, LB_SETCURSEL};
const ItemMessages kComboBoxItems{CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_ADDSTRING,
                                  CB_RESETCONTENT, CB_GETCURSEL, CB_SETCURSEL};

int ItemList::Count(HWND window) const {
  if (window) return static_cast<int>(SendMessageW(window, messages_.count, 0, 0));
  return static_cast<int>(items_.size());
}

std::wstring ItemList::Item(HWND window, int index) const {
  if (index < 0 || index >= Count(window)) return L"";
  if (!window) return items_[static_cast<size_t>(index)];
  LRESULT length = SendMessageW(window, messages_.textLength, static_cast<WPARAM>(index), 0);
  // One more character makes room for the terminating null; a negative length (an error) gives an
  // empty buffer.
  std::wstring text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
  LRESULT copied =
      SendMessageW(window, messages_.text, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  // Trimmed to the characters actually copied, which drops the terminator.
  text.resize(static_cast<size_t>(std::max<LRESULT>(copied, 0)));
  return text;
}

std::vector<std::wstring> ItemList::All(HWND window) const {
  std::vector<std::wstring> items;
  for (int i = 0; i < Count(window); ++i) items.push_back(Item(window, i));
  return items;
}

void ItemList::Add(HWND window, std::wstring text) {
  // With a window, the item goes only to the window; items_ catches up when Save runs.
  if (window) SendMessageW(window, messages_.add, 0, reinterpret_cast<LPARAM>(text.c_str()));
  else items_.push_back(std::move(text));
}

void ItemList::Set(HWND window, std::vector<std::wstring> items) {
  items_ = std::move(items);
  selection_ = -1;
  if (window) Fill(window);
}

int ItemList::Selection(HWND window) const {
  if (window) return static_cast<int>(SendMessageW(window, messages_.getSelection, 0, 0));
  return selection_;
}

void ItemList::Select(HWND window, int index) {
  // Any index out of range, including a negative one, clears the selection as -1.
  selection_ = (index >= 0 && index < Count(window)) ? index : -1;
  if (window) SendMessageW(window, messages_.setSelection, static_cast<WPARAM>(selection_), 0);
}

void ItemList::Fill(HWND window) const {
  SendMessageW(window, messages_.reset, 0, 0);
  for (const std::wstring& item : items_)
    SendMessageW(window, messages_.add, 0, reinterpret_cast<LPARAM>(item.c_str()));
  SendMessageW(window, messages_.setSelection, static_cast<WPARAM>(selection_), 0);
}

void ItemList::Save(HWND window) {
  items_ = All(window);
  selection_ = Selection(window);
}

}  // namespace qh::ui
