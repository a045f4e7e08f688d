/*
 * Gives a Control a native window. Handle creates it on first need from FillCreateParams: an own
 * registered class binds the object on WM_NCCREATE, while any other class is bound and subclassed
 * once created, and the object is found again through a window property. Both routes meet in
 * Dispatch, which calls the virtual WindowProc, answers by default when it throws and unbinds on
 * WM_NCDESTROY. WindowProc hands paint, mouse, key and size messages to handlers and reflects
 * children's notifications to the child's Reflected. Children sit in controls_ in z-order, back to
 * front, and Realign places the aligned ones inside the padded client area.
 */
#include "ui/win_control.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <unordered_set>

#include "common/failure.h"
#include "common/log.h"
#include "common/text.h"
#include "ui/align.h"
#include "ui/dpi.h"
#include "ui/gdi.h"
#include "ui/menu.h"
#include "ui/style_manager.h"

namespace qh::ui {
namespace {

constexpr const wchar_t* kObjectProperty = L"QhWinControl";

void RegisterOwnClass(const std::wstring& name, UINT classStyle, WNDPROC procedure) {
  // Names are remembered per process so that each class is registered once; a class that already
  // exists counts as registered.
  static std::unordered_set<std::wstring> registered;
  if (registered.contains(name)) return;
  WNDCLASSEXW windowClass{sizeof(windowClass)};
  windowClass.style = classStyle;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  windowClass.lpszClassName = name.c_str();
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw Failure(L"Cannot register the window class " + name);
  registered.insert(name);
}

int NextControlId() {
  // Ids run from 101 up to 0x7FFF and then start again at 101, so they stay positive and fit
  // WM_COMMAND's 16-bit id.
  static int next = 100;
  if (++next > 0x7FFF) next = 101;
  return next;
}

// The child window a parent's notification is about.
HWND ChildOf(UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NOTIFY names the sender in its NMHDR. WM_DRAWITEM carries a child only when its id in
  // wParam is nonzero, zero meaning a menu. The other messages handled here carry the child window
  // in lParam, or null.
  switch (message) {
    case WM_NOTIFY:
      return reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
    case WM_DRAWITEM:
      return wParam ? reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem : nullptr;
    default:
      return reinterpret_cast<HWND>(lParam);
  }
}

}  // namespace

WinControl::WinControl(Component* owner) : Control(owner), controlId_(NextControlId()) {}

WinControl::~WinControl() {
  listeners_.clear();
  // Children are detached, not destroyed: they stop pointing at this parent.
  for (Control* child : controls_) child->parent_ = nullptr;
  controls_.clear();
  hovered_ = captured_ = nullptr;
  // DestroyWindow's WM_NCDESTROY passes through Dispatch, whose Unbind removes the property and
  // the subclass.
  if (window_) DestroyWindow(window_);
}

WinControl* WinControl::FromHandle(HWND window) {
  return window ? static_cast<WinControl*>(GetPropW(window, kObjectProperty)) : nullptr;
}

HWND WinControl::Handle() {
  if (!window_) CreateHandle();
  return window_;
}

HWND WinControl::ParentWindowForHandle() { return Parent() ? Parent()->Handle() : nullptr; }

void WinControl::FillCreateParams(CreateParams&) {}

void WinControl::CreateHandle() {
  CreateParams params;
  FillCreateParams(params);
  // Asking for the parent's window may create it, and with it this control's window through
  // HandleCreated.
  HWND parentWindow = params.parent ? params.parent : ParentWindowForHandle();
  if (window_) return;  // made while the parent's window was made
  ownClass_ = params.ownClass;
  if (ownClass_) RegisterOwnClass(params.className, params.classStyle, OwnWindowProc);
  DWORD style = params.style;
  // Only child windows get WS_VISIBLE here, and only when ShowWindowWhenVisible agrees.
  if ((style & WS_CHILD) && Visible() && ShowWindowWhenVisible()) style |= WS_VISIBLE;
  if (!Enabled()) style |= WS_DISABLED;
  if (tabStop_) style |= WS_TABSTOP;
  const Bounds& b = GetBounds();
  // A child's menu parameter is its control id, which WM_COMMAND and WM_MEASUREITEM report to the
  // parent.
  HMENU id = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId_)) : nullptr;
  HWND window = CreateWindowExW(params.exStyle, params.className.c_str(), text_.c_str(), style,
                                b.left, b.top, b.width, b.height, parentWindow, id,
                                GetModuleHandleW(nullptr), ownClass_ ? this : nullptr);
  if (!window) throw Failure(L"Cannot create a window of class " + params.className);
  // A window of another class is bound only now, so its creation messages never reached this
  // object.
  if (!ownClass_) {
    Bind(window);
    SetWindowSubclass(window, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
  }
  HandleCreated();
}

