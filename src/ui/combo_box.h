#pragma once
#include <string>
#include <vector>

#include "ui/color.h"
#include "ui/item_list.h"
#include "ui/win_control.h"

namespace qh::ui {

enum class ComboStyle { DropDown, DropDownList };

// Drop-down list, with or without a text field of its own. Once the window exists
// it holds the items, so code that fills the box through its window handle is
// seen here too.
class ComboBox : public WinControl {
public:
  explicit ComboBox(Component* owner, ComboStyle style = ComboStyle::DropDown);

  ComboStyle Style() const { return style_; }
  std::vector<std::wstring> Items() const { return items_.All(HandleIfAllocated()); }
  int ItemCount() const { return items_.Count(HandleIfAllocated()); }
  std::wstring Item(int index) const { return items_.Item(HandleIfAllocated(), index); }
  void AddItem(std::wstring text) { items_.Add(HandleIfAllocated(), std::move(text)); }
  void SetItems(std::vector<std::wstring> items) { items_.Set(HandleIfAllocated(), std::move(items)); }
  void ClearItems() { SetItems({}); }
  int ItemIndex() const { return items_.Selection(HandleIfAllocated()); }
  void SetItemIndex(int index);
  // The field's text; for a drop-down list, the selected item's.
  std::wstring Text() const override;

  std::optional<LRESULT> Reflected(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
  void FillCreateParams(CreateParams& params) override;
  void HandleCreated() override;
  void HandleDestroying() override;
  virtual DWORD ExtraStyle() const { return 0; }

private:
  ComboStyle style_;
  ItemList items_{kComboBoxItems};
};

// A drop-down list of the standard colours with a swatch beside each name; a
// colour that is not among them is shown as the first, "Custom" item.
class ColorBox : public ComboBox {
public:
  explicit ColorBox(Component* owner);

  Color Selected() const;
  void SetSelected(Color color);
  Color ColorAt(int index) const;

  std::optional<LRESULT> Reflected(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
  DWORD ExtraStyle() const override { return CBS_OWNERDRAWFIXED | CBS_HASSTRINGS; }
  // The rows follow the font at the window's scale.
  void FontChanged() override;

private:
  int ItemHeight() const { return Scaled(-GetFont().Height() + 4); }
  void DrawItem(const DRAWITEMSTRUCT& item);

  Color custom_ = clBlack;
};

}  // namespace qh::ui
