/*
 * Declares the profile wrapper over eight interface versions, with its one Deleted event kept in
 * an event table. Preferences are read and written through the engine on demand. The clearing,
 * permission and extension operations take completion handlers and report through them.
 * SetBaseIntf lets the same wrapper follow a new profile object, dropping its event subscription
 * first.
 */
#pragma once
#include "browser/events.h"
#include "browser/handlers.h"
#include "browser/wrappers/wrapper.h"

namespace qh {

using TCoreWebView2ProfileVersions =
    TWVWrapper<ICoreWebView2Profile, ICoreWebView2Profile2, ICoreWebView2Profile3, ICoreWebView2Profile4,
               ICoreWebView2Profile5, ICoreWebView2Profile6, ICoreWebView2Profile7, ICoreWebView2Profile8>;

// The browser's profile: its identity and preferences, its cookies, the
// clearing of browsing data, permissions, extensions and its deletion.
class TCoreWebView2Profile : public TCoreWebView2ProfileVersions {
public:
  explicit TCoreWebView2Profile(ICoreWebView2Profile* aBaseIntf);
  ~TCoreWebView2Profile();

  // Replacing the profile object first removes the subscription made on the
  // old one, then obtains the new one's versions.
  void SetBaseIntf(ICoreWebView2Profile* aValue);

  wvstring ProfileName() const;
  bool IsInPrivateModeEnabled() const;
  wvstring ProfilePath() const;
  wvstring DefaultDownloadFolderPath() const;
  void SetDefaultDownloadFolderPath(const wvstring& aValue);
  TWVPreferredColorScheme PreferredColorScheme() const;
  void SetPreferredColorScheme(TWVPreferredColorScheme aValue);
  TWVTrackingPreventionLevel PreferredTrackingPreventionLevel() const;
  void SetPreferredTrackingPreventionLevel(TWVTrackingPreventionLevel aValue);
  ComPtr<ICoreWebView2CookieManager> CookieManager() const;
  bool IsPasswordAutosaveEnabled() const;
  void SetIsPasswordAutosaveEnabled(bool aValue);
  bool IsGeneralAutofillEnabled() const;
  void SetIsGeneralAutofillEnabled(bool aValue);

  // Subscribes the Deleted event for aBrowserComponent; false when the wrapper has no interface
  // yet.
  bool AddAllBrowserEvents(IWVBrowserEvents* aBrowserComponent);
  bool ClearBrowsingData(TWVBrowsingDataKinds dataKinds, ICoreWebView2ClearBrowsingDataCompletedHandler* handler);
  // The two local date-times reach the engine as seconds since 1970 UTC.
  bool ClearBrowsingDataInTimeRange(TWVBrowsingDataKinds dataKinds, TDateTime startTime, TDateTime endTime,
                                    ICoreWebView2ClearBrowsingDataCompletedHandler* handler);
  bool ClearBrowsingDataAll(ICoreWebView2ClearBrowsingDataCompletedHandler* handler);
  bool SetPermissionState(TWVPermissionKind PermissionKind, const wvstring& origin, TWVPermissionState State,
                          ICoreWebView2SetPermissionStateCompletedHandler* completedHandler);
  bool GetNonDefaultPermissionSettings(ICoreWebView2GetNonDefaultPermissionSettingsCompletedHandler* completedHandler);
  bool AddBrowserExtension(const wvstring& extensionFolderPath,
                           ICoreWebView2ProfileAddBrowserExtensionCompletedHandler* completedHandler);
  bool GetBrowserExtensions(ICoreWebView2ProfileGetBrowserExtensionsCompletedHandler* completedHandler);
  // Deletes the profile in the engine.
  bool Delete();

private:
  using TEvents =
      TWVEventTable<QH_WV_EVENT(TCoreWebView2ProfileVersions, 8, TCoreWebView2ProfileDeletedEventHandler, Deleted)>;

  TEvents FEvents;
};

}  // namespace qh