void WinControl::HandleCreated() {
  // The font is sent first, without a redraw, then the children's windows are made, then the
  // aligned ones are laid out.
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
  // A copy of the list, so changes to controls_ while children are created do not upset the loop.
  for (Control* child : std::vector<Control*>(controls_))
    if (child->IsWindowed()) static_cast<WinControl*>(child)->Handle();
  Realign();
}

void WinControl::Bind(HWND window) {
  window_ = window;
  SetPropW(window, kObjectProperty, this);
}

void WinControl::Unbind() {
  if (!window_) return;
  RemovePropW(window_, kObjectProperty);
  if (!ownClass_) RemoveWindowSubclass(window_, SubclassProc, 0);
  window_ = nullptr;
  mouseInside_ = pressed_ = false;
}

LRESULT CALLBACK WinControl::OwnWindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) noexcept {
  WinControl* control = nullptr;
  if (message == WM_NCCREATE) {
    control = static_cast<WinControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    // Binding on WM_NCCREATE lets WM_CREATE and later creation messages reach the object;
    // WM_GETMINMAXINFO, sent before it, gets the default.
    if (control) control->Bind(window);
  } else {
    control = FromHandle(window);
  }
  if (!control) return DefWindowProcW(window, message, wParam, lParam);
  return Dispatch(control, window, message, wParam, lParam);
}

LRESULT CALLBACK WinControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR data) noexcept {
  return Dispatch(reinterpret_cast<WinControl*>(data), window, message, wParam, lParam);
}

LRESULT WinControl::Dispatch(WinControl* control, HWND window, UINT message, WPARAM wParam,
                             LPARAM lParam) noexcept {
  LRESULT result = 0;
  try {
    result = control->WindowProc(message, wParam, lParam);
  } catch (...) {
    DebugLog(L"WindowProc: message " + std::to_wstring(message) + L" failed: " + DescribeCurrentException());
    // A failing handler still gets the default answer of whichever procedure the window uses.
    result = control->ownClass_ ? DefWindowProcW(window, message, wParam, lParam)
                                : DefSubclassProc(window, message, wParam, lParam);
  }
  // After the last message window_ is null, so later calls such as the destructor's do not touch a
  // dead handle.
  if (message == WM_NCDESTROY) control->Unbind();
  return result;
}

LRESULT WinControl::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window_) return 0;
  return ownClass_ ? DefWindowProcW(window_, message, wParam, lParam)
                   : DefSubclassProc(window_, message, wParam, lParam);
}

LRESULT WinControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A set result means the message was answered here; otherwise the default handler gets it.
  std::optional<LRESULT> result;
  switch (message) {
    case WM_PAINT:
      if (ownClass_) result = HandlePaint();
      break;
    case WM_ERASEBKGND:
      if (ownClass_) result = 1;  // WM_PAINT fills everything through its buffer
      break;
    case WM_PRINTCLIENT:
      if (ownClass_) {
        RECT client;
        GetClientRect(window_, &client);
        PaintTo(reinterpret_cast<HDC>(wParam), client);
        result = 0;
      }
      break;
    case WM_WINDOWPOSCHANGED:
      result = HandleWindowPosChanged(wParam, lParam);
      break;
    case WM_SETCURSOR:
      result = HandleSetCursor(wParam, lParam);
      break;
    case WM_CONTEXTMENU:
      result = HandleContextMenu(wParam, lParam);
      break;
    case WM_MOUSELEAVE:
      mouseInside_ = false;
      SetHovered(nullptr);
      MouseLeave();
      break;
    case WM_CAPTURECHANGED:
      captured_ = nullptr;
      pressed_ = false;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      KeyEvent& event = (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) ? OnKeyDown : OnKeyUp;
      if (event) {
        WORD key = static_cast<WORD>(wParam);
        event(*this, key, CurrentShiftState());
        // When the key reads 0 after the handler, the message is answered here and the default
        // procedure never sees it.
        if (key == 0) result = 0;
      }
      break;
    }
    case WM_DESTROY:
      HandleDestroying();
      break;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
      result = HandleChildMessage(message, wParam, lParam);
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      result = HandleMouse(message, wParam, lParam);
      break;
    default:
      break;
  }
  return result ? *result : DefaultHandler(message, wParam, lParam);
}

std::optional<LRESULT> WinControl::Reflected(UINT, WPARAM, LPARAM) { return std::nullopt; }

