/*
 * Declares the wrapper around the engine's controller and its four versions, together with the
 * table of controller events it subscribes for the browser component.
 */
#pragma once
#include <windows.h>

#include <cstdint>

#include "browser/events.h"
#include "browser/handlers.h"
#include "browser/wrappers/wrapper.h"

namespace qh {

using TCoreWebView2ControllerVersions =
    TWVWrapper<ICoreWebView2Controller, ICoreWebView2Controller2, ICoreWebView2Controller3,
               ICoreWebView2Controller4>;

// The engine's controller: places the browser in its host window, sizes, shows
// and focuses it, and hands out the web view. Destroying the wrapper removes
// its subscriptions and then closes the browser.
class TCoreWebView2Controller : public TCoreWebView2ControllerVersions {
public:
  explicit TCoreWebView2Controller(ICoreWebView2Controller* aBaseIntf);
  ~TCoreWebView2Controller();

  // The six controller events in order; stops at the first that fails.
  bool AddAllBrowserEvents(IWVBrowserEvents* aBrowserComponent);

  // Each of these answers whether the engine carried out the call.
  bool MoveFocus(TWVMoveFocusReason aReason);
  bool Close();
  bool SetBoundsAndZoomFactor(const RECT& aBounds, double aZoomFactor);
  bool NotifyParentWindowPositionChanged();

  double ZoomFactor() const;
  void SetZoomFactor(double aValue);
  bool IsVisible() const;
  void SetIsVisible(bool aValue);
  RECT Bounds() const;
  void SetBounds(RECT aValue);
  // The host window's handle, passed as a number.
  uint64_t ParentWindow() const;
  void SetParentWindow(uint64_t aValue);
  // Needs the second version and reads as clNone without it; a partial alpha written here is sent
  // as opaque.
  TColor DefaultBackgroundColor() const;
  void SetDefaultBackgroundColor(TColor aValue);
  // Rasterization scale, monitor-scale detection and bounds mode go through the third version.
  double RasterizationScale() const;
  void SetRasterizationScale(double aValue);
  bool ShouldDetectMonitorScaleChanges() const;
  void SetShouldDetectMonitorScaleChanges(bool aValue);
  TWVBoundsMode BoundsMode() const;
  void SetBoundsMode(TWVBoundsMode aValue);
  ComPtr<ICoreWebView2> CoreWebView2() const;
  // External drop needs the fourth version.
  bool AllowExternalDrop() const;
  void SetAllowExternalDrop(bool aValue);

private:
  using TEvents = TWVEventTable<
      QH_WV_EVENT(TCoreWebView2ControllerVersions, 1, TCoreWebView2AcceleratorKeyPressedEventHandler,
                  AcceleratorKeyPressed),
      QH_WV_EVENT(TCoreWebView2ControllerVersions, 1, TCoreWebView2GotFocusEventHandler, GotFocus),
      QH_WV_EVENT(TCoreWebView2ControllerVersions, 1, TCoreWebView2LostFocusEventHandler, LostFocus),
      QH_WV_EVENT(TCoreWebView2ControllerVersions, 1, TCoreWebView2MoveFocusRequestedEventHandler,
                  MoveFocusRequested),
      QH_WV_EVENT(TCoreWebView2ControllerVersions, 1, TCoreWebView2ZoomFactorChangedEventHandler,
                  ZoomFactorChanged),
      QH_WV_EVENT(TCoreWebView2ControllerVersions, 3, TCoreWebView2RasterizationScaleChangedEventHandler,
                  RasterizationScaleChanged)>;

  // Five events use the first version and RasterizationScaleChanged uses the third; the destructor
  // removes them all before it closes the browser.
  TEvents FEvents;
};

}  // namespace qh
