#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/color.h"
#include "ui/component.h"
#include "ui/font.h"

namespace qh::ui {

class WinControl;
class Form;
class PopupMenu;
class Control;

enum class Align { None, Top, Bottom, Left, Right, Client };

// Defaults at 96 DPI.
struct Margins {
  int left = 3, top = 3, right = 3, bottom = 3;
  bool operator==(const Margins&) const = default;
};

struct Bounds {
  int left = 0, top = 0, width = 0, height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool Contains(POINT point) const {
    return point.x >= left && point.y >= top && point.x < Right() && point.y < Bottom();
  }
  RECT ToRect() const { return {left, top, Right(), Bottom()}; }
  bool operator==(const Bounds&) const = default;
};

enum class MouseButton { Left, Right, Middle };

enum ShiftState : unsigned {
  ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64
};

// Which parts of a control the active style may colour.
enum StyleElement : unsigned { seFont = 1, seClient = 2, seBorder = 4 };
inline constexpr unsigned kAllStyleElements = seFont | seClient | seBorder;

// What a change listener hears about.
enum class ControlChange { Bounds, Visibility, Parent };

using NotifyEvent = std::function<void(Control& sender)>;
using MouseEvent = std::function<void(Control& sender, MouseButton, unsigned shift, int x, int y)>;
using MouseMoveEvent = std::function<void(Control& sender, unsigned shift, int x, int y)>;
// Setting `key` to 0 consumes the key.
using KeyEvent = std::function<void(Control& sender, WORD& key, unsigned shift)>;

// Something placed on a parent: bounds, alignment, visibility, font, colour and
// the mouse. Non-windowed controls are painted and hit-tested by their parent;
// WinControl adds a window of its own.
class Control : public Component {
public:
  explicit Control(Component* owner);
  ~Control() override;

  WinControl* Parent() const { return parent_; }
  void SetParent(WinControl* parent);
  // The form this control sits on (itself for a form), or nullptr.
  Form* ParentForm() const;
  virtual bool IsWindowed() const { return false; }

  // In the parent's client coordinates; screen coordinates for a form.
  const Bounds& GetBounds() const { return bounds_; }
  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.width; }
  int Height() const { return bounds_.height; }
  void SetBounds(int left, int top, int width, int height);
  void SetBounds(const Bounds& bounds) { SetBounds(bounds.left, bounds.top, bounds.width, bounds.height); }
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
  void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
  void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
  virtual int ClientWidth() const { return Width(); }
  virtual int ClientHeight() const { return Height(); }
  POINT ClientToScreen(POINT point) const;
  POINT ScreenToClient(POINT point) const;

  Align GetAlign() const { return align_; }
  void SetAlign(Align align);
  const Margins& GetMargins() const { return margins_; }
  void SetMargins(const Margins& margins);
  bool AlignWithMargins() const { return alignWithMargins_; }
  void SetAlignWithMargins(bool on);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and every parent too.
  bool Showing() const;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // The DPI this control's sizes are measured for: its form's (the DPI of the
  // monitor the form lies on); before it has a parent its owner's, else the
  // screen's.
  virtual int Dpi() const;
  // A size designed at 96 DPI in this control's pixels. Every size, margin and
  // place a form or dialog is designed with goes through these.
  int Scaled(int designSize) const;
  Bounds Scaled(const Bounds& design) const;
  Margins Scaled(const Margins& design) const;

