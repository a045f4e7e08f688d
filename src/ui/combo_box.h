#pragma once
#include <string>
#include <vector>

#include "ui/color.h"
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
  std::vector<std::wstring> Items() const;
  int ItemCount() const;
  std::wstring Item(int index) const;
  void AddItem(std::wstring text);
  void SetItems(std::vector<std::wstring> items);
  void ClearItems() { SetItems({}); }
  int ItemIndex() const;
  void SetItemIndex(int index);
  // The field's text; for a drop-down list, the selected item's.
  std::wstring Text() const override;

  COLORREF BackgroundRgb() const override;
  std::optional<LRESULT> Reflected(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
  void FillCreateParams(CreateParams& params) override;
  void HandleCreated() override;
  void HandleDestroying() override;
  virtual DWORD ExtraStyle() const { return 0; }

private:
  void FillWindow();

  ComboStyle style_;
  std::vector<std::wstring> items_;
  int itemIndex_ = -1;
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

private:
  void DrawItem(const DRAWITEMSTRUCT& item);

  Color custom_ = clBlack;
};

}  // namespace qh::ui
