#pragma once
#include <string>
#include <vector>

#include "ui/item_list.h"
#include "ui/win_control.h"

namespace qh::ui {

// List of texts with one selected item (-1 for none). OnClick follows a change
// of selection by the user. Once the window exists it holds the items, so code
// that fills the list through its window handle is seen here too.
class ListBox : public WinControl {
public:
  explicit ListBox(Component* owner);

  std::vector<std::wstring> Items() const { return items_.All(HandleIfAllocated()); }
  int ItemCount() const { return items_.Count(HandleIfAllocated()); }
  std::wstring Item(int index) const { return items_.Item(HandleIfAllocated(), index); }
  void AddItem(std::wstring text);
  void SetItems(std::vector<std::wstring> items);
  void ClearItems() { SetItems({}); }
  int ItemIndex() const { return items_.Selection(HandleIfAllocated()); }
  void SetItemIndex(int index) { items_.Select(HandleIfAllocated(), index); }
  // The first item equal to `text` ignoring case, or -1.
  int IndexOfExact(std::wstring_view text) const;

  std::optional<LRESULT> Reflected(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
  void FillCreateParams(CreateParams& params) override;
  void HandleCreated() override;
  void HandleDestroying() override;
  virtual DWORD ListStyle() const { return 0; }
  virtual void ItemsChanged() {}

private:
  ItemList items_{kListBoxItems};
};

// A list whose items carry check boxes; clicking the box or pressing Space
// toggles the item.
class CheckListBox : public ListBox {
public:
  explicit CheckListBox(Component* owner);

  bool Checked(int index) const;
  void SetChecked(int index, bool checked);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  std::optional<LRESULT> Reflected(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
  DWORD ListStyle() const override { return LBS_OWNERDRAWFIXED | LBS_HASSTRINGS; }
  void ItemsChanged() override;
  // The rows follow the font at the window's scale.
  void FontChanged() override;

private:
  int ItemHeight() const;
  void Toggle(int index);
  void DrawItem(const DRAWITEMSTRUCT& item);

  std::vector<bool> checked_;
};

}  // namespace qh::ui
