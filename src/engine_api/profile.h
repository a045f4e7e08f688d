/*
 * Declares the engine's profile interfaces version by version, along with the cookie,
 * permission-setting and browser-extension objects those versions hand out. Each
 * ICoreWebView2ProfileN derives from the one before it, so its vtable is the earlier layout
 * followed by the new slots. A host reaches a newer version by calling QueryInterface with that
 * version's IID, and an engine that lacks the version refuses the query. Every interface takes its
 * IID from the engine's iids table through QH_ENGINE_INTERFACE, so each name here needs a matching
 * entry there. Collections are read by count and index, and several operations take a handler
 * object in place of an out value.
 */
#pragma once
// The browser's profile with its cookies, permissions and extensions.
#include "engine_api/forward.h"

// The order of the declarations below is the binary contract with the engine, because calls are
// dispatched by vtable position. Inserting, dropping or reordering a method, or changing its
// parameter types, sends every later call to the wrong slot. A property's getter and setter are
// two separate slots, get_ first and then put_.
QH_ENGINE_INTERFACE(ICoreWebView2Profile, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_ProfileName(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsInPrivateModeEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ProfilePath(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DefaultDownloadFolderPath(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DefaultDownloadFolderPath(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME value) = 0;
};

// Appends the browsing-data methods after the seven slots of ICoreWebView2Profile. All three take
// the same handler type, so one handler object can be passed to any of them.
QH_ENGINE_INTERFACE(ICoreWebView2Profile2, ICoreWebView2Profile) {
  virtual HRESULT STDMETHODCALLTYPE ClearBrowsingData(COREWEBVIEW2_BROWSING_DATA_KINDS dataKinds, ICoreWebView2ClearBrowsingDataCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearBrowsingDataInTimeRange(COREWEBVIEW2_BROWSING_DATA_KINDS dataKinds, double startTime, double endTime, ICoreWebView2ClearBrowsingDataCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearBrowsingDataAll(ICoreWebView2ClearBrowsingDataCompletedHandler* handler) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Profile3, ICoreWebView2Profile2) {
  virtual HRESULT STDMETHODCALLTYPE get_PreferredTrackingPreventionLevel(COREWEBVIEW2_TRACKING_PREVENTION_LEVEL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PreferredTrackingPreventionLevel(COREWEBVIEW2_TRACKING_PREVENTION_LEVEL value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Profile4, ICoreWebView2Profile3) {
  virtual HRESULT STDMETHODCALLTYPE SetPermissionState(COREWEBVIEW2_PERMISSION_KIND permissionKind, LPCWSTR origin, COREWEBVIEW2_PERMISSION_STATE state, ICoreWebView2SetPermissionStateCompletedHandler* completedHandler) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNonDefaultPermissionSettings(ICoreWebView2GetNonDefaultPermissionSettingsCompletedHandler* completedHandler) = 0;
};

// The same cookie-manager interface is also returned by ICoreWebView2_2::get_CookieManager, so
// cookie code can be written against ICoreWebView2CookieManager whichever object it came from.
QH_ENGINE_INTERFACE(ICoreWebView2Profile5, ICoreWebView2Profile4) {
  virtual HRESULT STDMETHODCALLTYPE get_CookieManager(ICoreWebView2CookieManager** cookieManager) = 0;
};

// ICoreWebView2Settings4 declares the same four property names, but those are separate methods on
// a separate interface. A call through one interface never reaches the other's slots.
QH_ENGINE_INTERFACE(ICoreWebView2Profile6, ICoreWebView2Profile5) {
  virtual HRESULT STDMETHODCALLTYPE get_IsPasswordAutosaveEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsPasswordAutosaveEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsGeneralAutofillEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Profile7, ICoreWebView2Profile6) {
  virtual HRESULT STDMETHODCALLTYPE AddBrowserExtension(LPCWSTR extensionFolderPath, ICoreWebView2ProfileAddBrowserExtensionCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetBrowserExtensions(ICoreWebView2ProfileGetBrowserExtensionsCompletedHandler* handler) = 0;
};

// QH_ENGINE_EVENT expands in place to add_Deleted followed by remove_Deleted, which are two
// consecutive slots after Delete. The token that add_Deleted writes is the value remove_Deleted
// takes back.
QH_ENGINE_INTERFACE(ICoreWebView2Profile8, ICoreWebView2Profile7) {
  virtual HRESULT STDMETHODCALLTYPE Delete() = 0;
  QH_ENGINE_EVENT(Deleted, ICoreWebView2ProfileDeletedEventHandler)
};

QH_ENGINE_INTERFACE(ICoreWebView2Cookie, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Value(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Value(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Domain(LPWSTR* domain) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Path(LPWSTR* path) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Expires(double* expires) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Expires(double expires) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsHttpOnly(BOOL* isHttpOnly) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsHttpOnly(BOOL isHttpOnly) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SameSite(COREWEBVIEW2_COOKIE_SAME_SITE_KIND* sameSite) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SameSite(COREWEBVIEW2_COOKIE_SAME_SITE_KIND sameSite) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsSecure(BOOL* isSecure) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsSecure(BOOL isSecure) = 0;
  // get_IsSession has no put_ counterpart, unlike the other flags on this interface, so that
  // property can only be read here.
  virtual HRESULT STDMETHODCALLTYPE get_IsSession(BOOL* isSession) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2CookieList, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Count(UINT* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT index, ICoreWebView2Cookie** cookie) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2CookieManager, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE CreateCookie(LPCWSTR name, LPCWSTR value, LPCWSTR domain, LPCWSTR path, ICoreWebView2Cookie** cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE CopyCookie(ICoreWebView2Cookie* cookieParam, ICoreWebView2Cookie** cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCookies(LPCWSTR uri, ICoreWebView2GetCookiesCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddOrUpdateCookie(ICoreWebView2Cookie* cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteCookie(ICoreWebView2Cookie* cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteCookies(LPCWSTR name, LPCWSTR uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteCookiesWithDomainAndPath(LPCWSTR name, LPCWSTR domain, LPCWSTR path) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteAllCookies() = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2PermissionSetting, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PermissionOrigin(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PermissionState(COREWEBVIEW2_PERMISSION_STATE* value) = 0;
};

// Here GetValueAtIndex comes before get_Count, which is the reverse of the cookie and extension
// lists. This order is part of the slot layout and must be kept even though it differs from its
// neighbours.
QH_ENGINE_INTERFACE(ICoreWebView2PermissionSettingCollectionView, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, ICoreWebView2PermissionSetting** permissionSetting) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2BrowserExtension, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Id(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* value) = 0;
  // Remove and Enable each take a handler object rather than writing an out value. get_IsEnabled
  // is this interface's only way to read the enabled state back.
  virtual HRESULT STDMETHODCALLTYPE Remove(ICoreWebView2BrowserExtensionRemoveCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Enable(BOOL isEnabled, ICoreWebView2BrowserExtensionEnableCompletedHandler* handler) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2BrowserExtensionList, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Count(UINT* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT index, ICoreWebView2BrowserExtension** extension) = 0;
};
