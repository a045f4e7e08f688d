#pragma once
#include <windows.h>

#include "ui/control.h"
#include "ui/gdi.h"

namespace qh {

// A soft drop shadow painted behind another control (its target): a rounded
// rectangle, blurred and alpha-blended onto the parent. The box follows the
// target's bounds, parent and visibility and lets go when the target goes.
class TShadowBox : public ui::GraphicControl {
public:
  explicit TShadowBox(ui::Component* owner);
  ~TShadowBox() override;

  ui::Control* Control() const { return control_; }
  void SetControl(ui::Control* value);
  int ShadowOffsetX() const { return offsetX_; }
  void SetShadowOffsetX(int value);
  int ShadowOffsetY() const { return offsetY_; }
  void SetShadowOffsetY(int value);
  ui::Color ShadowColor() const { return color_; }
  void SetShadowColor(ui::Color value);
  // 0 to 255; other values are clamped.
  int ShadowOpacity() const { return opacity_; }
  void SetShadowOpacity(int value);
  // The Gaussian's standard deviation in pixels, 0 to 50; 0 draws a sharp shadow.
  int ShadowBlur() const { return blur_; }
  void SetShadowBlur(int value);
  bool ShadowVisible() const { return shadowVisible_; }
  void SetShadowVisible(bool value);

  // The room the box adds on each side of the target.
  int Margin() const;
  void UpdateShadowBounds();
  void Paint(HDC dc) override;
  // The blurred image the last paint drew; none before the first.
  HBITMAP ShadowImage() const { return image_.get(); }

  // Offsets and blur are in the window's pixels and scale with it.
  void ChangeScale(int newDpi, int oldDpi) override;

protected:
  void ComponentRemoved(ui::Component& component) override;

private:
  void TargetChanged(ui::ControlChange change);
  void MakeShadowImage(int width, int height, COLORREF color);

  ui::Control* control_ = nullptr;
  int listener_ = 0;
  int offsetX_ = 10;
  int offsetY_ = 10;
  ui::Color color_ = 0x808080;
  int opacity_ = 200;
  int blur_ = 5;
  bool shadowVisible_ = true;

  // The blurred image is kept: blurring at every paint stalls resizing.
  struct ImageKey {
    int width = 0, height = 0, blur = -1, dpi = 0;
    COLORREF color = CLR_INVALID;
    bool operator==(const ImageKey&) const = default;
  };
  ui::UniqueBitmap image_;
  ImageKey imageKey_;
};

}  // namespace qh
