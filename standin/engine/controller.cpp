/*
 * Implements the controller a host uses to place one browser in its window. Bounds, visibility,
 * zoom, background, rasterization scale and a few flags are plain fields; ApplyWindow pushes
 * bounds and visibility onto the web view's window. Each setter and event registration first goes
 * through Enter, which logs the call in ControlState and lets a test inject a failure; after Close
 * it answers ERROR_INVALID_STATE. Events are raised either at once (test-driven key and focus
 * requests) or later through Dispatcher::Post, and every posted task checks closed_ before it
 * raises. Close, or the destructor for a browser never closed, ends the web view and tells the
 * environment.
 */
#include "standin/engine/controller.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "standin/engine/event_args.h"
#include "standin/engine/record.h"
#include "standin/engine/web_view.h"

namespace qh::standin {
namespace {

// What every logged call answers once Close has run, unless a test configured a failure of its
// own, which Enter checks first.
constexpr HRESULT kClosed = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

// Builds a fresh EmptyArgs object and hands it out as IUnknown for the events whose handlers get
// no payload; each raise makes its own.
ComPtr<IUnknown> NoArguments() { return ComPtr<IUnknown>(Make<EmptyArgs>().get()); }

}  // namespace

Controller::Controller(ComPtr<Environment> environment, HWND parent, std::wstring profileName, bool inPrivate,
                       COREWEBVIEW2_COLOR background)
    : environment_(std::move(environment)), parent_(parent), background_(background) {
  // An empty name is taken as the default profile, so the path and the Profile object never carry
  // an empty name.
  if (profileName.empty()) profileName = L"Default";
  // For a user data folder C:\data and no profile name this gives C:\data\EBWebView\Default.
  std::wstring path = environment_->userDataFolder() + L"\\EBWebView\\" + profileName;
  // The web view gets this controller as its owner; it must exist before ApplyWindow, which reads
  // its window.
  webView_ = Make<WebView>(environment_, this, parent, Make<Profile>(profileName, inPrivate, path));
  // A new browser fills its parent until the host places it.
  if (parent_ && parent_ != HWND_MESSAGE) GetClientRect(parent_, &bounds_);
  // With a null or message-only parent, bounds_ stays all zero and the window is sized 0×0 until
  // the host sets bounds.
  ApplyWindow();
  // Paired with exactly one BrowserClosed, from Close or from the destructor, as closed_ decides.
  environment_->BrowserOpened();
}

// A browser the host let go of without closing it ends all the same.
Controller::~Controller() {
  if (webView_) webView_->Close();
  // closed_ keeps a browser that Close already ended from being counted closed a second time.
  if (!closed_) environment_->BrowserClosed();
}

// The call is logged first, even on a closed controller, so a test sees late calls; a configured
// failure wins over kClosed.
HRESULT Controller::Enter(const wchar_t* member, CallArguments arguments) {
  HRESULT result = ControlState::Get().Enter(member, arguments);
  if (FAILED(result)) return result;
  return closed_ ? kClosed : S_OK;
}

// The rect becomes position and size: {10, 20, 110, 220} places the window at (10, 20) with size
// 100×200. SW_SHOWNA shows it without activating it. Nothing happens while the web view has no
// window.
void Controller::ApplyWindow() {
  HWND window = webView_ ? webView_->window() : nullptr;
  if (!window) return;
  SetWindowPos(window, nullptr, bounds_.left, bounds_.top, bounds_.right - bounds_.left, bounds_.bottom - bounds_.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(window, visible_ ? SW_SHOWNA : SW_HIDE);
}

// Reads are not logged and still answer after Close.
HRESULT Controller::get_IsVisible(BOOL* isVisible) { return CopyOut(visible_, isVisible); }

HRESULT Controller::put_IsVisible(BOOL isVisible) {
  HRESULT entered = Enter(L"ICoreWebView2Controller::put_IsVisible", {CallArgument(isVisible)});
  if (FAILED(entered)) return entered;
  // Any nonzero BOOL is stored as TRUE, so a later read gives exactly TRUE or FALSE; 5 reads back
  // as TRUE.
  visible_ = isVisible ? TRUE : FALSE;
  ApplyWindow();
  return S_OK;
}

HRESULT Controller::get_Bounds(RECT* bounds) { return CopyOut(bounds_, bounds); }

HRESULT Controller::put_Bounds(RECT bounds) {
  HRESULT entered = Enter(L"ICoreWebView2Controller::put_Bounds", {CallArgument(bounds)});
  if (FAILED(entered)) return entered;
  // The rect is taken as given; no check of its corners is made.
  bounds_ = bounds;
  ApplyWindow();
  return S_OK;
}

HRESULT Controller::get_ZoomFactor(double* zoomFactor) { return CopyOut(zoom_, zoomFactor); }

// As the engine's documentation says: a factor the host sets takes effect at
// once and raises no ZoomFactorChanged; only a zoom of the user's own does.
void Controller::SetZoom(double zoom) { zoom_ = zoom; }

void Controller::ZoomByUser(double zoom) {
  // Rejects zero, negative and NaN factors (NaN fails the comparison) and an unchanged one, so a
  // no-op raises no event.
  if (!(zoom > 0) || zoom == zoom_) return;
  zoom_ = zoom;
  // The reference keeps the controller alive until the queued task runs; the task checks closed_
  // because Close may come first.
  ComPtr<Controller> self(this);
  Dispatcher::Post([self] {
    if (!self->closed_) self->zoomChanged_.Raise(static_cast<ICoreWebView2Controller*>(self.get()), NoArguments().get());
  });
}

HRESULT Controller::put_ZoomFactor(double zoomFactor) {
  HRESULT entered = Enter(L"ICoreWebView2Controller::put_ZoomFactor", {CallArgument(zoomFactor)});
  if (FAILED(entered)) return entered;
  // The check comes after Enter, so a rejected factor still appears in the call log; NaN is
  // rejected too.
  if (!(zoomFactor > 0)) return E_INVALIDARG;
  SetZoom(zoomFactor);
  return S_OK;
}

HRESULT Controller::SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) {
  HRESULT entered = Enter(L"ICoreWebView2Controller::SetBoundsAndZoomFactor",
                          {CallArgument(bounds), CallArgument(zoomFactor)});
  if (FAILED(entered)) return entered;
  // The zoom is checked before the bounds change, so a bad factor leaves both bounds and zoom as
  // they were.
  if (!(zoomFactor > 0)) return E_INVALIDARG;
  bounds_ = bounds;
  ApplyWindow();
  SetZoom(zoomFactor);
  return S_OK;
}

HRESULT Controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  HRESULT entered = Enter(L"ICoreWebView2Controller::MoveFocus", {CallArgument(reason)});
  if (FAILED(entered)) return entered;
  // The window gets focus at once, while GotFocus comes later from the message loop; the reason is
  // only logged.
  if (HWND window = webView_->window()) SetFocus(window);
  ComPtr<Controller> self(this);
  // As with zoom, the task holds a reference and raises nothing if the controller was closed
  // meanwhile.
  Dispatcher::Post([self] {
    if (!self->closed_) self->gotFocus_.Raise(static_cast<ICoreWebView2Controller*>(self.get()), NoArguments().get());
  });
  return S_OK;
}

