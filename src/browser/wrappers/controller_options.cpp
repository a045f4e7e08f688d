/*
 * Carries out the controller options wrapper. Profile name and private mode go through the first
 * version, script locale the second, background colour the third and host input processing the
 * fourth.
 */
#include "browser/wrappers/controller_options.h"

#include "browser/wrappers/background_color.h"

namespace qh {

TCoreWebView2ControllerOptions::TCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions* aBaseIntf)
    : TCoreWebView2ControllerOptionsVersions(aBaseIntf) {}

void TCoreWebView2ControllerOptions::SetBaseIntf(ICoreWebView2ControllerOptions* aValue) {
  // Obtains every version again from the first, replacing the ones held for the previous object.
  AssignVersions<1>(aValue);
}

QH_WV_PROPERTY(TCoreWebView2ControllerOptions, wvstring, ProfileName, 1)
QH_WV_PROPERTY(TCoreWebView2ControllerOptions, bool, IsInPrivateModeEnabled, 1)
QH_WV_PROPERTY(TCoreWebView2ControllerOptions, wvstring, ScriptLocale, 2)
QH_WV_PROPERTY(TCoreWebView2ControllerOptions, bool, AllowHostInputProcessing, 4)

TColor TCoreWebView2ControllerOptions::DefaultBackgroundColor() const {
  return ReadBackgroundColor(Intf<3>(), &ICoreWebView2ControllerOptions3::get_DefaultBackgroundColor);
}

void TCoreWebView2ControllerOptions::SetDefaultBackgroundColor(TColor aValue) {
  // A partial alpha is sent as opaque here as well.
  EngineWrite(Intf<3>(), &ICoreWebView2ControllerOptions3::put_DefaultBackgroundColor,
              BackgroundColorToEngine(aValue));
}

}  // namespace qh
