/*
 * Implements the properties every control shares. Setters return early when the value is
 * unchanged, store it, and then repaint, have the parent realign aligned controls and tell change
 * listeners. Controls without a window use their parent's window for repainting, coordinate
 * conversion, Z order and mouse capture, while windowed ones use their own handle once it is
 * allocated. The DPI comes from the parent chain, then the owner, then the screen. Font and style
 * changes walk down through a WinControl's children.
 */
#include "ui/control.h"

#include <algorithm>

#include "ui/dpi.h"
#include "ui/form.h"
#include "ui/menu.h"
#include "ui/style_manager.h"
#include "ui/win_control.h"

namespace qh::ui {

// GetKeyState returns a negative value while the key is down; VK_MENU is the Alt key.
unsigned CurrentShiftState() {
  unsigned shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  return shift;
}

// The default margins are a design size too, made for the scale the control
// starts at (its owner's), like the controls' default sizes.
Control::Control(Component* owner) : Component(owner) { margins_ = Scaled(Margins{}); }

Control::~Control() {
  // Takes this control out of its parent's list so the parent keeps no pointer to it.
  if (parent_) parent_->RemoveControl(*this);
}

void Control::SetParent(WinControl* parent) {
  // A control cannot be made its own parent.
  if (parent == parent_ || parent == this) return;
  WinControl* previous = parent_;
  // The old parent lets go first, and ParentChanged gets it as `previous`.
  if (previous) previous->RemoveControl(*this);
  parent_ = parent;
  if (parent_) parent_->InsertControl(*this);
  ParentChanged(previous);
  // An inherited font may differ under the new parent.
  if (parentFont_) PropagateFont();
  if (parent_ && align_ != Align::None) parent_->Realign();
  Invalidate();
  NotifyChange(ControlChange::Parent);
}

Form* Control::ParentForm() const {
  for (const Control* control = this; control; control = control->parent_)
    if (auto* form = dynamic_cast<const Form*>(control)) return const_cast<Form*>(form);
  return nullptr;
}

void Control::SetBounds(int left, int top, int width, int height) {
  // Negative widths and heights are clamped to 0.
  Bounds next{left, top, std::max(width, 0), std::max(height, 0)};
  if (next == bounds_) return;
  bool moved = next.left != bounds_.left || next.top != bounds_.top;
  bool resized = next.width != bounds_.width || next.height != bounds_.height;
  // A non-windowed control is painted by its parent, so both the old area here and the new area
  // after the move are repainted.
  if (!IsWindowed()) Invalidate();
  bounds_ = next;
  ApplyBounds();
  if (!IsWindowed()) Invalidate();
  BoundsChanged(moved, resized);
  // Skipped while the parent is aligning, so the bounds the parent's layout sets do not start
  // another Realign.
  if (parent_ && align_ != Align::None && !parent_->aligning_) parent_->Realign();
}

void Control::BoundsChanged(bool, bool resized) {
  NotifyChange(ControlChange::Bounds);
  // OnResize fires on a change of size only, not on a move.
  if (resized && OnResize) OnResize(*this);
}

POINT Control::ClientToScreen(POINT point) const {
  if (IsWindowed()) {
    // A windowed control whose window does not exist yet falls back to adding offsets up the
    // chain.
    if (HWND window = static_cast<const WinControl*>(this)->HandleIfAllocated()) {
      ::ClientToScreen(window, &point);
      return point;
    }
  }
  // For example, a control at (10, 20) turns point (5, 5) into (15, 25) in its parent's client
  // area, which the parent then converts in turn.
  point.x += bounds_.left;
  point.y += bounds_.top;
  return parent_ ? parent_->ClientToScreen(point) : point;
}

POINT Control::ScreenToClient(POINT point) const {
  if (IsWindowed()) {
    if (HWND window = static_cast<const WinControl*>(this)->HandleIfAllocated()) {
      ::ScreenToClient(window, &point);
      return point;
    }
  }
  // This is the reverse of ClientToScreen: the parent converts first, and then this control's
  // offset is subtracted.
  if (parent_) point = parent_->ScreenToClient(point);
  point.x -= bounds_.left;
  point.y -= bounds_.top;
  return point;
}

void Control::SetAlign(Align align) {
  if (align == align_) return;
  align_ = align;
  if (parent_) parent_->Realign();
}

void Control::SetMargins(const Margins& margins) {
  if (margins == margins_) return;
  margins_ = margins;
  // Margins only affect layout for an aligned control that aligns with its margins.
  if (parent_ && align_ != Align::None && alignWithMargins_) parent_->Realign();
}

void Control::SetAlignWithMargins(bool on) {
  if (on == alignWithMargins_) return;
  alignWithMargins_ = on;
  if (parent_ && align_ != Align::None) parent_->Realign();
}

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  // As in SetBounds, the parent repaints the area before and after the change.
  if (!IsWindowed()) Invalidate();
  visible_ = visible;
  VisibleChanged();
  if (!IsWindowed()) Invalidate();
  if (parent_ && align_ != Align::None) parent_->Realign();
  NotifyChange(ControlChange::Visibility);
}

