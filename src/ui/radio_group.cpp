/*
 * Builds a framed box of radio buttons from a list of captions and stacks them vertically inside
 * it. SetItems deletes the old buttons and creates one button per caption, so the indices used by
 * Button and ItemIndex follow the order of Items. Each resize of the frame runs the layout again.
 */
#include "ui/radio_group.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/button.h"

namespace qh::ui {

RadioGroup::RadioGroup(Component* owner) : WinControl(owner) { SetBounds(Scaled(Bounds{0, 0, 185, 105})); }

void RadioGroup::FillCreateParams(CreateParams& params) {
  params.className = WC_BUTTONW;
  params.ownClass = false;
  params.style |= BS_GROUPBOX;
  params.exStyle |= WS_EX_CONTROLPARENT;
}

void RadioGroup::SetItems(std::vector<std::wstring> items) {
  for (RadioButton* button : buttons_) delete button;
  buttons_.clear();
  items_ = std::move(items);
  for (const std::wstring& caption : items_) {
    auto* button = new RadioButton(this);
    button->SetCaption(caption);
    button->SetParent(this);
    buttons_.push_back(button);
  }
  ArrangeButtons();
}

RadioButton* RadioGroup::Button(int index) const {
  return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[static_cast<size_t>(index)] : nullptr;
}

int RadioGroup::ItemIndex() const {
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i]->Checked()) return static_cast<int>(i);
  return -1;
}

void RadioGroup::SetItemIndex(int index) {
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->SetChecked(static_cast<int>(i) == index);
}

void RadioGroup::BoundsChanged(bool moved, bool resized) {
  if (resized) ArrangeButtons();
  WinControl::BoundsChanged(moved, resized);
}

void RadioGroup::ArrangeButtons() {
  if (buttons_.empty()) return;
  const int top = Scaled(18), row = Scaled(17);
  int count = static_cast<int>(buttons_.size());
  // Rows share the height below the caption area evenly but never get smaller than one row. For
  // example, if Scaled leaves values unchanged, Height 105 with three buttons gives a step of (105
  // - 18 - 4) / 3 = 27.
  int step = std::max((Height() - top - Scaled(4)) / count, row);
  for (int i = 0; i < count; ++i)
    buttons_[static_cast<size_t>(i)]->SetBounds(Scaled(8), top + i * step, std::max(Width() - Scaled(16), 0), row);
}

}  // namespace qh::ui