// Generates the add/remove pair for one event. L"" followed by the stringized names joins into one
// wide literal, such as L"ICoreWebView2Controller::add_GotFocus"; registration logs the handler
// pointer, removal the token.
#define QH_STANDIN_CONTROLLER_EVENT(interfaceName, eventName, handlerType, list)                          \
  HRESULT Controller::add_##eventName(handlerType* handler, EventRegistrationToken* token) {              \
    HRESULT entered = Enter(L"" #interfaceName "::add_" #eventName, {CallArgument(handler)});             \
    return FAILED(entered) ? entered : list.Add(handler, token);                                          \
  }                                                                                                        \
  HRESULT Controller::remove_##eventName(EventRegistrationToken token) {                                  \
    HRESULT entered = Enter(L"" #interfaceName "::remove_" #eventName, {CallArgument(token)});            \
    return FAILED(entered) ? entered : list.Remove(token);                                                \
  }

// The interface name only sets the logged member name: RasterizationScaleChanged is logged under
// ICoreWebView2Controller3.
QH_STANDIN_CONTROLLER_EVENT(ICoreWebView2Controller, ZoomFactorChanged, ICoreWebView2ZoomFactorChangedEventHandler, zoomChanged_)
QH_STANDIN_CONTROLLER_EVENT(ICoreWebView2Controller, MoveFocusRequested, ICoreWebView2MoveFocusRequestedEventHandler, moveFocusRequested_)
QH_STANDIN_CONTROLLER_EVENT(ICoreWebView2Controller, GotFocus, ICoreWebView2FocusChangedEventHandler, gotFocus_)
QH_STANDIN_CONTROLLER_EVENT(ICoreWebView2Controller, LostFocus, ICoreWebView2FocusChangedEventHandler, lostFocus_)
QH_STANDIN_CONTROLLER_EVENT(ICoreWebView2Controller, AcceleratorKeyPressed, ICoreWebView2AcceleratorKeyPressedEventHandler, acceleratorKeyPressed_)
QH_STANDIN_CONTROLLER_EVENT(ICoreWebView2Controller3, RasterizationScaleChanged, ICoreWebView2RasterizationScaleChangedEventHandler, rasterizationScaleChanged_)