bool Control::Showing() const {
  for (const Control* control = this; control; control = control->parent_)
    if (!control->visible_) return false;
  return true;
}

void Control::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  EnabledChanged();
  Invalidate();
}

int Control::Dpi() const {
  // The parent wins; an owner counts only while there is no parent and only if it is a Control.
  if (parent_) return parent_->Dpi();
  if (auto* owner = dynamic_cast<const Control*>(Owner())) return owner->Dpi();
  return ScreenDpi();
}

int Control::Scaled(int designSize) const { return ScaleSize(designSize, Dpi()); }

Bounds Control::Scaled(const Bounds& design) const {
  const int dpi = Dpi();
  return {ScaleSize(design.left, dpi), ScaleSize(design.top, dpi), ScaleSize(design.width, dpi),
          ScaleSize(design.height, dpi)};
}

Margins Control::Scaled(const Margins& design) const {
  const int dpi = Dpi();
  return {ScaleSize(design.left, dpi), ScaleSize(design.top, dpi), ScaleSize(design.right, dpi),
          ScaleSize(design.bottom, dpi)};
}

// Aligned controls are placed again by their parent afterwards; the size they
// keep (a top-aligned control's height) is scaled here with the rest.
void Control::ChangeScale(int newDpi, int oldDpi) {
  // MulDiv(size, newDpi, oldDpi): a width of 100 going from 96 to 144 DPI becomes 150.
  auto scale = [&](int size) { return ScaleSize(size, newDpi, oldDpi); };
  margins_ = {scale(margins_.left), scale(margins_.top), scale(margins_.right), scale(margins_.bottom)};
  // Goes through SetBounds, so listeners hear of the change and the parent realigns an aligned
  // control.
  SetBounds(scale(bounds_.left), scale(bounds_.top), scale(bounds_.width), scale(bounds_.height));
  FontChanged();
  Invalidate();
}

HFONT Control::FontHandle() const { return GetFont().Handle(Dpi()); }

const Font& Control::GetFont() const {
  // A control that inherits its font but has no parent uses its own font_.
  return (parentFont_ && parent_) ? parent_->GetFont() : font_;
}

void Control::SetFont(const Font& font) {
  font_ = font;
  parentFont_ = false;
  PropagateFont();
}

void Control::SetParentFont(bool on) {
  if (on == parentFont_) return;
  // Turning inheritance off copies the inherited font into font_, so the look does not change.
  if (!on) font_ = GetFont();
  parentFont_ = on;
  PropagateFont();
}

// Recurses only into children that still inherit, since the others keep their own font.
void Control::PropagateFont() {
  FontChanged();
  Invalidate();
  if (auto* self = dynamic_cast<WinControl*>(this))
    for (Control* child : self->controls_)
      if (child->parentFont_) child->PropagateFont();
}

void Control::ApplyActiveStyle() {
  StyleChanged();
  if (auto* self = dynamic_cast<WinControl*>(this))
    for (Control* child : std::vector<Control*>(self->controls_)) child->ApplyActiveStyle();
}

void Control::SetColor(Color color) {
  if (color == color_) return;
  color_ = color;
  ColorChanged();
}

void Control::SetStyleElements(unsigned elements) {
  if (elements == styleElements_) return;
  styleElements_ = elements;
  StyleChanged();
}

bool Control::StyledFor(unsigned element) const {
  return (styleElements_ & element) && Styles().IsCustomStyleActive();
}

COLORREF Control::BackgroundRgb() const {
  // A system colour is looked up with its low byte as the GetSysColor index unless the active
  // style colours the client area.
  if (IsSystemColor(color_) && !StyledFor(seClient)) return GetSysColor(color_ & 0xFF);
  return ColorToRgb(color_);
}

