#pragma once
#include "browser/wrappers/wrapper.h"

namespace qh {

using TCoreWebView2ControllerOptionsVersions =
    TWVWrapper<ICoreWebView2ControllerOptions, ICoreWebView2ControllerOptions2, ICoreWebView2ControllerOptions3,
               ICoreWebView2ControllerOptions4>;

// The options the browser component fills before it asks the environment for a
// controller: profile, private mode, script locale, background, input.
class TCoreWebView2ControllerOptions : public TCoreWebView2ControllerOptionsVersions {
public:
  explicit TCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions* aBaseIntf);

  // Replacing the options object obtains its versions anew, so no newer
  // version still points at the object it replaced.
  void SetBaseIntf(ICoreWebView2ControllerOptions* aValue);

  wvstring ProfileName() const;
  void SetProfileName(const wvstring& aValue);
  bool IsInPrivateModeEnabled() const;
  void SetIsInPrivateModeEnabled(bool aValue);
  wvstring ScriptLocale() const;
  void SetScriptLocale(const wvstring& aValue);
  TColor DefaultBackgroundColor() const;
  void SetDefaultBackgroundColor(TColor aValue);
  bool AllowHostInputProcessing() const;
  void SetAllowHostInputProcessing(bool aValue);
};

}  // namespace qh