HRESULT Controller::get_ParentWindow(HWND* parentWindow) { return CopyOut(parent_, parentWindow); }

// The new parent is recorded even when the web view has no window yet.
HRESULT Controller::put_ParentWindow(HWND parentWindow) {
  HRESULT entered = Enter(L"ICoreWebView2Controller::put_ParentWindow", {CallArgument(parentWindow)});
  if (FAILED(entered)) return entered;
  parent_ = parentWindow;
  // Without a parent the browser waits, hidden, among the message-only windows.
  if (HWND window = webView_->window()) SetParent(window, parentWindow ? parentWindow : HWND_MESSAGE);
  // bounds_ is kept as it was, not refitted to the new parent's client area, and reapplied there.
  ApplyWindow();
  return S_OK;
}

HRESULT Controller::NotifyParentWindowPositionChanged() {
  // Only logged and checked for failure or close; no state changes.
  return Enter(L"ICoreWebView2Controller::NotifyParentWindowPositionChanged", {});
}

// Calls ControlState directly rather than Enter, so a second Close answers the logged result,
// normally S_OK, instead of kClosed, and does nothing more.
HRESULT Controller::Close() {
  HRESULT result = ControlState::Get().Enter(L"ICoreWebView2Controller::Close", {});
  if (FAILED(result) || closed_) return result;
  closed_ = true;
  // The record goes out before the web view closes, so it precedes anything the web view writes
  // while closing.
  RecordLine("close").Add("webView", int64_t{webView_->index()}).Write();
  webView_->Close();
  // Emptying every list here means no posted event that runs later reaches a handler, besides the
  // closed_ checks.
  for (EventListBase* list : eventLists_) list->clear();
  // After this the destructor skips BrowserClosed, since closed_ is set.
  environment_->BrowserClosed();
  return S_OK;
}

HRESULT Controller::get_CoreWebView2(ICoreWebView2** coreWebView2) {
  // The out pointer is cleared before any failure so the host never reads an old value on error.
  if (!coreWebView2) return E_POINTER;
  *coreWebView2 = nullptr;
  if (closed_) return kClosed;
  // Not logged like the setters; only a property failure a test configured can make it fail.
  if (HRESULT failure = ControlState::Get().PropertyFailure(L"ICoreWebView2Controller::get_CoreWebView2");
      FAILED(failure))
    return failure;
  *coreWebView2 = webView_.get();
  // The caller receives its own reference, which it must release.
  webView_->AddRef();
  return S_OK;
}

