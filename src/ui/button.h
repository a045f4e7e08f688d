#pragma once
#include "ui/win_control.h"

namespace qh::ui {

// Push button. A click sets its form's modal result when it has one; the
// default button answers Enter, the cancel button Esc. Under a visual style the
// button is drawn in the style's colours.
class Button : public WinControl {
public:
  explicit Button(Component* owner);

  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }
  bool Default() const { return default_; }
  void SetDefault(bool on);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool on) { cancel_ = on; }

  void Click() override;
  std::optional<LRESULT> Reflected(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
  void FillCreateParams(CreateParams& params) override;
  void StyleChanged() override;
  void MouseEnter() override;
  void MouseLeave() override;

private:
  DWORD ButtonStyle() const;
  void Draw(const DRAWITEMSTRUCT& item);

  int modalResult_ = 0;
  bool default_ = false;
  bool cancel_ = false;
};

// Check box and radio button share their state handling.
class CheckableButton : public WinControl {
public:
  bool Checked() const;
  void SetChecked(bool checked);
  std::optional<LRESULT> Reflected(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
  CheckableButton(Component* owner, DWORD buttonStyle);
  void FillCreateParams(CreateParams& params) override;
  void HandleCreated() override;
  void HandleDestroying() override;
  void StyleChanged() override;
  virtual void CheckedChanged() {}

private:
  DWORD buttonStyle_;
  bool checked_ = false;
};

class CheckBox : public CheckableButton {
public:
  explicit CheckBox(Component* owner);
};

// Checking a radio button unchecks the radio buttons beside it (same parent).
class RadioButton : public CheckableButton {
public:
  explicit RadioButton(Component* owner);

protected:
  void CheckedChanged() override;
};

// Drops a window's visual theme while a custom style is active, so that the
// colours we answer in WM_CTLCOLOR* take effect.
void FollowStyleTheme(HWND window);

}  // namespace qh::ui
