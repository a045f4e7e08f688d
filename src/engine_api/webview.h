/*
 * Declares the engine's web view interface in every version the host uses, from ICoreWebView2
 * through ICoreWebView2_28, together with the settings chain, frames, script results, find in
 * page, printing and notifications. Each numbered version derives from the one before, so a
 * pointer to a newer version reaches every slot of the older ones. Code obtains a newer version
 * from an older pointer with QueryInterface and IidOf of that version, and an engine without it
 * refuses. QH_ENGINE_EVENT places an add_ slot and a remove_ slot at the point where it appears.
 * Because the engine dispatches by slot, order and signatures must match the engine exactly.
 */
#pragma once
// The web view (the page and its navigation, scripts, messages and resources),
// with every version the host uses, its settings and the DevTools receiver.
#include "engine_api/forward.h"

// Plain methods and events share one ordered list. Each QH_ENGINE_EVENT line counts as two slots,
// so moving an event line shifts every method after it, just as moving a method would.
QH_ENGINE_INTERFACE(ICoreWebView2, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR htmlContent) = 0;
  // This starts a run of ten events. FrameNavigationStarting and FrameNavigationCompleted in this
  // run reuse the handler types of NavigationStarting and NavigationCompleted. One handler object
  // can therefore be registered for both top-level and frame navigations and receives the same
  // argument types from each.
  QH_ENGINE_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler)
  QH_ENGINE_EVENT(ContentLoading, ICoreWebView2ContentLoadingEventHandler)
  QH_ENGINE_EVENT(SourceChanged, ICoreWebView2SourceChangedEventHandler)
  QH_ENGINE_EVENT(HistoryChanged, ICoreWebView2HistoryChangedEventHandler)
  QH_ENGINE_EVENT(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
  QH_ENGINE_EVENT(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler)
  QH_ENGINE_EVENT(FrameNavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
  QH_ENGINE_EVENT(ScriptDialogOpening, ICoreWebView2ScriptDialogOpeningEventHandler)
  QH_ENGINE_EVENT(PermissionRequested, ICoreWebView2PermissionRequestedEventHandler)
  QH_ENGINE_EVENT(ProcessFailed, ICoreWebView2ProcessFailedEventHandler)
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;
  // Removal takes an id string rather than the script text. A caller that wants to remove a script
  // later must keep whatever id it obtained when adding it.
  virtual HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) = 0;
  // Takes a handler instead of an out value. ExecuteScriptWithResult on ICoreWebView2_21 is a
  // separate slot with its own handler type, and ICoreWebView2ExecuteScriptResult below carries a
  // success flag, JSON text and an exception.
  virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;
  // The image stream is an input parameter, not an out pointer. The caller creates it and keeps
  // its own reference, per the usual COM rule for input interface pointers.
  virtual HRESULT STDMETHODCALLTYPE CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT imageFormat, IStream* imageStream, ICoreWebView2CapturePreviewCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
  // Messages go out either as JSON text or as a plain string. ICoreWebView2Frame2 has the same
  // pair for a single frame, and ICoreWebView2_23 adds a JSON form that carries extra objects.
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR webMessageAsJson) = 0;
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR webMessageAsString) = 0;
  QH_ENGINE_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler)
  virtual HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR methodName, LPCWSTR parametersAsJson, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) = 0;
  // Reading CanGoBack and CanGoForward and calling GoBack and GoForward are four separate slots.
  // Nothing in these declarations ties a navigation call to a prior check.
  virtual HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* canGoBack) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* canGoForward) = 0;
  virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;
  virtual HRESULT STDMETHODCALLTYPE GoForward() = 0;
  // Hands out one receiver per protocol event name. That receiver's only members are the add_ and
  // remove_ slots for DevToolsProtocolEventReceived, so a subscription needs both this call and a
  // registration on the receiver.
  virtual HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR eventName, ICoreWebView2DevToolsProtocolEventReceiver** receiver) = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  QH_ENGINE_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler)
  QH_ENGINE_EVENT(DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler)
  virtual HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) = 0;
  // The object travels as a VARIANT pointer under a script-visible name, and
  // RemoveHostObjectFromScript takes that same name back. ICoreWebView2Frame has a per-frame form
  // that also takes an origin list.
  virtual HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() = 0;
  QH_ENGINE_EVENT(ContainsFullScreenElementChanged, ICoreWebView2ContainsFullScreenElementChangedEventHandler)
  virtual HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* containsFullScreenElement) = 0;
  // The event is paired with filter calls, and the remove call takes the same two arguments, uri
  // and resource context, as the add call. ICoreWebView2_22 adds forms that also take a
  // request-source kinds value.
  QH_ENGINE_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler)
  virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) = 0;
  QH_ENGINE_EVENT(WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler)
};

