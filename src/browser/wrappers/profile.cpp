/*
 * Reads and writes the profile's identity and preferences through up to eight interface versions.
 * It also starts the profile's operations that finish later: clearing browsing data, setting or
 * listing permissions, and adding or listing extensions. The Deleted event goes through FEvents,
 * which is emptied both when the wrapper goes and before a new profile object replaces the old
 * one. Each asynchronous operation is started only when a completion handler is given.
 */
#include "browser/wrappers/profile.h"

#include "browser/date_time.h"

namespace qh {

TCoreWebView2Profile::TCoreWebView2Profile(ICoreWebView2Profile* aBaseIntf)
    : TCoreWebView2ProfileVersions(aBaseIntf) {}

// Ends the Deleted subscription before the wrapper and its interfaces go away.
TCoreWebView2Profile::~TCoreWebView2Profile() { FEvents.RemoveAll(*this); }

void TCoreWebView2Profile::SetBaseIntf(ICoreWebView2Profile* aValue) {
  // Must come first, while the wrapper still holds the old object on which the subscription was
  // made.
  FEvents.RemoveAll(*this);
  AssignVersions<1>(aValue);
}

// The number after the name is the interface version serving the member, from 1 for the name and
// path up to 6 for the autofill switches.
QH_WV_READ(TCoreWebView2Profile, wvstring, ProfileName, 1)
QH_WV_READ(TCoreWebView2Profile, bool, IsInPrivateModeEnabled, 1)
QH_WV_READ(TCoreWebView2Profile, wvstring, ProfilePath, 1)
QH_WV_PROPERTY(TCoreWebView2Profile, wvstring, DefaultDownloadFolderPath, 1)
QH_WV_PROPERTY(TCoreWebView2Profile, TWVPreferredColorScheme, PreferredColorScheme, 1)
// 2 is the engine's balanced level, its own default.
QH_WV_PROPERTY(TCoreWebView2Profile, TWVTrackingPreventionLevel, PreferredTrackingPreventionLevel, 3, 2)
QH_WV_READ(TCoreWebView2Profile, ComPtr<ICoreWebView2CookieManager>, CookieManager, 5)
QH_WV_PROPERTY(TCoreWebView2Profile, bool, IsPasswordAutosaveEnabled, 6)
QH_WV_PROPERTY(TCoreWebView2Profile, bool, IsGeneralAutofillEnabled, 6)

bool TCoreWebView2Profile::AddAllBrowserEvents(IWVBrowserEvents* aBrowserComponent) {
  // An uninitialized wrapper makes no subscription attempt and returns false.
  return Initialized() && FEvents.AddAll(*this, aBrowserComponent);
}

// The clearing, permission and extension operations report only to the
// caller's handler; without one there is nobody to tell, so nothing starts.
bool TCoreWebView2Profile::ClearBrowsingData(TWVBrowsingDataKinds dataKinds,
                                             ICoreWebView2ClearBrowsingDataCompletedHandler* handler) {
  // With a null handler, && stops before EngineCall, so the result is false and nothing is
  // cleared.
  return handler && EngineCall(Intf<2>(), &ICoreWebView2Profile2::ClearBrowsingData, dataKinds, handler);
}

bool TCoreWebView2Profile::ClearBrowsingDataInTimeRange(TWVBrowsingDataKinds dataKinds, TDateTime startTime,
                                                        TDateTime endTime,
                                                        ICoreWebView2ClearBrowsingDataCompletedHandler* handler) {
  // Checked before the conversions so that nothing is computed for a call that will not start.
  if (!handler) return false;
  // The engine takes the range as doubles, so each converted time is cast to double.
  auto start = static_cast<double>(LocalDateTimeToUnixSeconds(startTime));
  auto end = static_cast<double>(LocalDateTimeToUnixSeconds(endTime));
  return EngineCall(Intf<2>(), &ICoreWebView2Profile2::ClearBrowsingDataInTimeRange, dataKinds, start, end, handler);
}

bool TCoreWebView2Profile::ClearBrowsingDataAll(ICoreWebView2ClearBrowsingDataCompletedHandler* handler) {
  return handler && EngineCall(Intf<2>(), &ICoreWebView2Profile2::ClearBrowsingDataAll, handler);
}

bool TCoreWebView2Profile::SetPermissionState(TWVPermissionKind PermissionKind, const wvstring& origin,
                                              TWVPermissionState State,
                                              ICoreWebView2SetPermissionStateCompletedHandler* completedHandler) {
  // Needs the fourth interface version; origin and the state go to the engine unchanged.
  return completedHandler && EngineCall(Intf<4>(), &ICoreWebView2Profile4::SetPermissionState, PermissionKind,
                                        origin, State, completedHandler);
}

bool TCoreWebView2Profile::GetNonDefaultPermissionSettings(
    ICoreWebView2GetNonDefaultPermissionSettingsCompletedHandler* completedHandler) {
  return completedHandler &&
         EngineCall(Intf<4>(), &ICoreWebView2Profile4::GetNonDefaultPermissionSettings, completedHandler);
}

bool TCoreWebView2Profile::AddBrowserExtension(
    const wvstring& extensionFolderPath, ICoreWebView2ProfileAddBrowserExtensionCompletedHandler* completedHandler) {
  // Needs the seventh interface version, as GetBrowserExtensions below does.
  return completedHandler &&
         EngineCall(Intf<7>(), &ICoreWebView2Profile7::AddBrowserExtension, extensionFolderPath, completedHandler);
}

bool TCoreWebView2Profile::GetBrowserExtensions(
    ICoreWebView2ProfileGetBrowserExtensionsCompletedHandler* completedHandler) {
  return completedHandler && EngineCall(Intf<7>(), &ICoreWebView2Profile7::GetBrowserExtensions, completedHandler);
}

// Needs the eighth interface version. Deletion is reported through the Deleted event in FEvents,
// not through the return value.
bool TCoreWebView2Profile::Delete() { return EngineCall(Intf<8>(), &ICoreWebView2Profile8::Delete); }

}  // namespace qh