HRESULT Controller::get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* backgroundColor) {
  return CopyOut(background_, backgroundColor);
}

HRESULT Controller::put_DefaultBackgroundColor(COREWEBVIEW2_COLOR backgroundColor) {
  HRESULT entered = Enter(L"ICoreWebView2Controller2::put_DefaultBackgroundColor", {CallArgument(backgroundColor)});
  if (FAILED(entered)) return entered;
  // Like the engine: only fully opaque or fully transparent backgrounds.
  if (backgroundColor.A != 0 && backgroundColor.A != 255) return E_INVALIDARG;
  background_ = backgroundColor;
  return S_OK;
}

HRESULT Controller::get_RasterizationScale(double* scale) { return CopyOut(rasterizationScale_, scale); }

HRESULT Controller::put_RasterizationScale(double scale) {
  HRESULT entered = Enter(L"ICoreWebView2Controller3::put_RasterizationScale", {CallArgument(scale)});
  if (FAILED(entered)) return entered;
  if (!(scale > 0)) return E_INVALIDARG;
  // An equal scale changes nothing and raises nothing; the event is cast to
  // ICoreWebView2Controller for the sender argument.
  if (scale != rasterizationScale_) {
    rasterizationScale_ = scale;
    ComPtr<Controller> self(this);
    Dispatcher::Post([self] {
      if (!self->closed_) {
        self->rasterizationScaleChanged_.Raise(static_cast<ICoreWebView2Controller*>(self.get()), NoArguments().get());
      }
    });
  }
  return S_OK;
}

HRESULT Controller::get_ShouldDetectMonitorScaleChanges(BOOL* value) { return CopyOut(detectScaleChanges_, value); }

HRESULT Controller::put_ShouldDetectMonitorScaleChanges(BOOL value) {
  HRESULT entered = Enter(L"ICoreWebView2Controller3::put_ShouldDetectMonitorScaleChanges", {CallArgument(value)});
  // The flag is stored on any success code Enter returns, and the same code is passed back.
  if (SUCCEEDED(entered)) detectScaleChanges_ = value;
  return entered;
}

HRESULT Controller::get_BoundsMode(COREWEBVIEW2_BOUNDS_MODE* boundsMode) { return CopyOut(boundsMode_, boundsMode); }

HRESULT Controller::put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE boundsMode) {
  HRESULT entered = Enter(L"ICoreWebView2Controller3::put_BoundsMode", {CallArgument(boundsMode)});
  if (SUCCEEDED(entered)) boundsMode_ = boundsMode;
  return entered;
}

HRESULT Controller::get_AllowExternalDrop(BOOL* value) { return CopyOut(allowExternalDrop_, value); }

HRESULT Controller::put_AllowExternalDrop(BOOL value) {
  HRESULT entered = Enter(L"ICoreWebView2Controller4::put_AllowExternalDrop", {CallArgument(value)});
  if (SUCCEEDED(entered)) allowExternalDrop_ = value;
  return entered;
}