// Appends only after the complete ICoreWebView2 layout. A pointer to ICoreWebView2_2 can still
// call every ICoreWebView2 method, and the same holds down the whole chain.
QH_ENGINE_INTERFACE(ICoreWebView2_2, ICoreWebView2) {
  QH_ENGINE_EVENT(WebResourceResponseReceived, ICoreWebView2WebResourceResponseReceivedEventHandler)
  virtual HRESULT STDMETHODCALLTYPE NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) = 0;
  QH_ENGINE_EVENT(DOMContentLoaded, ICoreWebView2DOMContentLoadedEventHandler)
  virtual HRESULT STDMETHODCALLTYPE get_CookieManager(ICoreWebView2CookieManager** cookieManager) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Environment(ICoreWebView2Environment** environment) = 0;
};

// TrySuspend takes a handler while Resume does not. get_IsSuspended reads the current state.
QH_ENGINE_INTERFACE(ICoreWebView2_3, ICoreWebView2_2) {
  virtual HRESULT STDMETHODCALLTYPE TrySuspend(ICoreWebView2TrySuspendCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE Resume() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsSuspended(BOOL* isSuspended) = 0;
  // ClearVirtualHostNameToFolderMapping takes only the host name, so the host name is what
  // identifies a mapping. Setting a second mapping for the same name and clearing it use that name
  // alone.
  virtual HRESULT STDMETHODCALLTYPE SetVirtualHostNameToFolderMapping(LPCWSTR hostName, LPCWSTR folderPath, COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND accessKind) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearVirtualHostNameToFolderMapping(LPCWSTR hostName) = 0;
};

// ICoreWebView2_4 adds nothing but events, so its new layout is four slots: two add_ and remove_
// pairs.
QH_ENGINE_INTERFACE(ICoreWebView2_4, ICoreWebView2_3) {
  QH_ENGINE_EVENT(FrameCreated, ICoreWebView2FrameCreatedEventHandler)
  QH_ENGINE_EVENT(DownloadStarting, ICoreWebView2DownloadStartingEventHandler)
};

QH_ENGINE_INTERFACE(ICoreWebView2_5, ICoreWebView2_4) {
  QH_ENGINE_EVENT(ClientCertificateRequested, ICoreWebView2ClientCertificateRequestedEventHandler)
};

QH_ENGINE_INTERFACE(ICoreWebView2_6, ICoreWebView2_5) {
  virtual HRESULT STDMETHODCALLTYPE OpenTaskManagerWindow() = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2_7, ICoreWebView2_6) {
  virtual HRESULT STDMETHODCALLTYPE PrintToPdf(LPCWSTR resultFilePath, ICoreWebView2PrintSettings* printSettings, ICoreWebView2PrintToPdfCompletedHandler* handler) = 0;
};

// IsMuted can be read and written and has a change event. IsDocumentPlayingAudio has only a getter
// plus its own change event.
QH_ENGINE_INTERFACE(ICoreWebView2_8, ICoreWebView2_7) {
  QH_ENGINE_EVENT(IsMutedChanged, ICoreWebView2IsMutedChangedEventHandler)
  virtual HRESULT STDMETHODCALLTYPE get_IsMuted(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsMuted(BOOL value) = 0;
  QH_ENGINE_EVENT(IsDocumentPlayingAudioChanged, ICoreWebView2IsDocumentPlayingAudioChangedEventHandler)
  virtual HRESULT STDMETHODCALLTYPE get_IsDocumentPlayingAudio(BOOL* value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2_9, ICoreWebView2_8) {
  QH_ENGINE_EVENT(IsDefaultDownloadDialogOpenChanged, ICoreWebView2IsDefaultDownloadDialogOpenChangedEventHandler)
  virtual HRESULT STDMETHODCALLTYPE get_IsDefaultDownloadDialogOpen(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenDefaultDownloadDialog() = 0;
  virtual HRESULT STDMETHODCALLTYPE CloseDefaultDownloadDialog() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DefaultDownloadDialogCornerAlignment(COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DefaultDownloadDialogCornerAlignment(COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT value) = 0;
  // The getter writes a POINT through its pointer, while the setter takes the POINT by value.
  virtual HRESULT STDMETHODCALLTYPE get_DefaultDownloadDialogMargin(POINT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DefaultDownloadDialogMargin(POINT value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2_10, ICoreWebView2_9) {
  QH_ENGINE_EVENT(BasicAuthenticationRequested, ICoreWebView2BasicAuthenticationRequestedEventHandler)
};

QH_ENGINE_INTERFACE(ICoreWebView2_11, ICoreWebView2_10) {
  // Puts a session id in front of the same three parameters as CallDevToolsProtocolMethod and
  // shares its handler type.
  virtual HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethodForSession(LPCWSTR sessionId, LPCWSTR methodName, LPCWSTR parametersAsJson, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) = 0;
  QH_ENGINE_EVENT(ContextMenuRequested, ICoreWebView2ContextMenuRequestedEventHandler)
};

QH_ENGINE_INTERFACE(ICoreWebView2_12, ICoreWebView2_11) {
  QH_ENGINE_EVENT(StatusBarTextChanged, ICoreWebView2StatusBarTextChangedEventHandler)
  virtual HRESULT STDMETHODCALLTYPE get_StatusBarText(LPWSTR* value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2_13, ICoreWebView2_12) {
  // Returns the base ICoreWebView2Profile. Reaching Delete, the cookie manager or extensions on it
  // needs a QueryInterface for the matching ICoreWebView2ProfileN.
  virtual HRESULT STDMETHODCALLTYPE get_Profile(ICoreWebView2Profile** value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2_14, ICoreWebView2_13) {
  QH_ENGINE_EVENT(ServerCertificateErrorDetected, ICoreWebView2ServerCertificateErrorDetectedEventHandler)
  virtual HRESULT STDMETHODCALLTYPE ClearServerCertificateErrorActions(ICoreWebView2ClearServerCertificateErrorActionsCompletedHandler* handler) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2_15, ICoreWebView2_14) {
  QH_ENGINE_EVENT(FaviconChanged, ICoreWebView2FaviconChangedEventHandler)
  virtual HRESULT STDMETHODCALLTYPE get_FaviconUri(LPWSTR* value) = 0;
  // The favicon can be read two ways: get_FaviconUri returns the address at once, while GetFavicon
  // takes an image format and a handler.
  virtual HRESULT STDMETHODCALLTYPE GetFavicon(COREWEBVIEW2_FAVICON_IMAGE_FORMAT format, ICoreWebView2GetFaviconCompletedHandler* completedHandler) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2_16, ICoreWebView2_15) {
  // Print, PrintToPdfStream and PrintToPdf on ICoreWebView2_7 all take the same
  // ICoreWebView2PrintSettings pointer type. ShowPrintUI takes only a dialog kind.
  virtual HRESULT STDMETHODCALLTYPE Print(ICoreWebView2PrintSettings* printSettings, ICoreWebView2PrintCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND printDialogKind) = 0;
  virtual HRESULT STDMETHODCALLTYPE PrintToPdfStream(ICoreWebView2PrintSettings* printSettings, ICoreWebView2PrintToPdfStreamCompletedHandler* handler) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2_17, ICoreWebView2_16) {
  // The identical signature is declared again on ICoreWebView2Frame4 to post a buffer to a single
  // frame.
  virtual HRESULT STDMETHODCALLTYPE PostSharedBufferToScript(ICoreWebView2SharedBuffer* sharedBuffer, COREWEBVIEW2_SHARED_BUFFER_ACCESS access, LPCWSTR additionalDataAsJson) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2_18, ICoreWebView2_17) {
  QH_ENGINE_EVENT(LaunchingExternalUriScheme, ICoreWebView2LaunchingExternalUriSchemeEventHandler)
};

QH_ENGINE_INTERFACE(ICoreWebView2_19, ICoreWebView2_18) {
  virtual HRESULT STDMETHODCALLTYPE get_MemoryUsageTargetLevel(COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL* level) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MemoryUsageTargetLevel(COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL level) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2_20, ICoreWebView2_19) {
  // ICoreWebView2Frame5 also declares get_FrameId with a UINT32, so a view's id and a frame's id
  // share one type.
  virtual HRESULT STDMETHODCALLTYPE get_FrameId(UINT32* id) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2_21, ICoreWebView2_20) {
  virtual HRESULT STDMETHODCALLTYPE ExecuteScriptWithResult(LPCWSTR javaScript, ICoreWebView2ExecuteScriptWithResultCompletedHandler* handler) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2_22, ICoreWebView2_21) {
  // Mirrors the filter pair on ICoreWebView2, with one extra request-source kinds argument.
  // Removal again repeats every argument of the add call.
  virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS requestSourceKinds) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilterWithRequestSourceKinds(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS requestSourceKinds) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2_23, ICoreWebView2_22) {
  // Takes the read-only collection view, so an ICoreWebView2ObjectCollection can be passed here
  // directly through its base.
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJsonWithAdditionalObjects(LPCWSTR webMessageAsJson, ICoreWebView2ObjectCollectionView* additionalObjects) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2_24, ICoreWebView2_23) {
  QH_ENGINE_EVENT(NotificationReceived, ICoreWebView2NotificationReceivedEventHandler)
};

QH_ENGINE_INTERFACE(ICoreWebView2_25, ICoreWebView2_24) {
  QH_ENGINE_EVENT(SaveAsUIShowing, ICoreWebView2SaveAsUIShowingEventHandler)
  virtual HRESULT STDMETHODCALLTYPE ShowSaveAsUI(ICoreWebView2ShowSaveAsUICompletedHandler* handler) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2_26, ICoreWebView2_25) {
  QH_ENGINE_EVENT(SaveFileSecurityCheckStarting, ICoreWebView2SaveFileSecurityCheckStartingEventHandler)
};

QH_ENGINE_INTERFACE(ICoreWebView2_27, ICoreWebView2_26) {
  QH_ENGINE_EVENT(ScreenCaptureStarting, ICoreWebView2ScreenCaptureStartingEventHandler)
};

QH_ENGINE_INTERFACE(ICoreWebView2_28, ICoreWebView2_27) {
  // Returns the find object declared below.
  virtual HRESULT STDMETHODCALLTYPE get_Find(ICoreWebView2Find** value) = 0;
};

// Settings follow the same version chain as the view, so the newest settings interface reaches
// every earlier property.
QH_ENGINE_INTERFACE(ICoreWebView2Settings, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* isScriptEnabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL isScriptEnabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* isWebMessageEnabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL isWebMessageEnabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* isStatusBarEnabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL isStatusBarEnabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* areDevToolsEnabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL areDevToolsEnabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* allowed) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL allowed) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL enabled) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Settings2, ICoreWebView2Settings) {
  virtual HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* userAgent) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR userAgent) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Settings3, ICoreWebView2Settings2) {
  virtual HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Settings4, ICoreWebView2Settings3) {
  // These repeat the four property names of ICoreWebView2Profile6 as different slots on a
  // different interface.
  virtual HRESULT STDMETHODCALLTYPE get_IsPasswordAutosaveEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsPasswordAutosaveEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsGeneralAutofillEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Settings5, ICoreWebView2Settings4) {
  virtual HRESULT STDMETHODCALLTYPE get_IsPinchZoomEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL enabled) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Settings6, ICoreWebView2Settings5) {
  virtual HRESULT STDMETHODCALLTYPE get_IsSwipeNavigationEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsSwipeNavigationEnabled(BOOL enabled) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Settings7, ICoreWebView2Settings6) {
  virtual HRESULT STDMETHODCALLTYPE get_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Settings8, ICoreWebView2Settings7) {
  virtual HRESULT STDMETHODCALLTYPE get_IsReputationCheckingRequired(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsReputationCheckingRequired(BOOL value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Settings9, ICoreWebView2Settings8) {
  virtual HRESULT STDMETHODCALLTYPE get_IsNonClientRegionSupportEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsNonClientRegionSupportEnabled(BOOL enabled) = 0;
};

// Has no members of its own besides the one event pair, and each receiver is obtained per event
// name through GetDevToolsProtocolEventReceiver.
QH_ENGINE_INTERFACE(ICoreWebView2DevToolsProtocolEventReceiver, IUnknown) {
  QH_ENGINE_EVENT(DevToolsProtocolEventReceived, ICoreWebView2DevToolsProtocolEventReceivedEventHandler)
};

QH_ENGINE_INTERFACE(ICoreWebView2ExecuteScriptResult, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Succeeded(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ResultAsJson(LPWSTR* jsonResult) = 0;
  // Unlike the single-value getters around it, this call has two out parameters: the text and a
  // BOOL.
  virtual HRESULT STDMETHODCALLTYPE TryGetResultAsString(LPWSTR* stringResult, BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Exception(ICoreWebView2ScriptException** exception) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2ScriptException, IUnknown) {
  // Positions come back as UINT32, while name, message and the whole exception as JSON come back
  // as strings.
  virtual HRESULT STDMETHODCALLTYPE get_LineNumber(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ColumnNumber(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Message(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ToJson(LPWSTR* value) = 0;
};

// Frames inside the page.
QH_ENGINE_INTERFACE(ICoreWebView2Frame, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) = 0;
  QH_ENGINE_EVENT(NameChanged, ICoreWebView2FrameNameChangedEventHandler)
  virtual HRESULT STDMETHODCALLTYPE AddHostObjectToScriptWithOrigins(LPCWSTR name, VARIANT* object, UINT32 originsCount, LPCWSTR* origins) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) = 0;
  QH_ENGINE_EVENT(Destroyed, ICoreWebView2FrameDestroyedEventHandler)
  virtual HRESULT STDMETHODCALLTYPE IsDestroyed(BOOL* destroyed) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Frame2, ICoreWebView2Frame) {
  // These events share names with events on ICoreWebView2 but take frame-specific handler types.
  // They are separate slots on a separate interface.
  QH_ENGINE_EVENT(NavigationStarting, ICoreWebView2FrameNavigationStartingEventHandler)
  QH_ENGINE_EVENT(ContentLoading, ICoreWebView2FrameContentLoadingEventHandler)
  QH_ENGINE_EVENT(NavigationCompleted, ICoreWebView2FrameNavigationCompletedEventHandler)
  QH_ENGINE_EVENT(DOMContentLoaded, ICoreWebView2FrameDOMContentLoadedEventHandler)
  virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR webMessageAsJson) = 0;
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR webMessageAsString) = 0;
  QH_ENGINE_EVENT(WebMessageReceived, ICoreWebView2FrameWebMessageReceivedEventHandler)
};

QH_ENGINE_INTERFACE(ICoreWebView2Frame3, ICoreWebView2Frame2) {
  QH_ENGINE_EVENT(PermissionRequested, ICoreWebView2FramePermissionRequestedEventHandler)
};

QH_ENGINE_INTERFACE(ICoreWebView2Frame4, ICoreWebView2Frame3) {
  virtual HRESULT STDMETHODCALLTYPE PostSharedBufferToScript(ICoreWebView2SharedBuffer* sharedBuffer, COREWEBVIEW2_SHARED_BUFFER_ACCESS access, LPCWSTR additionalDataAsJson) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Frame5, ICoreWebView2Frame4) {
  virtual HRESULT STDMETHODCALLTYPE get_FrameId(UINT32* id) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Frame6, ICoreWebView2Frame5) {
  QH_ENGINE_EVENT(ScreenCaptureStarting, ICoreWebView2FrameScreenCaptureStartingEventHandler)
};

QH_ENGINE_INTERFACE(ICoreWebView2Frame7, ICoreWebView2Frame6) {
  // Uses a child-frame handler type that differs from the handler of ICoreWebView2_4's
  // FrameCreated, so a handler object for one cannot be registered on the other.
  QH_ENGINE_EVENT(FrameCreated, ICoreWebView2FrameChildFrameCreatedEventHandler)
};

QH_ENGINE_INTERFACE(ICoreWebView2FrameInfo, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2FrameInfoCollection, IUnknown) {
  // Iteration goes through GetIterator. The iterator below puts get_HasCurrent first, while the
  // header iterator puts GetCurrentHeader first, so the two iterators are not interchangeable slot
  // for slot.
  virtual HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2FrameInfoCollectionIterator** iterator) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2FrameInfoCollectionIterator, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_HasCurrent(BOOL* hasCurrent) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCurrent(ICoreWebView2FrameInfo** frameInfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveNext(BOOL* hasNext) = 0;
};

// Find in page.
QH_ENGINE_INTERFACE(ICoreWebView2FindOptions, IUnknown) {
  // Options are set through the put_ methods and then handed to ICoreWebView2Find::Start.
  virtual HRESULT STDMETHODCALLTYPE get_FindTerm(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_FindTerm(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsCaseSensitive(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsCaseSensitive(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldHighlightAllMatches(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ShouldHighlightAllMatches(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldMatchWord(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ShouldMatchWord(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SuppressDefaultFindDialog(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SuppressDefaultFindDialog(BOOL value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Find, IUnknown) {
  // The match index and count are signed INT32, unlike the UINT32 counts elsewhere. Start takes
  // options and a handler, while FindNext, FindPrevious and Stop take no arguments.
  virtual HRESULT STDMETHODCALLTYPE get_ActiveMatchIndex(INT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MatchCount(INT32* value) = 0;
  QH_ENGINE_EVENT(ActiveMatchIndexChanged, ICoreWebView2FindActiveMatchIndexChangedEventHandler)
  QH_ENGINE_EVENT(MatchCountChanged, ICoreWebView2FindMatchCountChangedEventHandler)
  virtual HRESULT STDMETHODCALLTYPE Start(ICoreWebView2FindOptions* options, ICoreWebView2FindStartCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindNext() = 0;
  virtual HRESULT STDMETHODCALLTYPE FindPrevious() = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
};

// Printing.
QH_ENGINE_INTERFACE(ICoreWebView2PrintSettings, IUnknown) {
  // Page sizes, margins and the scale factor are doubles. These declarations set no unit or range
  // for them.
  virtual HRESULT STDMETHODCALLTYPE get_Orientation(COREWEBVIEW2_PRINT_ORIENTATION* orientation) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Orientation(COREWEBVIEW2_PRINT_ORIENTATION orientation) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ScaleFactor(double* scaleFactor) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ScaleFactor(double scaleFactor) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PageWidth(double* pageWidth) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PageWidth(double pageWidth) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PageHeight(double* pageHeight) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PageHeight(double pageHeight) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MarginTop(double* marginTop) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MarginTop(double marginTop) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MarginBottom(double* marginBottom) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MarginBottom(double marginBottom) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MarginLeft(double* marginLeft) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MarginLeft(double marginLeft) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MarginRight(double* marginRight) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MarginRight(double marginRight) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldPrintBackgrounds(BOOL* shouldPrintBackgrounds) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ShouldPrintBackgrounds(BOOL shouldPrintBackgrounds) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldPrintSelectionOnly(BOOL* shouldPrintSelectionOnly) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ShouldPrintSelectionOnly(BOOL shouldPrintSelectionOnly) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldPrintHeaderAndFooter(BOOL* shouldPrintHeaderAndFooter) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ShouldPrintHeaderAndFooter(BOOL shouldPrintHeaderAndFooter) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HeaderTitle(LPWSTR* headerTitle) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_HeaderTitle(LPCWSTR headerTitle) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FooterUri(LPWSTR* footerUri) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_FooterUri(LPCWSTR footerUri) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2PrintSettings2, ICoreWebView2PrintSettings) {
  // Page ranges travel as a single string. Pages per side and copies are signed INT32 values.
  virtual HRESULT STDMETHODCALLTYPE get_PageRanges(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PageRanges(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PagesPerSide(INT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PagesPerSide(INT32 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Copies(INT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Copies(INT32 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Collation(COREWEBVIEW2_PRINT_COLLATION* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Collation(COREWEBVIEW2_PRINT_COLLATION value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ColorMode(COREWEBVIEW2_PRINT_COLOR_MODE* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ColorMode(COREWEBVIEW2_PRINT_COLOR_MODE value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Duplex(COREWEBVIEW2_PRINT_DUPLEX* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Duplex(COREWEBVIEW2_PRINT_DUPLEX value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MediaSize(COREWEBVIEW2_PRINT_MEDIA_SIZE* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MediaSize(COREWEBVIEW2_PRINT_MEDIA_SIZE value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PrinterName(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PrinterName(LPCWSTR value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2Notification, IUnknown) {
  QH_ENGINE_EVENT(CloseRequested, ICoreWebView2NotificationCloseRequestedEventHandler)
  virtual HRESULT STDMETHODCALLTYPE ReportShown() = 0;
  virtual HRESULT STDMETHODCALLTYPE ReportClicked() = 0;
  virtual HRESULT STDMETHODCALLTYPE ReportClosed() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Body(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Direction(COREWEBVIEW2_TEXT_DIRECTION_KIND* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Tag(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IconUri(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Title(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BadgeUri(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BodyImageUri(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldRenotify(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RequiresInteraction(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsSilent(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Timestamp(double* value) = 0;
  // Returns two outputs: count receives the number of entries and vibrationPattern points to an
  // array of that many UINT64 values.
  virtual HRESULT STDMETHODCALLTYPE GetVibrationPattern(UINT32* count, UINT64** vibrationPattern) = 0;
};