std::optional<LRESULT> WinControl::HandleChildMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  WinControl* child = nullptr;
  if (message == WM_MEASUREITEM) {
    // WM_MEASUREITEM can come while the child is still being created and not yet bound, so it is
    // matched by control id.
    int id = static_cast<int>(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlID);
    for (Control* control : controls_)
      if (control->IsWindowed() && static_cast<WinControl*>(control)->controlId_ == id)
        child = static_cast<WinControl*>(control);
  } else if (HWND window = ChildOf(message, wParam, lParam); window && window != window_) {
    child = FromHandle(window);
  }
  return child ? child->Reflected(message, wParam, lParam) : std::nullopt;
}

std::optional<LRESULT> WinControl::HandleContextMenu(WPARAM wParam, LPARAM lParam) {
  // Handled only when wParam names this window and a menu is set; anything else goes to the
  // default procedure.
  if (reinterpret_cast<HWND>(wParam) != window_ || !GetPopupMenu()) return std::nullopt;
  POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // (-1, -1) comes from the keyboard; the menu then opens at the client centre, e.g. (200, 150) in
  // a 400 by 300 client area, mapped to the screen.
  if (at.x == -1 && at.y == -1) at = ClientToScreen({ClientWidth() / 2, ClientHeight() / 2});
  GetPopupMenu()->Popup(at.x, at.y);
  return 0;
}

HBRUSH WinControl::BackgroundBrush() {
  COLORREF color = BackgroundRgb();
  // Cached and remade only when BackgroundRgb changes, so WM_CTLCOLOR* answers do not create a
  // brush each time.
  if (!backgroundBrush_ || color != backgroundBrushColor_) {
    backgroundBrush_.reset(CreateSolidBrush(color));
    backgroundBrushColor_ = color;
  }
  return backgroundBrush_.get();
}

std::optional<LRESULT> WinControl::HandleWindowPosChanged(WPARAM wParam, LPARAM lParam) {
  // The default handler runs first; it sends the system's WM_SIZE and WM_MOVE before the bounds
  // are read.
  LRESULT result = DefaultHandler(WM_WINDOWPOSCHANGED, wParam, lParam);
  // A minimized window's rectangle is not kept as its bounds.
  if (IsIconic(window_)) return result;
  RECT rect;
  GetWindowRect(window_, &rect);
  // A child's bounds are kept in its parent's client coordinates, so the screen rectangle is
  // mapped there; a top-level window keeps screen coordinates.
  if (HWND parentWindow = GetAncestor(window_, GA_PARENT); parentWindow && (GetWindowLongW(window_, GWL_STYLE) & WS_CHILD))
    MapWindowPoints(nullptr, parentWindow, reinterpret_cast<POINT*>(&rect), 2);
  Bounds now{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  const Bounds& before = GetBounds();
  if (now != before) {
    // E.g. from (10, 10, 100, 50) to (20, 10, 100, 50) is a move only, and BoundsChanged then
    // skips Realign.
    bool moved = now.left != before.left || now.top != before.top;
    bool resized = now.width != before.width || now.height != before.height;
    StoreBounds(now);
    BoundsChanged(moved, resized);
  } else if (reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_FRAMECHANGED) {
    Realign();  // the frame or a menu bar changed the client area only
  }
  if (reinterpret_cast<WINDOWPOS*>(lParam)->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))
    NotifyChange(ControlChange::Visibility);
  return result;
}

int WinControl::ClientWidth() const {
  if (window_) {
    RECT client;
    GetClientRect(window_, &client);
    return client.right;
  }
  return Width();
}

int WinControl::ClientHeight() const {
  if (window_) {
    RECT client;
    GetClientRect(window_, &client);
    return client.bottom;
  }
  return Height();
}

void WinControl::SetClientSize(int width, int height) {
  // Handle comes first, so the client size comes from the real window.
  Handle();
  // The frame's extra is kept: a 300-wide window with a 284-wide client, asked for a 400-wide
  // client, becomes 416 wide.
  SetBounds(Left(), Top(), Width() - ClientWidth() + width, Height() - ClientHeight() + height);
}

void WinControl::SetPadding(int pixels) {
  if (pixels == padding_) return;
  padding_ = pixels;
  Realign();
}

void WinControl::Realign() {
  // aligning_ holds off nested runs while the children's bounds are set below.
  if (aligning_) return;
  std::vector<Control*> aligned;
  std::vector<AlignItem> items;
  for (Control* child : controls_) {
    if (child->GetAlign() == Align::None || !child->Visible()) continue;
    aligned.push_back(child);
    items.push_back({child->GetAlign(), child->AlignWithMargins(), child->GetMargins(), child->GetBounds()});
  }
  if (items.empty()) return;
  // Padding comes off all four sides: 8 pixels in a 200 by 100 client area leaves (8, 8)-(192,
  // 92).
  RECT area{padding_, padding_, ClientWidth() - padding_, ClientHeight() - padding_};
  ArrangeAligned(area, items);
  aligning_ = true;
  // items[i] belongs to aligned[i]; ArrangeAligned wrote the new bounds into items.
  for (size_t i = 0; i < aligned.size(); ++i) aligned[i]->SetBounds(items[i].bounds);
  aligning_ = false;
}