namespace {

// Holds the modifier keys down in this thread's keyboard state, as the host
// reads them with GetKeyState, and gives the previous state back.
class HeldModifiers {
public:
  // If the keyboard state can't be read, nothing is changed and the destructor restores nothing.
  // Every Ctrl, Shift and Alt entry listed is cleared first, so only the named modifiers appear
  // down; 0x80 is the high bit that marks a key down for GetKeyState.
  explicit HeldModifiers(const std::wstring& modifiers) {
    if (!GetKeyboardState(saved_)) return;
    restore_ = true;
    BYTE state[256];
    std::copy(std::begin(saved_), std::end(saved_), state);
    for (int key : {VK_CONTROL, VK_LCONTROL, VK_SHIFT, VK_LSHIFT, VK_MENU, VK_LMENU, VK_RMENU}) state[key] = 0;
    // "altgr" is the right Alt with the left Ctrl the system adds to it.
    struct Modifier {
      std::wstring_view name;
      std::initializer_list<int> keys;
    };
    const Modifier kModifiers[] = {{L"ctrl", {VK_CONTROL, VK_LCONTROL}},
                                   {L"shift", {VK_SHIFT, VK_LSHIFT}},
                                   {L"alt", {VK_MENU, VK_LMENU}},
                                   {L"altgr", {VK_CONTROL, VK_LCONTROL, VK_MENU, VK_RMENU}}};
    // Names are split on '+': "ctrl+altgr" gives "ctrl" then "altgr"; an unknown name or an empty
    // part between two '+' matches nothing and is skipped.
    std::wstring_view rest = modifiers;
    while (!rest.empty()) {
      const size_t plus = rest.find(L'+');
      const std::wstring_view name = rest.substr(0, plus);
      // A missing '+' ends the loop after the last name; a trailing '+' leaves rest empty and ends
      // it too.
      rest = plus == std::wstring_view::npos ? std::wstring_view() : rest.substr(plus + 1);
      for (const Modifier& modifier : kModifiers)
        if (modifier.name == name)
          for (int key : modifier.keys) state[key] = 0x80;
    }
    // Changes the key state of this thread only, which is the thread the host's handler runs on.
    SetKeyboardState(state);
  }
  ~HeldModifiers() {
    // Restores the exact state read at construction, so a held modifier never outlives the event.
    if (restore_) SetKeyboardState(saved_);
  }
  HeldModifiers(const HeldModifiers&) = delete;
  HeldModifiers& operator=(const HeldModifiers&) = delete;

private:
  BYTE saved_[256] = {};
  bool restore_ = false;
};

}  // namespace

void Controller::RaiseAcceleratorKey(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT virtualKey, const std::wstring& modifiers,
                                     bool repeat) {
  // A closed controller raises nothing and records nothing.
  if (closed_) return;
  bool released = kind == COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP || kind == COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP;
  // "alt" and "altgr" alike: the key message tells Alt, not which one.
  bool alt = modifiers.find(L"alt") != std::wstring::npos;
  // Repeat count 1, no extended key; a released key is always reported as having been down before,
  // as is a repeat.
  COREWEBVIEW2_PHYSICAL_KEY_STATUS status{1, MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC), FALSE, alt,
                                          repeat || released, released};
  // The key message's lParam: repeat count, scan code, context (Alt), previous state, transition.
  INT lParam = static_cast<INT>(1u | (status.ScanCode << 16) | (alt ? 1u << 29 : 0u) |
                                (status.WasKeyDown ? 1u << 30 : 0u) | (released ? 1u << 31 : 0u));
  auto args = Make<AcceleratorKeyPressedArgs>(kind, virtualKey, lParam, status);
  {
    // Scoped to the raise only, so the keyboard state is back to normal before the record is
    // written.
    HeldModifiers held(modifiers);
    acceleratorKeyPressed_.Raise(static_cast<ICoreWebView2Controller*>(this), args.get());
  }
  // Written after the handlers ran, so "handled" holds what they answered.
  RecordLine("acceleratorKey")
      .Add("webView", int64_t{webView_->index()})
      .Add("virtualKey", int64_t{virtualKey})
      .Add("kind", int64_t{kind})
      .Add("modifiers", modifiers)
      .Add("repeat", repeat)
      .Add("handled", args->handled())
      .Write();
}

void Controller::RaiseMoveFocusRequested(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  if (closed_) return;
  // Unlike GotFocus, handlers run at once, before this returns.
  moveFocusRequested_.Raise(static_cast<ICoreWebView2Controller*>(this), Make<MoveFocusRequestedArgs>(reason).get());
}

}  // namespace qh::standin
