#pragma once
#include <string>
#include <vector>

#include "ui/win_control.h"

namespace qh::ui {

class RadioButton;

// A framed group of radio buttons made from a list of captions; ItemIndex is the
// checked one (-1 for none).
class RadioGroup : public WinControl {
public:
  explicit RadioGroup(Component* owner);

  const std::vector<std::wstring>& Items() const { return items_; }
  void SetItems(std::vector<std::wstring> items);
  int ItemIndex() const;
  void SetItemIndex(int index);
  RadioButton* Button(int index) const;

protected:
  void FillCreateParams(CreateParams& params) override;
  void BoundsChanged(bool moved, bool resized) override;

private:
  void ArrangeButtons();

  std::vector<std::wstring> items_;
  std::vector<RadioButton*> buttons_;
};

}  // namespace qh::ui
