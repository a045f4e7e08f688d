/*
 * Reads and writes each web view setting through the engine's settings object, one member at a
 * time, across nine interface versions. Each macro line defines a getter and a setter pair.
 */
#include "browser/wrappers/settings.h"

namespace qh {

TCoreWebView2Settings::TCoreWebView2Settings(ICoreWebView2Settings* aBaseIntf)
    : TCoreWebView2SettingsVersions(aBaseIntf) {}

// The number after the name is the interface version serving the pair, from 1 for the first nine
// switches up to 9 for non-client region support.
QH_WV_PROPERTY(TCoreWebView2Settings, bool, IsBuiltInErrorPageEnabled, 1)
QH_WV_PROPERTY(TCoreWebView2Settings, bool, AreDefaultContextMenusEnabled, 1)
QH_WV_PROPERTY(TCoreWebView2Settings, bool, AreDefaultScriptDialogsEnabled, 1)
QH_WV_PROPERTY(TCoreWebView2Settings, bool, AreDevToolsEnabled, 1)
QH_WV_PROPERTY(TCoreWebView2Settings, bool, IsScriptEnabled, 1)
QH_WV_PROPERTY(TCoreWebView2Settings, bool, IsStatusBarEnabled, 1)
QH_WV_PROPERTY(TCoreWebView2Settings, bool, IsWebMessageEnabled, 1)
QH_WV_PROPERTY(TCoreWebView2Settings, bool, IsZoomControlEnabled, 1)
QH_WV_PROPERTY(TCoreWebView2Settings, bool, AreHostObjectsAllowed, 1)
QH_WV_PROPERTY(TCoreWebView2Settings, wvstring, UserAgent, 2)
QH_WV_PROPERTY(TCoreWebView2Settings, bool, AreBrowserAcceleratorKeysEnabled, 3)
QH_WV_PROPERTY(TCoreWebView2Settings, bool, IsPasswordAutosaveEnabled, 4)
QH_WV_PROPERTY(TCoreWebView2Settings, bool, IsGeneralAutofillEnabled, 4)
QH_WV_PROPERTY(TCoreWebView2Settings, bool, IsPinchZoomEnabled, 5)
QH_WV_PROPERTY(TCoreWebView2Settings, bool, IsSwipeNavigationEnabled, 6)
QH_WV_PROPERTY(TCoreWebView2Settings, TWVPDFToolbarItems, HiddenPdfToolbarItems, 7)
QH_WV_PROPERTY(TCoreWebView2Settings, bool, IsReputationCheckingRequired, 8)
QH_WV_PROPERTY(TCoreWebView2Settings, bool, IsNonClientRegionSupportEnabled, 9)

}  // namespace qh
