/*
 * Carries out the controller wrapper's members, each a single call on the version that offers it:
 * focus, closing, bounds, zoom, parent window and background colour. The event table is subscribed
 * and removed as a whole.
 */
#include "browser/wrappers/controller.h"

#include "browser/wrappers/background_color.h"

namespace qh {

TCoreWebView2Controller::TCoreWebView2Controller(ICoreWebView2Controller* aBaseIntf)
    : TCoreWebView2ControllerVersions(aBaseIntf) {}

// The subscriptions go first, while the browser still lives; closing then ends
// the browser and its window.
TCoreWebView2Controller::~TCoreWebView2Controller() {
  FEvents.RemoveAll(*this);
  Close();
}

bool TCoreWebView2Controller::AddAllBrowserEvents(IWVBrowserEvents* aBrowserComponent) {
  return FEvents.AddAll(*this, aBrowserComponent);
}

bool TCoreWebView2Controller::MoveFocus(TWVMoveFocusReason aReason) {
  return EngineCall(Intf<1>(), &ICoreWebView2Controller::MoveFocus, aReason);
}

bool TCoreWebView2Controller::Close() { return EngineCall(Intf<1>(), &ICoreWebView2Controller::Close); }

bool TCoreWebView2Controller::SetBoundsAndZoomFactor(const RECT& aBounds, double aZoomFactor) {
  return EngineCall(Intf<1>(), &ICoreWebView2Controller::SetBoundsAndZoomFactor, aBounds, aZoomFactor);
}

bool TCoreWebView2Controller::NotifyParentWindowPositionChanged() {
  return EngineCall(Intf<1>(), &ICoreWebView2Controller::NotifyParentWindowPositionChanged);
}

// The number is the controller version each accessor goes through.
QH_WV_PROPERTY(TCoreWebView2Controller, double, ZoomFactor, 1)
QH_WV_PROPERTY(TCoreWebView2Controller, bool, IsVisible, 1)
QH_WV_PROPERTY(TCoreWebView2Controller, RECT, Bounds, 1)
QH_WV_PROPERTY(TCoreWebView2Controller, double, RasterizationScale, 3)
QH_WV_PROPERTY(TCoreWebView2Controller, bool, ShouldDetectMonitorScaleChanges, 3)
QH_WV_PROPERTY(TCoreWebView2Controller, TWVBoundsMode, BoundsMode, 3)
QH_WV_PROPERTY(TCoreWebView2Controller, bool, AllowExternalDrop, 4)
// Through the first version, which offers it: an engine without the second
// would otherwise give no web view, and so no browser at all.
QH_WV_READ(TCoreWebView2Controller, ComPtr<ICoreWebView2>, CoreWebView2, 1)

uint64_t TCoreWebView2Controller::ParentWindow() const {
  // The window handle crosses the layer as a 64-bit number, and the cast back in SetParentWindow
  // restores the same handle.
  return reinterpret_cast<uint64_t>(EngineRead<HWND>(Intf<1>(), &ICoreWebView2Controller::get_ParentWindow));
}

void TCoreWebView2Controller::SetParentWindow(uint64_t aValue) {
  EngineWrite(Intf<1>(), &ICoreWebView2Controller::put_ParentWindow, reinterpret_cast<HWND>(aValue));
}

TColor TCoreWebView2Controller::DefaultBackgroundColor() const {
  // Goes through the second version; an engine without it answers clNone.
  return ReadBackgroundColor(Intf<2>(), &ICoreWebView2Controller2::get_DefaultBackgroundColor);
}

void TCoreWebView2Controller::SetDefaultBackgroundColor(TColor aValue) {
  // Alpha from 1 to 254 goes out as 255, while 0 stays transparent, because the engine draws
  // nothing in between.
  EngineWrite(Intf<2>(), &ICoreWebView2Controller2::put_DefaultBackgroundColor, BackgroundColorToEngine(aValue));
}

}  // namespace qh