  // The effective font: the parent's while ParentFont holds. Its height is a
  // design size; FontHandle() is the font made for this control's DPI.
  const Font& GetFont() const;
  HFONT FontHandle() const;
  void SetFont(const Font& font);
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool on);
  Color GetColor() const { return color_; }
  void SetColor(Color color);
  unsigned StyleElements() const { return styleElements_; }
  void SetStyleElements(unsigned elements);
  HCURSOR Cursor() const { return cursor_; }
  void SetCursor(HCURSOR cursor) { cursor_ = cursor; }
  const std::wstring& Hint() const { return hint_; }
  void SetHint(std::wstring hint) { hint_ = std::move(hint); }
  PopupMenu* GetPopupMenu() const { return popupMenu_; }
  void SetPopupMenu(PopupMenu* menu);

  virtual std::wstring Text() const { return text_; }
  void SetText(std::wstring text);
  // The same text; forms and buttons call it a caption.
  std::wstring Caption() const { return Text(); }
  void SetCaption(std::wstring text) { SetText(std::move(text)); }

  // Z order among the parent's controls (windowed ones always lie above).
  void BringToFront();
  void SendToBack();
  virtual void Invalidate();
  // Paints what is invalid now rather than at the next idle moment.
  void Update();

  // Mouse messages keep coming to this control while it holds the capture.
  void SetMouseCapture(bool capture);
  bool MouseCapture() const;

  // Hears moves, resizes, showing and hiding, and a new parent.
  int AddChangeListener(std::function<void(Control&, ControlChange)> listener);
  void RemoveChangeListener(int id);

  NotifyEvent OnClick;
  NotifyEvent OnDblClick;
  NotifyEvent OnMouseEnter;
  NotifyEvent OnMouseLeave;
  NotifyEvent OnResize;
  MouseEvent OnMouseDown;
  MouseEvent OnMouseUp;
  MouseMoveEvent OnMouseMove;

  // Input, as the parent delivers it (in this control's coordinates).
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(MouseButton button, unsigned shift, int x, int y);
  virtual void MouseMove(unsigned shift, int x, int y);
  virtual void MouseUp(MouseButton button, unsigned shift, int x, int y);
  virtual void MouseEnter();
  virtual void MouseLeave();

  // Draws the control in its own coordinates into a device context the parent
  // prepared (the parent's paint buffer). Only non-windowed controls draw here.
  virtual void Paint(HDC) {}

  // The colours this control paints with, after the active style.
  virtual COLORREF BackgroundRgb() const;
  COLORREF TextRgb() const;
  // The active style changed: this control and its children follow it.
  void ApplyActiveStyle();
  // The form moved to a monitor of another scale: sizes, margins and fonts go
  // from `oldDpi` to `newDpi` (the form's Dpi() is already the new one).
  virtual void ChangeScale(int newDpi, int oldDpi);

protected:
  virtual void BoundsChanged(bool moved, bool resized);
  virtual void VisibleChanged() {}
  virtual void EnabledChanged() {}
  virtual void FontChanged() {}
  virtual void ColorChanged() { Invalidate(); }
  virtual void TextChanged() { Invalidate(); }
  virtual void ParentChanged(WinControl* /*previous*/) {}
  // The active style changed.
  virtual void StyleChanged() { Invalidate(); }
  // Windowed controls move their window; the stored bounds are already new.
  virtual void ApplyBounds() {}
  void NotifyChange(ControlChange change);
  void StoreBounds(const Bounds& bounds) { bounds_ = bounds; }
  void StoreText(std::wstring text) { text_ = std::move(text); }
  const std::wstring& StoredText() const { return text_; }
  void ComponentRemoved(Component& component) override;
  // The style's colour for `what` when this control follows the style there.
  bool StyledFor(unsigned element) const;

private:
  friend class WinControl;
  void PropagateFont();

  WinControl* parent_ = nullptr;
  Bounds bounds_;
  Align align_ = Align::None;
  Margins margins_;
  bool alignWithMargins_ = false;
  bool visible_ = true;
  bool enabled_ = true;
  bool parentFont_ = true;
  Font font_;
  Color color_ = clBtnFace;
  unsigned styleElements_ = kAllStyleElements;
  HCURSOR cursor_ = nullptr;
  std::wstring hint_;
  std::wstring text_;
  PopupMenu* popupMenu_ = nullptr;
  std::vector<std::pair<int, std::function<void(Control&, ControlChange)>>> listeners_;
  int nextListener_ = 1;
};

// A control without a window of its own (labels, images, shadows).
class GraphicControl : public Control {
public:
  using Control::Control;
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool on);

private:
  bool transparent_ = true;
};

// Key state now, as ShiftState bits.
unsigned CurrentShiftState();

}  // namespace qh::ui
