#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace qh::ui {

// The messages by which a list box or a combo box keeps its items.
struct ItemMessages {
  UINT count, textLength, text, add, reset, getSelection, setSelection;
};
extern const ItemMessages kListBoxItems;
extern const ItemMessages kComboBoxItems;

// The items and the selection of a list or combo box: kept here until the
// window exists, then the window's own, so that code filling the box through
// its handle is seen too. Save() takes them back before the window goes.
class ItemList {
public:
  explicit ItemList(const ItemMessages& messages) : messages_(messages) {}

  int Count(HWND window) const;
  std::wstring Item(HWND window, int index) const;
  std::vector<std::wstring> All(HWND window) const;
  void Add(HWND window, std::wstring text);
  void Set(HWND window, std::vector<std::wstring> items);
  int Selection(HWND window) const;
  void Select(HWND window, int index);
  // Puts the kept items and selection into a new window.
  void Fill(HWND window) const;
  void Save(HWND window);

private:
  const ItemMessages& messages_;
  std::vector<std::wstring> items_;
  int selection_ = -1;
};

}  // namespace qh::ui