COLORREF Control::TextRgb() const {
  // Disabled text takes the style's disabled colour when the style colours fonts, else the system
  // gray text.
  if (!enabled_) return StyledFor(seFont) ? Styles().Active().Get(StyleColor::WindowTextDisabled)
                                          : GetSysColor(COLOR_GRAYTEXT);
  Color color = GetFont().FontColor();
  if (IsSystemColor(color) && !StyledFor(seFont)) return GetSysColor(color & 0xFF);
  return ColorToRgb(color);
}

void Control::SetPopupMenu(PopupMenu* menu) {
  if (menu == popupMenu_) return;
  // Moves the free notification to the new menu, so ComponentRemoved clears popupMenu_ if that
  // menu is destroyed.
  if (popupMenu_) popupMenu_->RemoveFreeNotification(*this);
  popupMenu_ = menu;
  if (popupMenu_) popupMenu_->FreeNotification(*this);
}

void Control::ComponentRemoved(Component& component) {
  if (&component == popupMenu_) popupMenu_ = nullptr;
}

void Control::SetText(std::wstring text) {
  // Compares against Text(), which a subclass may override to read elsewhere, not against text_.
  if (text == Text()) return;
  text_ = std::move(text);
  TextChanged();
}

void Control::BringToFront() {
  if (parent_) {
    // The parent reorders its controls; a windowed control without a parent moves its own window
    // instead.
    parent_->MoveInZOrder(*this, true);
  } else if (IsWindowed()) {
    if (HWND window = static_cast<WinControl*>(this)->HandleIfAllocated())
      SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void Control::SendToBack() {
  if (parent_) {
    parent_->MoveInZOrder(*this, false);
  } else if (IsWindowed()) {
    if (HWND window = static_cast<WinControl*>(this)->HandleIfAllocated())
      SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void Control::Invalidate() {
  // Repaints this control's area in the parent's window without erasing; nothing happens before
  // that window exists.
  if (!parent_ || !parent_->HandleAllocated()) return;
  RECT area = bounds_.ToRect();
  InvalidateRect(parent_->HandleIfAllocated(), &area, FALSE);
}

void Control::Update() {
  if (IsWindowed()) {
    if (HWND window = static_cast<WinControl*>(this)->HandleIfAllocated()) UpdateWindow(window);
  } else if (parent_ && parent_->HandleAllocated()) {
    UpdateWindow(parent_->HandleIfAllocated());
  }
}

void Control::SetMouseCapture(bool capture) {
  if (IsWindowed()) {
    HWND window = static_cast<WinControl*>(this)->Handle();
    if (capture) ::SetCapture(window);
    else if (GetCapture() == window) ReleaseCapture();
    return;
  }
  if (!parent_) return;
  if (capture) {
    // For a control without a window, the parent's window takes the capture and remembers which
    // child the mouse messages go to.
    parent_->captured_ = this;
    ::SetCapture(parent_->Handle());
  } else if (parent_->captured_ == this) {
    parent_->captured_ = nullptr;
    // The system capture is released only while the parent's window still holds it.
    if (GetCapture() == parent_->HandleIfAllocated()) ReleaseCapture();
  }
}

bool Control::MouseCapture() const {
  if (IsWindowed()) {
    HWND window = static_cast<const WinControl*>(this)->HandleIfAllocated();
    return window && GetCapture() == window;
  }
  return parent_ && parent_->captured_ == this && GetCapture() == parent_->HandleIfAllocated();
}

int Control::AddChangeListener(std::function<void(Control&, ControlChange)> listener) {
  // Ids start at 1 and only increase, so a removed id is never handed out again.
  listeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void Control::RemoveChangeListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void Control::NotifyChange(ControlChange change) {
  // Calls a copy, so a listener may remove itself or others while being called.
  auto listeners = listeners_;
  for (auto& [id, listener] : listeners) listener(*this, change);
}

void Control::Click() {
  if (OnClick) OnClick(*this);
}
void Control::DblClick() {
  if (OnDblClick) OnDblClick(*this);
}
void Control::MouseDown(MouseButton button, unsigned shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(*this, button, shift, x, y);
}
void Control::MouseMove(unsigned shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(*this, shift, x, y);
}
void Control::MouseUp(MouseButton button, unsigned shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(*this, button, shift, x, y);
}
void Control::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(*this);
}
void Control::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(*this);
}

void GraphicControl::SetTransparent(bool on) {
  if (on == transparent_) return;
  transparent_ = on;
  // Repaints because the parent's background shows through a transparent control.
  Invalidate();
}

}  // namespace qh::ui
