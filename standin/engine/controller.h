/*
 * Declares the controller that ties one browser's web view to a host window: it holds a reference
 * to the web view and the placement and display state the host sets through the
 * ICoreWebView2Controller4 methods. Each event list enters itself in eventLists_ when built, so
 * Close can empty them all in one loop. Besides the COM interface it gives other code read
 * accessors, a user zoom and two test-driven event raises.
 */
#pragma once
#include "standin/engine/environment.h"
#include "standin/engine/event_list.h"

namespace qh::standin {

class WebView;

// Places one browser in the host's window: bounds, visibility, zoom, focus.
class Controller : public ComObject<EngineStub<ICoreWebView2Controller4>> {
  // First, so that the event lists below can enter themselves.
  EventLists eventLists_;

public:
  // An empty profileName means the default profile; a null or message-only parent leaves the
  // bounds zero until the host sets them.
  Controller(ComPtr<Environment> environment, HWND parent, std::wstring profileName, bool inPrivate,
             COREWEBVIEW2_COLOR background);
  // Ends the web view and, if Close never ran, tells the environment the browser closed.
  ~Controller() override;

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* isVisible) override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoomFactor) override;
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoomFactor) override;
  HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler* handler,
                                                  EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) override;
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
  HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* handler,
                                                   EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                         EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                          EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                                      EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parentWindow) override;
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parentWindow) override;
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) override;
  HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* backgroundColor) override;
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR backgroundColor) override;
  HRESULT STDMETHODCALLTYPE get_RasterizationScale(double* scale) override;
  HRESULT STDMETHODCALLTYPE put_RasterizationScale(double scale) override;
  HRESULT STDMETHODCALLTYPE get_ShouldDetectMonitorScaleChanges(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL value) override;
  HRESULT STDMETHODCALLTYPE add_RasterizationScaleChanged(ICoreWebView2RasterizationScaleChangedEventHandler* handler,
                                                          EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_RasterizationScaleChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE get_BoundsMode(COREWEBVIEW2_BOUNDS_MODE* boundsMode) override;
  HRESULT STDMETHODCALLTYPE put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE boundsMode) override;
  HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL value) override;

  // No null check: webView_ is set by the constructor and nothing shown resets it.
  WebView& webView() { return *webView_; }
  bool visible() const { return visible_; }
  double zoom() const { return zoom_; }
  // The user zooms (keys, pinch): ZoomFactorChanged follows from the message loop.
  void ZoomByUser(double zoom);
  RECT bounds() const { return bounds_; }
  // Raised by a test through the control interface.
  // `modifiers` names the keys held ("ctrl", "shift", "alt", in any order and
  // separation); the thread's keyboard state shows them while the event runs.
  // `repeat`: the key was already down.
  void RaiseAcceleratorKey(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT virtualKey, const std::wstring& modifiers,
                           bool repeat);
  // Handlers run at once; a closed controller raises nothing.
  void RaiseMoveFocusRequested(COREWEBVIEW2_MOVE_FOCUS_REASON reason);

private:
  // Logs the call, then answers a configured failure, else kClosed after Close, else S_OK.
  HRESULT Enter(const wchar_t* member, CallArguments arguments);
  // Sets the factor without raising ZoomFactorChanged.
  void SetZoom(double zoom);
  // Moves, sizes and shows or hides the web view's window from bounds_ and visible_.
  void ApplyWindow();

  ComPtr<Environment> environment_;
  ComPtr<WebView> webView_;
  HWND parent_;
  // Zero until the constructor copies the parent's client rect or the host sets bounds.
  RECT bounds_{};
  BOOL visible_ = TRUE;
  double zoom_ = 1.0;
  // Set by the constructor; the setter accepts only alpha 0 or 255.
  COREWEBVIEW2_COLOR background_;
  double rasterizationScale_ = 1.0;
  BOOL detectScaleChanges_ = TRUE;
  COREWEBVIEW2_BOUNDS_MODE boundsMode_ = COREWEBVIEW2_BOUNDS_MODE_USE_RAW_PIXELS;
  BOOL allowExternalDrop_ = TRUE;
  // Set only by Close and never cleared; Enter, posted tasks, the raises and the destructor all
  // read it.
  bool closed_ = false;
  // These lists come after eventLists_, declared first, so the list they enter into already exists
  // when they are built.
  EventList<ICoreWebView2ZoomFactorChangedEventHandler> zoomChanged_{eventLists_};
  EventList<ICoreWebView2MoveFocusRequestedEventHandler> moveFocusRequested_{eventLists_};
  EventList<ICoreWebView2FocusChangedEventHandler> gotFocus_{eventLists_};
  EventList<ICoreWebView2FocusChangedEventHandler> lostFocus_{eventLists_};
  EventList<ICoreWebView2AcceleratorKeyPressedEventHandler> acceleratorKeyPressed_{eventLists_};
  EventList<ICoreWebView2RasterizationScaleChangedEventHandler> rasterizationScaleChanged_{eventLists_};
};

}  // namespace qh::standin
