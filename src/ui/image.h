#pragma once
#include <cstdint>

#include "ui/control.h"
#include "ui/picture.h"

namespace qh::ui {

class Clock;

// Shows a picture, as it is or centred, stretched to the control, or scaled
// keeping its proportions; an animated picture plays while Animate is on.
class Image : public GraphicControl {
public:
  explicit Image(Component* owner);
  ~Image() override;

  const Picture& GetPicture() const { return picture_; }
  void SetPicture(Picture picture);
  bool Center() const { return center_; }
  void SetCenter(bool on);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool on);
  bool Proportional() const { return proportional_; }
  void SetProportional(bool on);
  bool Animate() const { return animate_; }
  void SetAnimate(bool on);
  // Percent of the picture's own pace: 100 plays it as made, 200 twice as fast.
  int AnimationSpeed() const { return speed_; }
  void SetAnimationSpeed(int percent);
  size_t CurrentFrame() const { return frame_; }

  // Where the picture lands inside the control.
  RECT DestRect() const;
  void Paint(HDC dc) override;

private:
  void Schedule();
  void Unschedule();
  void NextFrame();
  void InvalidatePicture();

  Picture picture_;
  bool center_ = false;
  bool stretch_ = false;
  bool proportional_ = false;
  bool animate_ = false;
  int speed_ = 100;
  size_t frame_ = 0;
  Clock* clock_ = nullptr;
  uintptr_t timer_ = 0;
};

}  // namespace qh::ui
