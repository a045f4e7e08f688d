/*
 * Declares three numeric controls built on native common controls. The first is a horizontal
 * slider that raises OnChange when it is moved. The second is a progress bar that can take the
 * active style's colours. The third is a text field with up-down arrows whose Value parses its
 * free text. Every range starts at 0 and ends at 10 for the slider and at 100 for the other two.
 */
#pragma once
#include <functional>

#include "ui/edit.h"
#include "ui/win_control.h"

namespace qh::ui {

// Slider over a whole-number range.
class TrackBar : public WinControl {
public:
  explicit TrackBar(Component* owner);

  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetRange(int min, int max);
  // Reads the live window position when a window exists, so after the user drags the thumb it can
  // differ from the last value set.
  int Position() const;
  void SetPosition(int position);
  NotifyEvent OnChange;

  std::optional<LRESULT> Reflected(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
  void FillCreateParams(CreateParams& params) override;
  void HandleCreated() override;
  void HandleDestroying() override;

private:
  int min_ = 0;
  int max_ = 10;
  int position_ = 0;
};

// Progress bar; under a visual style it is drawn in the style's colours.
class ProgressBar : public WinControl {
public:
  explicit ProgressBar(Component* owner);

  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetRange(int min, int max);
  int Position() const { return position_; }
  void SetPosition(int position);
  bool Smooth() const { return smooth_; }
  // Smooth is read only when the create parameters are filled, so a change affects only a window
  // created afterwards.
  void SetSmooth(bool on) { smooth_ = on; }

protected:
  void FillCreateParams(CreateParams& params) override;
  void HandleCreated() override;
  void StyleChanged() override;

private:
  void ApplyColors();

  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  bool smooth_ = false;
};

// A number field with up and down arrows. Its text is free; Value reads it.
class SpinEdit : public WinControl {
public:
  explicit SpinEdit(Component* owner);

  std::wstring Text() const override;
  int Value() const;
  void SetValue(int value) { SetText(std::to_wstring(value)); }
  void SetRange(int min, int max);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetFocus() override;

protected:
  void FillCreateParams(CreateParams& params) override;
  void HandleCreated() override;
  void HandleDestroying() override;
  void TextChanged() override;
  void FontChanged() override;

private:
  void Layout();

  HWND edit_ = nullptr;
  HWND arrows_ = nullptr;
  int min_ = 0;
  int max_ = 100;
};

}  // namespace qh::ui