void WinControl::InsertControl(Control& control) { controls_.push_back(&control); }

void WinControl::RemoveControl(Control& control) {
  // A removed child leaves no pointer behind, and capture held for it is released.
  if (hovered_ == &control) hovered_ = nullptr;
  if (captured_ == &control) {
    captured_ = nullptr;
    if (window_ && GetCapture() == window_) ReleaseCapture();
  }
  std::erase(controls_, &control);
  if (control.GetAlign() != Align::None) Realign();
}

void WinControl::MoveInZOrder(Control& control, bool toFront) {
  auto found = std::find(controls_.begin(), controls_.end(), &control);
  if (found == controls_.end()) return;
  controls_.erase(found);
  // The back of controls_ is the front of the z-order.
  if (toFront) controls_.push_back(&control);
  else controls_.insert(controls_.begin(), &control);
  if (control.IsWindowed()) {
    if (HWND window = static_cast<WinControl&>(control).window_)
      SetWindowPos(window, toFront ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  } else {
    control.Invalidate();
  }
  if (control.GetAlign() != Align::None) Realign();
}

void WinControl::SetTabStop(bool on) {
  tabStop_ = on;
  if (!window_) return;
  LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
  SetWindowLongPtrW(window_, GWL_STYLE, on ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
}

void WinControl::SetFocus() {
  if (CanFocus()) ::SetFocus(Handle());
}

bool WinControl::Focused() const { return window_ && GetFocus() == window_; }

bool WinControl::CanFocus() const {
  // This control and every ancestor must be visible and enabled.
  for (const Control* control = this; control; control = control->Parent())
    if (!control->Visible() || !control->Enabled()) return false;
  return true;
}

void WinControl::BoundsChanged(bool moved, bool resized) {
  if (resized) Realign();
  Control::BoundsChanged(moved, resized);
}

void WinControl::ApplyBounds() {
  if (!window_) return;
  const Bounds& b = GetBounds();
  SetWindowPos(window_, nullptr, b.left, b.top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinControl::ChangeScale(int newDpi, int oldDpi) {
  ScaleContents(newDpi, oldDpi);
  Control::ChangeScale(newDpi, oldDpi);
  Realign();
}

// Children first, so that the parent's new size places them at their new sizes.
void WinControl::ScaleContents(int newDpi, int oldDpi) {
  padding_ = ScaleSize(padding_, newDpi, oldDpi);
  // aligning_ stops the children's rescaling from realigning; ChangeScale realigns once
  // afterwards.
  aligning_ = true;
  for (Control* child : std::vector<Control*>(controls_)) child->ChangeScale(newDpi, oldDpi);
  aligning_ = false;
}

void WinControl::ApplyVisibility() {
  if (!window_) return;
  ShowWindow(window_, Visible() ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void WinControl::VisibleChanged() {
  // Without a window, one is made only when the parent already has a window to hold it; otherwise
  // Handle makes it later.
  if (window_) ApplyVisibility();
  else if (Visible() && Parent() && Parent()->HandleAllocated()) Handle();
}

void WinControl::EnabledChanged() {
  if (window_) EnableWindow(window_, Enabled());
}

void WinControl::FontChanged() {
  if (window_) SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), TRUE);
}

void WinControl::TextChanged() {
  if (window_) SetWindowTextW(window_, text_.c_str());
  Invalidate();
}

LRESULT WinControl::AnswerControlColor(HDC dc, StyleColor styledText) {
  // The style's colour applies only when styled fonts are on and the font keeps the default window
  // text colour; an explicit colour wins.
  bool styled = StyledFor(seFont) && GetFont().FontColor() == clWindowText;
  SetTextColor(dc, styled ? Styles().Active().Get(styledText) : TextRgb());
  SetBkColor(dc, BackgroundRgb());
  return reinterpret_cast<LRESULT>(BackgroundBrush());
}

std::wstring WinControl::WindowText() const {
  if (!window_) return text_;
  int length = GetWindowTextLengthW(window_);
  // Room for the terminator; the count GetWindowTextW returns then trims the string, also if the
  // text shrank meanwhile.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window_, text.data(), length + 1)));
  return text;
}

void WinControl::StyleChanged() {
  if (window_) RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

void WinControl::ParentChanged(WinControl*) {
  if (window_) {
    // An existing window is moved to the new parent's window; without a parent it is destroyed.
    if (Parent()) ::SetParent(window_, Parent()->Handle());
    else DestroyWindow(window_);
  } else if (Parent() && Parent()->HandleAllocated()) {
    Handle();
  }
}

}  // namespace qh::ui
