/*
 * Keeps every setting of the web view as a plain field of SettingValues, starting at the defaults
 * listed there, and exposes each one through the settings interface. Settings owns one
 * SettingValues; each macro line binds an interface property name to the field it reads and
 * writes. values() gives other engine code read-only access, so it can check what the host has
 * set.
 */
#pragma once
#include <string>

#include "standin/engine/properties.h"

namespace qh::standin {

// The web view's settings, with the engine's defaults.
struct SettingValues {
  BOOL scriptEnabled = TRUE;
  BOOL webMessageEnabled = TRUE;
  BOOL defaultScriptDialogsEnabled = TRUE;
  BOOL statusBarEnabled = TRUE;
  BOOL devToolsEnabled = TRUE;
  BOOL defaultContextMenusEnabled = TRUE;
  BOOL hostObjectsAllowed = TRUE;
  BOOL zoomControlEnabled = TRUE;
  BOOL builtInErrorPageEnabled = TRUE;
  std::wstring userAgent;
  BOOL browserAcceleratorKeysEnabled = TRUE;
  // Password autosave starts off; every other BOOL here except nonClientRegionSupportEnabled
  // starts on.
  BOOL passwordAutosaveEnabled = FALSE;
  BOOL generalAutofillEnabled = TRUE;
  BOOL pinchZoomEnabled = TRUE;
  BOOL swipeNavigationEnabled = TRUE;
  // NONE means no PDF toolbar item is hidden by default.
  COREWEBVIEW2_PDF_TOOLBAR_ITEMS hiddenPdfToolbarItems = COREWEBVIEW2_PDF_TOOLBAR_ITEMS_NONE;
  BOOL reputationCheckingRequired = TRUE;
  BOOL nonClientRegionSupportEnabled = FALSE;
};

class Settings : public ComObject<EngineStub<ICoreWebView2Settings9>> {
public:
  // The user agent is the only value the caller chooses; it overwrites the empty default in
  // values_.
  explicit Settings(std::wstring userAgent) { values_.userAgent = std::move(userAgent); }
  // Read-only view of the same fields the property setters change, so it always shows the host's
  // latest writes.
  const SettingValues& values() const { return values_; }

  QH_STANDIN_PROPERTY(IsScriptEnabled, BOOL, values_.scriptEnabled)
  QH_STANDIN_PROPERTY(IsWebMessageEnabled, BOOL, values_.webMessageEnabled)
  QH_STANDIN_PROPERTY(AreDefaultScriptDialogsEnabled, BOOL, values_.defaultScriptDialogsEnabled)
  QH_STANDIN_PROPERTY(IsStatusBarEnabled, BOOL, values_.statusBarEnabled)
  QH_STANDIN_PROPERTY(AreDevToolsEnabled, BOOL, values_.devToolsEnabled)
  QH_STANDIN_PROPERTY(AreDefaultContextMenusEnabled, BOOL, values_.defaultContextMenusEnabled)
  QH_STANDIN_PROPERTY(AreHostObjectsAllowed, BOOL, values_.hostObjectsAllowed)
  QH_STANDIN_PROPERTY(IsZoomControlEnabled, BOOL, values_.zoomControlEnabled)
  QH_STANDIN_PROPERTY(IsBuiltInErrorPageEnabled, BOOL, values_.builtInErrorPageEnabled)
  QH_STANDIN_TEXT_PROPERTY(UserAgent, values_.userAgent)
  QH_STANDIN_PROPERTY(AreBrowserAcceleratorKeysEnabled, BOOL, values_.browserAcceleratorKeysEnabled)
  QH_STANDIN_PROPERTY(IsPasswordAutosaveEnabled, BOOL, values_.passwordAutosaveEnabled)
  QH_STANDIN_PROPERTY(IsGeneralAutofillEnabled, BOOL, values_.generalAutofillEnabled)
  QH_STANDIN_PROPERTY(IsPinchZoomEnabled, BOOL, values_.pinchZoomEnabled)
  QH_STANDIN_PROPERTY(IsSwipeNavigationEnabled, BOOL, values_.swipeNavigationEnabled)
  QH_STANDIN_PROPERTY(HiddenPdfToolbarItems, COREWEBVIEW2_PDF_TOOLBAR_ITEMS, values_.hiddenPdfToolbarItems)
  QH_STANDIN_PROPERTY(IsReputationCheckingRequired, BOOL, values_.reputationCheckingRequired)
  QH_STANDIN_PROPERTY(IsNonClientRegionSupportEnabled, BOOL, values_.nonClientRegionSupportEnabled)

private:
  // Single store for all properties, so a put followed by values() sees the new value at once.
  SettingValues values_;
};

}  // namespace qh::standin
