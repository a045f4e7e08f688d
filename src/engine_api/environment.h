/*
 * Declares, as abstract classes of pure virtual STDMETHODCALLTYPE methods, the engine's
 * environment, environment-options, custom-scheme, controller, composition-controller, pointer and
 * process-info interfaces. By their comments, the options and scheme registrations are implemented
 * by the host and passed in, while the environment hands out controllers, options objects and
 * collections through its methods. Environment, controller, controller-options and
 * composition-controller versions each derive from the previous one, while the environment options
 * versions all derive from IUnknown separately. Values come back through out-parameters beside an
 * HRESULT; events are add_/remove_ pairs joined by a token, and some work answers through a
 * handler object.
 */
#pragma once
// The environment (one per process, shared by every browser), its creation
// options, custom schemes, and the controllers that place a browser in a window.
#include "engine_api/forward.h"

// The first environment table: its five methods take the slots after IUnknown's three, and each
// later EnvironmentN appends after them. Calls go through those slots, so inserting, removing or
// moving a method here would make every later call reach the wrong function.
QH_ENGINE_INTERFACE(ICoreWebView2Environment, IUnknown) {
  // No controller is written back here; the result arrives only through the handler passed in.
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
  // Builds a response from a content stream, a status code, a reason phrase and a header block;
  // the response object comes back through the last parameter.
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase, LPCWSTR headers, ICoreWebView2WebResourceResponse** response) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* versionInfo) = 0;
  // The token written here is the only handle for ending this subscription through
  // remove_NewBrowserVersionAvailable, so the caller keeps it for as long as the handler is
  // registered.
  virtual HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken token) = 0;
};

