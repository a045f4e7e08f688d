#include "ui/image.h"

#include <algorithm>

#include "ui/clock.h"
#include "ui/win_control.h"

namespace qh::ui {
namespace {

// Many animations say 0 or 10 ms between frames and mean "as browsers play
// it"; taken literally they would keep a core busy repainting for as long as
// they are shown.
constexpr unsigned kShortestFrameDelayMs = 10;
constexpr unsigned kDelayOfShortFramesMs = 100;

unsigned ShownDelay(unsigned delayMs) {
  return delayMs <= kShortestFrameDelayMs ? kDelayOfShortFramesMs : delayMs;
}

}  // namespace

Image::Image(Component* owner) : GraphicControl(owner) { SetBounds(Scaled(Bounds{0, 0, 105, 105})); }

Image::~Image() { Unschedule(); }

void Image::SetPicture(Picture picture) {
  Unschedule();
  picture_ = std::move(picture);
  frame_ = 0;
  Schedule();
  Invalidate();
}

void Image::SetCenter(bool on) {
  center_ = on;
  Invalidate();
}

void Image::SetStretch(bool on) {
  stretch_ = on;
  Invalidate();
}

void Image::SetProportional(bool on) {
  proportional_ = on;
  Invalidate();
}

void Image::SetAnimate(bool on) {
  if (on == animate_) return;
  animate_ = on;
  Unschedule();
  Schedule();
}

void Image::SetAnimationSpeed(int percent) {
  speed_ = std::clamp(percent, 1, 1000);
  Unschedule();
  Schedule();
}

void Image::Schedule() {
  if (!animate_ || picture_.FrameCount() < 2) return;
  unsigned delay = std::max(1u, ShownDelay(picture_.FrameAt(frame_).delayMs) * 100 / static_cast<unsigned>(speed_));
  clock_ = &CurrentClock();
  auto life = LifeToken();
  timer_ = clock_->Start(delay, [this, life] {
    if (!life.expired()) NextFrame();
  });
}

void Image::Unschedule() {
  if (timer_) clock_->Stop(timer_);
  timer_ = 0;
}

void Image::NextFrame() {
  // Every frame keeps its own delay, so each one restarts the timer.
  Unschedule();
  frame_ = (frame_ + 1) % picture_.FrameCount();
  InvalidatePicture();
  Schedule();
}

// A new frame changes only the pixels of the area it changes, where the
// picture lands, not the rest of the control (a background picture's control
// is the whole window) nor the rest of a large canvas.
void Image::InvalidatePicture() {
  WinControl* parent = Parent();
  HWND window = parent ? parent->HandleIfAllocated() : nullptr;
  if (!window) return;
  RECT picture = DestRect();
  const PixelArea changed = picture_.FrameAt(frame_).changed;
  const int64_t width = std::max(picture_.Width(), 1), height = std::max(picture_.Height(), 1);
  const int64_t shownWidth = std::max<LONG>(picture.right - picture.left, 0);
  const int64_t shownHeight = std::max<LONG>(picture.bottom - picture.top, 0);
  auto scaled = [](int64_t at, int64_t shown, int64_t whole, bool up) {
    return static_cast<LONG>((std::max<int64_t>(at, 0) * shown + (up ? whole - 1 : 0)) / whole);
  };
  RECT part{picture.left + scaled(changed.left, shownWidth, width, false),
            picture.top + scaled(changed.top, shownHeight, height, false),
            picture.left + scaled(changed.right, shownWidth, width, true),
            picture.top + scaled(changed.bottom, shownHeight, height, true)};
  InflateRect(&part, 1, 1);  // a stretched picture blends each pixel with those beside it
  RECT control{0, 0, Width(), Height()};
  RECT shown, area;
  if (!IntersectRect(&shown, &picture, &part) || !IntersectRect(&area, &shown, &control)) return;
  OffsetRect(&area, Left(), Top());
  InvalidateRect(window, &area, FALSE);
}

RECT Image::DestRect() const {
  int width = picture_.Width();
  int height = picture_.Height();
  int clientWidth = Width();
  int clientHeight = Height();
  if (stretch_ || (proportional_ && (width > clientWidth || height > clientHeight))) {
    if (proportional_ && width > 0 && height > 0) {
      double aspect = static_cast<double>(width) / height;
      if (width > height) {
        width = clientWidth;
        height = static_cast<int>(clientWidth / aspect);
        if (height > clientHeight) {
          height = clientHeight;
          width = static_cast<int>(clientHeight * aspect);
        }
      } else {
        height = clientHeight;
        width = static_cast<int>(clientHeight * aspect);
        if (width > clientWidth) {
          width = clientWidth;
          height = static_cast<int>(clientWidth / aspect);
        }
      }
    } else {
      width = clientWidth;
      height = clientHeight;
    }
  }
  int left = center_ ? (clientWidth - width) / 2 : 0;
  int top = center_ ? (clientHeight - height) / 2 : 0;
  return {left, top, left + width, top + height};
}

void Image::Paint(HDC dc) {
  if (!Transparent()) FillSolid(dc, {0, 0, Width(), Height()}, BackgroundRgb());
  HBITMAP bitmap = picture_.Bitmap(frame_);
  if (!bitmap) return;
  RECT target = DestRect();
  HDC source = CreateCompatibleDC(dc);
  {
    SelectScope selected(source, bitmap);
    SetStretchBltMode(dc, HALFTONE);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, target.left, target.top, target.right - target.left, target.bottom - target.top, source,
               0, 0, picture_.Width(), picture_.Height(), blend);
  }
  DeleteDC(source);
}

}  // namespace qh::ui
