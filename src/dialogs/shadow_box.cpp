#include "dialogs/shadow_box.h"

#include <algorithm>

#include "dialogs/shadow_image.h"
#include "ui/dpi.h"
#include "ui/win_control.h"

namespace qh {
namespace {

// The longest blur at 96 DPI: beyond it the box grows by hundreds of pixels.
// It scales with the window, as the blur does, so a move to a monitor of
// another scale and back keeps the blur it had.
constexpr int kLongestBlur = 50;

// The rounded rectangle's corner ellipses and the white room the box keeps
// around the blur, at 96 DPI: they scale with the window.
constexpr int kCorner = 10;
constexpr int kMarginBeyondBlur = 4;

}  // namespace

TShadowBox::TShadowBox(ui::Component* owner) : ui::GraphicControl(owner) {}

TShadowBox::~TShadowBox() { SetControl(nullptr); }

void TShadowBox::SetControl(ui::Control* value) {
  if (value == this || value == control_) return;
  if (control_) {
    control_->RemoveChangeListener(listener_);
    control_->RemoveFreeNotification(*this);
  }
  control_ = value;
  listener_ = 0;
  if (!control_) return;
  listener_ = control_->AddChangeListener([this](ui::Control&, ui::ControlChange change) { TargetChanged(change); });
  control_->FreeNotification(*this);
  SetParent(control_->Parent());
  UpdateShadowBounds();
  SetVisible(shadowVisible_ && control_->Visible());
}

void TShadowBox::ComponentRemoved(ui::Component& component) {
  ui::GraphicControl::ComponentRemoved(component);
  // The target is being destroyed: its listeners go with it, nothing to undo.
  if (&component == control_) {
    control_ = nullptr;
    listener_ = 0;
  }
}

void TShadowBox::TargetChanged(ui::ControlChange change) {
  if (!control_) return;
  if (change == ui::ControlChange::Visibility) {
    SetVisible(shadowVisible_ && control_->Visible());
    return;
  }
  if (control_->Parent() != Parent()) SetParent(control_->Parent());
  UpdateShadowBounds();
}

void TShadowBox::UpdateShadowBounds() {
  if (!control_) return;
  const int margin = Margin();
  SetBounds(control_->Left() + offsetX_ - margin, control_->Top() + offsetY_ - margin,
            control_->Width() + 2 * margin, control_->Height() + 2 * margin);
  // Windowed controls always cover the box; among the painted ones it lies on
  // top, except under a painted target.
  if (control_->IsWindowed()) BringToFront();
  else SendToBack();
}

void TShadowBox::ChangeScale(int newDpi, int oldDpi) {
  offsetX_ = ui::ScaleSize(offsetX_, newDpi, oldDpi);
  offsetY_ = ui::ScaleSize(offsetY_, newDpi, oldDpi);
  blur_ = std::clamp(ui::ScaleSize(blur_, newDpi, oldDpi), 0, ui::ScaleSize(kLongestBlur, newDpi));
  GraphicControl::ChangeScale(newDpi, oldDpi);
  UpdateShadowBounds();
}

void TShadowBox::SetShadowOffsetX(int value) {
  if (value == offsetX_) return;
  offsetX_ = value;
  UpdateShadowBounds();
  Invalidate();
}

void TShadowBox::SetShadowOffsetY(int value) {
  if (value == offsetY_) return;
  offsetY_ = value;
  UpdateShadowBounds();
  Invalidate();
}

void TShadowBox::SetShadowBlur(int value) {
  value = std::clamp(value, 0, ui::ScaleSize(kLongestBlur, Dpi()));
  if (value == blur_) return;
  blur_ = value;
  UpdateShadowBounds();
  Invalidate();
}

void TShadowBox::SetShadowColor(ui::Color value) {
  if (value == color_) return;
  color_ = value;
  Invalidate();
}

void TShadowBox::SetShadowOpacity(int value) {
  // A project's "300" is clamped, not wrapped to 44.
  value = std::clamp(value, 0, 255);
  if (value == opacity_) return;
  opacity_ = value;
  Invalidate();
}

void TShadowBox::SetShadowVisible(bool value) {
  if (value == shadowVisible_) return;
  shadowVisible_ = value;
  SetVisible(value && (!control_ || control_->Visible()));
}

int TShadowBox::Margin() const { return 2 * blur_ + Scaled(kMarginBeyondBlur); }

void TShadowBox::MakeShadowImage(int width, int height, COLORREF color) {
  void* bits = nullptr;
  image_ = ui::CreateBitmap32(width, height, &bits);
  if (!image_ || !bits) return;
  BuildShadowImage({width, height, Margin(), Scaled(kCorner)}, blur_, color,
                   {static_cast<uint32_t*>(bits), static_cast<size_t>(width) * static_cast<size_t>(height)});
}

void TShadowBox::Paint(HDC dc) {
  const int width = Width(), height = Height();
  if (width <= 0 || height <= 0) return;
  // A system colour is resolved first: the colouring needs its red, green and blue.
  ImageKey key{width, height, blur_, Dpi(), ui::ColorToRgb(color_)};
  if (!image_ || key != imageKey_) {
    MakeShadowImage(width, height, key.color);
    imageKey_ = key;
  }
  if (!image_) return;
  ui::MemoryDC source(dc);
  if (!source.get()) return;
  ui::SelectScope select(source.get(), image_.get());
  BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(opacity_), AC_SRC_ALPHA};
  AlphaBlend(dc, 0, 0, width, height, source.get(), 0, 0, width, height, blend);
}

}  // namespace qh