// A pointer to this version reaches the five methods above too; CreateWebResourceRequest, built
// from a URI, method, body stream and headers, is its only new slot.
QH_ENGINE_INTERFACE(ICoreWebView2Environment2, ICoreWebView2Environment) {
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceRequest(LPCWSTR uri, LPCWSTR method, IStream* postData, LPCWSTR headers, ICoreWebView2WebResourceRequest** request) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Environment3, ICoreWebView2Environment2) {
  // The visual-tree counterpart of CreateCoreWebView2Controller, answering through its own
  // completed-handler type.
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2CompositionController(HWND parentWindow, ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler* handler) = 0;
  // Makes the PointerInfo object that SendPointerInput on the composition controller takes.
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2PointerInfo(ICoreWebView2PointerInfo** pointerInfo) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Environment4, ICoreWebView2Environment3) {
  virtual HRESULT STDMETHODCALLTYPE GetAutomationProviderForWindow(HWND hwnd, IUnknown** provider) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Environment5, ICoreWebView2Environment4) {
  // Like every add_ in this file, it writes a token that the matching remove_ takes back by value.
  virtual HRESULT STDMETHODCALLTYPE add_BrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventRegistrationToken token) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Environment6, ICoreWebView2Environment5) {
  virtual HRESULT STDMETHODCALLTYPE CreatePrintSettings(ICoreWebView2PrintSettings** printSettings) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Environment7, ICoreWebView2Environment6) {
  // May report a folder the engine chose itself, since environment creation accepts an empty or
  // null user data folder.
  virtual HRESULT STDMETHODCALLTYPE get_UserDataFolder(LPWSTR* value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Environment8, ICoreWebView2Environment7) {
  // ProcessInfosChanged signals a change; GetProcessInfos below then reads the current set as a
  // collection.
  virtual HRESULT STDMETHODCALLTYPE add_ProcessInfosChanged(ICoreWebView2ProcessInfosChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ProcessInfosChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProcessInfos(ICoreWebView2ProcessInfoCollection** value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Environment9, ICoreWebView2Environment8) {
  // A menu item is built from a label, an optional icon stream and a kind.
  virtual HRESULT STDMETHODCALLTYPE CreateContextMenuItem(LPCWSTR label, IStream* iconStream, COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind, ICoreWebView2ContextMenuItem** item) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Environment10, ICoreWebView2Environment9) {
  // Makes the options object that the two WithOptions creators below take beside the parent
  // window.
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions** options) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerWithOptions(HWND parentWindow, ICoreWebView2ControllerOptions* options, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2CompositionControllerWithOptions(HWND parentWindow, ICoreWebView2ControllerOptions* options, ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler* handler) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Environment11, ICoreWebView2Environment10) {
  virtual HRESULT STDMETHODCALLTYPE get_FailureReportFolderPath(LPWSTR* value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Environment12, ICoreWebView2Environment11) {
  virtual HRESULT STDMETHODCALLTYPE CreateSharedBuffer(UINT64 size, ICoreWebView2SharedBuffer** sharedBuffer) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Environment13, ICoreWebView2Environment12) {
  // Unlike GetProcessInfos, the extended infos come back only through a completed handler.
  virtual HRESULT STDMETHODCALLTYPE GetProcessExtendedInfos(ICoreWebView2GetProcessExtendedInfosCompletedHandler* handler) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Environment14, ICoreWebView2Environment13) {
  // File and directory handles are made the same way, from a host path and a permission.
  virtual HRESULT STDMETHODCALLTYPE CreateWebFileSystemFileHandle(LPCWSTR path, COREWEBVIEW2_FILE_SYSTEM_HANDLE_PERMISSION permission, ICoreWebView2FileSystemHandle** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateWebFileSystemDirectoryHandle(LPCWSTR path, COREWEBVIEW2_FILE_SYSTEM_HANDLE_PERMISSION permission, ICoreWebView2FileSystemHandle** value) = 0;
  // Takes a count and an array of that many IUnknown pointers.
  virtual HRESULT STDMETHODCALLTYPE CreateObjectCollection(UINT32 length, IUnknown** items, ICoreWebView2ObjectCollection** objectCollection) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Environment15, ICoreWebView2Environment14) {
  // The newest environment version declared; CreateFindOptions is reachable only after
  // QueryInterface for this interface succeeds, which an object lacking it refuses.
  virtual HRESULT STDMETHODCALLTYPE CreateFindOptions(ICoreWebView2FindOptions** value) = 0;
};

// The options the host hands to environment creation; implemented by the host.
QH_ENGINE_INTERFACE(ICoreWebView2EnvironmentOptions, IUnknown) {
  // Each setting is a get_/put_ pair: strings are read out as LPWSTR and written in as LPCWSTR.
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

// Derives from IUnknown, not from the first options interface, so the host's object must answer
// QueryInterface for this and for each later options version separately, and a pointer to one
// version reaches none of another's methods.
QH_ENGINE_INTERFACE(ICoreWebView2EnvironmentOptions2, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_ExclusiveUserDataFolderAccess(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ExclusiveUserDataFolderAccess(BOOL value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2EnvironmentOptions3, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_IsCustomCrashReportingEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsCustomCrashReportingEnabled(BOOL value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2EnvironmentOptions4, IUnknown) {
  // Registrations travel as a count and an array of that many pointers; the setter is how the host
  // hands in the scheme registrations declared below.
  virtual HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(UINT32* count, ICoreWebView2CustomSchemeRegistration*** schemeRegistrations) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(UINT32 count, ICoreWebView2CustomSchemeRegistration** schemeRegistrations) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2EnvironmentOptions5, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_EnableTrackingPrevention(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_EnableTrackingPrevention(BOOL value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2EnvironmentOptions6, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_AreBrowserExtensionsEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreBrowserExtensionsEnabled(BOOL value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2EnvironmentOptions7, IUnknown) {
  // Channel search kind and release channels are set as a pair of enum-typed settings.
  virtual HRESULT STDMETHODCALLTYPE get_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2EnvironmentOptions8, IUnknown) {
  // Like Options2 to Options7, this stands alone on IUnknown and is found only by its own
  // QueryInterface.
  virtual HRESULT STDMETHODCALLTYPE get_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE value) = 0;
};

// One custom URI scheme; implemented by the host.
QH_ENGINE_INTERFACE(ICoreWebView2CustomSchemeRegistration, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* schemeName) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* treatAsSecure) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL value) = 0;
  // Allowed origins travel as a count and a string array, in the same count-and-array form as the
  // scheme list on Options4.
  virtual HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* allowedOriginsCount, LPWSTR** allowedOrigins) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32 allowedOriginsCount, LPCWSTR* allowedOrigins) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* hasAuthorityComponent) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL hasAuthorityComponent) = 0;
};

// Holds one browser's placement in a parent window: visibility, bounds, zoom, focus and
// accelerator keys, with get_CoreWebView2 at the table's end giving the browser itself.
QH_ENGINE_INTERFACE(ICoreWebView2Controller, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* isVisible) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;
  // Takes the RECT by value; SetBoundsAndZoomFactor below sets it and the zoom factor in a single
  // call.
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoomFactor) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoomFactor) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) = 0;
  // MoveFocus pushes focus into the browser with a reason, while MoveFocusRequested is the event
  // raised in the other direction.
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parentWindow) = 0;
  // The parent window can be read and replaced after creation; NotifyParentWindowPositionChanged
  // is a separate call.
  virtual HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parentWindow) = 0;
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Controller2, ICoreWebView2Controller) {
  // A separate slot from the DefaultBackgroundColor on ControllerOptions3, though the name and the
  // COREWEBVIEW2_COLOR type are the same.
  virtual HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* backgroundColor) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR backgroundColor) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Controller3, ICoreWebView2Controller2) {
  // Scale, whether monitor scale changes are followed, the scale-change event and the bounds mode
  // form one group appended after Controller2's slots.
  virtual HRESULT STDMETHODCALLTYPE get_RasterizationScale(double* scale) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_RasterizationScale(double scale) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDetectMonitorScaleChanges(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_RasterizationScaleChanged(ICoreWebView2RasterizationScaleChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_RasterizationScaleChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BoundsMode(COREWEBVIEW2_BOUNDS_MODE* boundsMode) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE boundsMode) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Controller4, ICoreWebView2Controller3) {
  virtual HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL value) = 0;
};

