#pragma once
#include "ui/win_control.h"

namespace qh::ui {

enum class Bevel { None, Raised, Lowered };

// A container with a background of its own. Under a visual style a panel of the
// default colour takes the style's panel colour.
class Panel : public WinControl {
public:
  explicit Panel(Component* owner);

  Bevel BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(Bevel bevel);
  bool ShowCaption() const { return showCaption_; }
  void SetShowCaption(bool on);
  // Room inside the edge that aligned children keep clear.
  void SetBorderWidth(int pixels) { SetPadding(pixels); }

  COLORREF BackgroundRgb() const override;

protected:
  void FillCreateParams(CreateParams& params) override;
  void PaintWindow(HDC dc) override;

private:
  Bevel bevelOuter_ = Bevel::Raised;
  bool showCaption_ = true;
};

}  // namespace qh::ui
