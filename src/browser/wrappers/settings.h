/*
 * Declares the settings wrapper over the nine versions of the engine's settings interface. Each
 * pair of members reads and writes one setting in the engine, so a change takes effect without any
 * copy held in the wrapper. Members from later versions depend on the runtime offering them.
 */
#pragma once
#include "browser/wrappers/wrapper.h"

namespace qh {

using TCoreWebView2SettingsVersions =
    TWVWrapper<ICoreWebView2Settings, ICoreWebView2Settings2, ICoreWebView2Settings3, ICoreWebView2Settings4,
               ICoreWebView2Settings5, ICoreWebView2Settings6, ICoreWebView2Settings7, ICoreWebView2Settings8,
               ICoreWebView2Settings9>;

// The web view's settings. Nothing is cached: every read asks the engine, and a
// switch whose version the runtime lacks reads False even where the engine's
// own default is on.
class TCoreWebView2Settings : public TCoreWebView2SettingsVersions {
public:
  explicit TCoreWebView2Settings(ICoreWebView2Settings* aBaseIntf);

  bool IsBuiltInErrorPageEnabled() const;
  void SetIsBuiltInErrorPageEnabled(bool aValue);
  bool AreDefaultContextMenusEnabled() const;
  void SetAreDefaultContextMenusEnabled(bool aValue);
  bool AreDefaultScriptDialogsEnabled() const;
  void SetAreDefaultScriptDialogsEnabled(bool aValue);
  bool AreDevToolsEnabled() const;
  void SetAreDevToolsEnabled(bool aValue);
  bool IsScriptEnabled() const;
  void SetIsScriptEnabled(bool aValue);
  bool IsStatusBarEnabled() const;
  void SetIsStatusBarEnabled(bool aValue);
  // Must be true for the page to post messages to the host or receive them.
  bool IsWebMessageEnabled() const;
  void SetIsWebMessageEnabled(bool aValue);
  bool IsZoomControlEnabled() const;
  void SetIsZoomControlEnabled(bool aValue);
  bool AreHostObjectsAllowed() const;
  void SetAreHostObjectsAllowed(bool aValue);
  // From the second version; replaces the user agent string that the web view sends.
  wvstring UserAgent() const;
  void SetUserAgent(const wvstring& aValue);
  // From the third version; when false, browser shortcuts such as reload or find do not reach the
  // engine.
  bool AreBrowserAcceleratorKeysEnabled() const;
  void SetAreBrowserAcceleratorKeysEnabled(bool aValue);
  bool IsPasswordAutosaveEnabled() const;
  void SetIsPasswordAutosaveEnabled(bool aValue);
  bool IsGeneralAutofillEnabled() const;
  void SetIsGeneralAutofillEnabled(bool aValue);
  bool IsPinchZoomEnabled() const;
  void SetIsPinchZoomEnabled(bool aValue);
  bool IsSwipeNavigationEnabled() const;
  void SetIsSwipeNavigationEnabled(bool aValue);
  TWVPDFToolbarItems HiddenPdfToolbarItems() const;
  void SetHiddenPdfToolbarItems(TWVPDFToolbarItems aValue);
  bool IsReputationCheckingRequired() const;
  void SetIsReputationCheckingRequired(bool aValue);
  bool IsNonClientRegionSupportEnabled() const;
  void SetIsNonClientRegionSupportEnabled(bool aValue);
};

}  // namespace qh