// Made by Environment10; unlike the environment options, its versions chain, so a pointer to
// Options4 reaches every setting of the first three.
QH_ENGINE_INTERFACE(ICoreWebView2ControllerOptions, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_ProfileName(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ProfileName(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsInPrivateModeEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsInPrivateModeEnabled(BOOL value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2ControllerOptions2, ICoreWebView2ControllerOptions) {
  // The script locale is a string setting, read as LPWSTR and written as LPCWSTR like the profile
  // name.
  virtual HRESULT STDMETHODCALLTYPE get_ScriptLocale(LPWSTR* locale) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ScriptLocale(LPCWSTR locale) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2ControllerOptions3, ICoreWebView2ControllerOptions2) {
  virtual HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2ControllerOptions4, ICoreWebView2ControllerOptions3) {
  // The fourth version adds only this one BOOL setting.
  virtual HRESULT STDMETHODCALLTYPE get_AllowHostInputProcessing(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowHostInputProcessing(BOOL value) = 0;
};

// A browser drawn into a visual tree instead of a window.
QH_ENGINE_INTERFACE(ICoreWebView2CompositionController, IUnknown) {
  // The visual target is taken and returned as a bare IUnknown, so this table names no composition
  // type of its own.
  virtual HRESULT STDMETHODCALLTYPE get_RootVisualTarget(IUnknown** target) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_RootVisualTarget(IUnknown* target) = 0;
  // Input reaches the browser through these calls: mouse input as a kind, held keys, a data word
  // and a point, pointer input as a kind and a PointerInfo made by Environment3.
  virtual HRESULT STDMETHODCALLTYPE SendMouseInput(COREWEBVIEW2_MOUSE_EVENT_KIND eventKind, COREWEBVIEW2_MOUSE_EVENT_VIRTUAL_KEYS virtualKeys, UINT32 mouseData, POINT point) = 0;
  virtual HRESULT STDMETHODCALLTYPE SendPointerInput(COREWEBVIEW2_POINTER_EVENT_KIND eventKind, ICoreWebView2PointerInfo* pointerInfo) = 0;
  // The cursor can be read as a handle or as a system cursor id; CursorChanged signals when to
  // read it again.
  virtual HRESULT STDMETHODCALLTYPE get_Cursor(HCURSOR* cursor) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SystemCursorId(UINT32* systemCursorId) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_CursorChanged(ICoreWebView2CursorChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_CursorChanged(EventRegistrationToken token) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2CompositionController2, ICoreWebView2CompositionController) {
  virtual HRESULT STDMETHODCALLTYPE get_AutomationProvider(IUnknown** provider) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2CompositionController3, ICoreWebView2CompositionController2) {
  // Each drag call takes the key state and point and writes the effect through a DWORD pointer;
  // DragEnter and Drop also take the data object being dragged.
  virtual HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* dataObject, DWORD keyState, POINT point, DWORD* effect) = 0;
  virtual HRESULT STDMETHODCALLTYPE DragLeave() = 0;
  virtual HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINT point, DWORD* effect) = 0;
  virtual HRESULT STDMETHODCALLTYPE Drop(IDataObject* dataObject, DWORD keyState, POINT point, DWORD* effect) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2CompositionController4, ICoreWebView2CompositionController3) {
  // The kind at a point is answered directly, while QueryNonClientRegion returns the rectangles of
  // a kind as the collection view below.
  virtual HRESULT STDMETHODCALLTYPE GetNonClientRegionAtPoint(POINT point, COREWEBVIEW2_NON_CLIENT_REGION_KIND* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryNonClientRegion(COREWEBVIEW2_NON_CLIENT_REGION_KIND kind, ICoreWebView2RegionRectCollectionView** rects) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NonClientRegionChanged(ICoreWebView2NonClientRegionChangedEventHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NonClientRegionChanged(EventRegistrationToken token) = 0;
};

// Read with get_Count, then GetValueAtIndex for each index, one RECT at a time.
QH_ENGINE_INTERFACE(ICoreWebView2RegionRectCollectionView, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, RECT* value) = 0;
};

// Each field is a get_/put_ pair with the getter first; a field cannot be inserted between
// existing pairs without shifting every later slot.
QH_ENGINE_INTERFACE(ICoreWebView2PointerInfo, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_PointerKind(DWORD* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PointerKind(DWORD value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PointerId(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PointerId(UINT32 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FrameId(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_FrameId(UINT32 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PointerFlags(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PointerFlags(UINT32 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PointerDeviceRect(RECT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PointerDeviceRect(RECT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DisplayRect(RECT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DisplayRect(RECT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PixelLocation(POINT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PixelLocation(POINT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HimetricLocation(POINT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_HimetricLocation(POINT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PixelLocationRaw(POINT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PixelLocationRaw(POINT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HimetricLocationRaw(POINT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_HimetricLocationRaw(POINT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Time(DWORD* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Time(DWORD value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HistoryCount(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_HistoryCount(UINT32 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_InputData(INT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_InputData(INT32 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_KeyStates(DWORD* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_KeyStates(DWORD value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PerformanceCount(UINT64* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PerformanceCount(UINT64 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ButtonChangeKind(INT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ButtonChangeKind(INT32 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PenFlags(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PenFlags(UINT32 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PenMask(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PenMask(UINT32 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PenPressure(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PenPressure(UINT32 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PenRotation(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PenRotation(UINT32 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PenTiltX(INT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PenTiltX(INT32 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PenTiltY(INT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PenTiltY(INT32 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TouchFlags(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TouchFlags(UINT32 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TouchMask(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TouchMask(UINT32 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TouchContact(RECT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TouchContact(RECT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TouchContactRaw(RECT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TouchContactRaw(RECT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TouchOrientation(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TouchOrientation(UINT32 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TouchPressure(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TouchPressure(UINT32 value) = 0;
};

// One process: its id and its kind.
QH_ENGINE_INTERFACE(ICoreWebView2ProcessInfo, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_ProcessId(INT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_PROCESS_KIND* kind) = 0;
};

// The collection GetProcessInfos on Environment8 returns, read with get_Count and GetValueAtIndex.
QH_ENGINE_INTERFACE(ICoreWebView2ProcessInfoCollection, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Count(UINT32* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, ICoreWebView2ProcessInfo** processInfo) = 0;
};

// One process together with its associated frames.
QH_ENGINE_INTERFACE(ICoreWebView2ProcessExtendedInfo, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_ProcessInfo(ICoreWebView2ProcessInfo** processInfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AssociatedFrameInfos(ICoreWebView2FrameInfoCollection** frames) = 0;
};

// The collection delivered to GetProcessExtendedInfos' completed handler on Environment13.
QH_ENGINE_INTERFACE(ICoreWebView2ProcessExtendedInfoCollection, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Count(UINT32* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, ICoreWebView2ProcessExtendedInfo** processInfo) = 0;
};
