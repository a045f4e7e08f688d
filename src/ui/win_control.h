#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/control.h"
#include "ui/style.h"

namespace qh::ui {

// How the window of a control is made. Our own classes are registered on first
// use with the layer's window procedure; system classes (BUTTON, EDIT, ...) are
// subclassed after creation.
struct CreateParams {
  std::wstring className = L"QhControl";
  bool ownClass = true;
  UINT classStyle = CS_DBLCLKS;
  DWORD style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  DWORD exStyle = 0;
  HWND parent = nullptr;
};

// A control with a window of its own: it wraps a real Win32 window, holds child
// controls, aligns them, paints its non-windowed children double-buffered and
// routes the mouse to them. The window is made on first need (Handle()), so that
// CreateParams of a derived class take part.
class WinControl : public Control {
public:
  explicit WinControl(Component* owner);
  ~WinControl() override;

  bool IsWindowed() const override { return true; }
  HWND Handle();
  bool HandleAllocated() const { return window_ != nullptr; }
  HWND HandleIfAllocated() const { return window_; }
  static WinControl* FromHandle(HWND window);

  // Children in z order, bottom first.
  const std::vector<Control*>& Controls() const { return controls_; }
  // The topmost visible non-windowed child at a client point, or nullptr.
  Control* GraphicControlAt(POINT point) const;

  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetClientSize(int width, int height);
  // Room kept free inside the client area when children are aligned.
  int Padding() const { return padding_; }
  void SetPadding(int pixels);
  void Realign();

  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool on);
  virtual void SetFocus();
  bool Focused() const;
  bool CanFocus() const;

  // Paints this control (background and non-windowed children) into `dc` at its
  // client origin: what WM_PAINT puts through its buffer, and what tests read.
  void PaintTo(HDC dc, const RECT& area);
  void Invalidate() override;
  // A brush of the background colour, for WM_CTLCOLOR* answers of children.
  HBRUSH BackgroundBrush();

  KeyEvent OnKeyDown;
  KeyEvent OnKeyUp;

  // The window procedure of this control. Override it to see messages first and
  // pass on to the base class for the ordinary handling.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  // Messages the parent receives on behalf of a child window (WM_COMMAND,
  // WM_NOTIFY, WM_CTLCOLOR*, WM_DRAWITEM, scrolls) are handed to the child.
  virtual std::optional<LRESULT> Reflected(UINT message, WPARAM wParam, LPARAM lParam);

protected:
  virtual void FillCreateParams(CreateParams& params);
  // The window exists: push the stored state into it.
  virtual void HandleCreated();
  // The window is about to go: read back what only the window knows.
  virtual void HandleDestroying() {}
  LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);
  // Background and own drawing of our own window classes.
  virtual void PaintBackground(HDC dc, const RECT& area);
  virtual void PaintWindow(HDC) {}
  virtual HWND ParentWindowForHandle();

  void BoundsChanged(bool moved, bool resized) override;
  void VisibleChanged() override;
  void EnabledChanged() override;
  void FontChanged() override;
  void TextChanged() override;
  void StyleChanged() override;
  void ParentChanged(WinControl* previous) override;
  void ApplyBounds() override;
  void ChangeScale(int newDpi, int oldDpi) override;
  // The padding and every child carried to another scale; the own bounds not.
  void ScaleContents(int newDpi, int oldDpi);
  virtual bool ShowWindowWhenVisible() const { return true; }
  // Answers a WM_CTLCOLOR* message for this control: its text colour (the style's
  // `styledText` while the style colours its font), its background and brush.
  LRESULT AnswerControlColor(HDC dc, StyleColor styledText);
  // Reads the window's text (edits change it without telling us).
  std::wstring WindowText() const;
  int ControlId() const { return controlId_; }

private:
  friend class Control;
  static LRESULT CALLBACK OwnWindowProc(HWND, UINT, WPARAM, LPARAM) noexcept;
  static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR) noexcept;
  static LRESULT Dispatch(WinControl* control, HWND window, UINT message, WPARAM wParam,
                          LPARAM lParam) noexcept;
  void CreateHandle();
  void Bind(HWND window);
  void Unbind();
  void InsertControl(Control& control);
  void RemoveControl(Control& control);
  void MoveInZOrder(Control& control, bool toFront);
  std::optional<LRESULT> HandleMouse(UINT message, WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> HandleSetCursor(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> HandlePaint();
  std::optional<LRESULT> HandleWindowPosChanged(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> HandleChildMessage(UINT message, WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> HandleContextMenu(WPARAM wParam, LPARAM lParam);
  void SetHovered(Control* control);
  void ApplyVisibility();

  HWND window_ = nullptr;
  bool ownClass_ = true;
  bool aligning_ = false;
  bool mouseInside_ = false;
  bool pressed_ = false;
  bool tabStop_ = false;
  int padding_ = 0;
  int controlId_;
  std::vector<Control*> controls_;
  Control* hovered_ = nullptr;   // non-windowed child under the mouse
  Control* captured_ = nullptr;  // non-windowed child holding the capture
  UniqueBrush backgroundBrush_;
  COLORREF backgroundBrushColor_ = CLR_INVALID;
};

}  // namespace qh::ui
