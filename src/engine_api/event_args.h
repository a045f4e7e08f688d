/*
 * Declares, as pure-virtual interfaces built with the QH_ENGINE_INTERFACE macro, the argument
 * objects that engine events pass to a host's handlers. It also declares the deferral,
 * window-feature, download, authentication, certificate and context-menu objects that those
 * arguments hand out. Every method returns an HRESULT and moves data through pointers: getters
 * write into a caller-supplied out pointer and setters take the value directly. A handler
 * therefore reads its inputs with get_ calls and reports its decision with put_ calls such as
 * Cancel, Handled, State or a response. Interfaces with a number suffix derive from the previous
 * number, and virtual calls resolve through table slots laid out in declaration order, so the
 * order of members here is part of the contract.
 */
#pragma once
// The arguments of every engine event, with the deferral through which a host
// finishes an event later, and the objects some events hand out (window
// features, context menus, downloads).
#include "engine_api/forward.h"

// GetDeferral on many of the args below returns this object. Complete carries no data, so any
// decision it finishes must already be stored on the args object itself; the deferral only marks
// the moment the handler is done.
QH_ENGINE_INTERFACE(ICoreWebView2Deferral, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE Complete() = 0;
};

// Nothing else in this interface carries a verdict back, so stopping the navigation is expressed
// only by put_Cancel on this object.
QH_ENGINE_INTERFACE(ICoreWebView2NavigationStartingEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* isRedirected) = 0;
  // Returns a separate headers object through the out pointer, not a string.
  virtual HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** requestHeaders) = 0;
  // Read the out value only after the HRESULT reports success, here and for every getter in this
  // file. The declarations promise nothing about what the out pointer holds on failure.
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
  // The same UINT64 getter appears on the completed, content-loading and DOM-content-loaded args.
  // A handler can store the value here and compare it at those later events when it needs to tie
  // them to one navigation.
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) = 0;
};

// An object obtained as the base type exposes these members only after a successful IUnknown query
// for this interface; a failed query means the object does not provide them. put takes an LPCWSTR
// that the callee only reads, while get writes an LPWSTR into the out pointer.
QH_ENGINE_INTERFACE(ICoreWebView2NavigationStartingEventArgs2, ICoreWebView2NavigationStartingEventArgs) {
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalAllowedFrameAncestors(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalAllowedFrameAncestors(LPCWSTR value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2NavigationStartingEventArgs3, ICoreWebView2NavigationStartingEventArgs2) {
  // NavigationKind sits one level deeper, so it needs a query for version 3. Holding version 3
  // also gives every version 2 and base member through inheritance.
  virtual HRESULT STDMETHODCALLTYPE get_NavigationKind(COREWEBVIEW2_NAVIGATION_KIND* navigationKind) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2NavigationCompletedEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* isSuccess) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* webErrorStatus) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2NavigationCompletedEventArgs2, ICoreWebView2NavigationCompletedEventArgs) {
  // HttpStatusCode is a plain int and exists only from version 2. A host that holds just the base
  // interface sees only IsSuccess, WebErrorStatus and the navigation id.
  virtual HRESULT STDMETHODCALLTYPE get_HttpStatusCode(int* httpStatusCode) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2SourceChangedEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_IsNewDocument(BOOL* isNewDocument) = 0;
};

// Carries the same UINT64 navigation id as the starting args, next to an error-page flag.
QH_ENGINE_INTERFACE(ICoreWebView2ContentLoadingEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* isErrorPage) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2DOMContentLoadedEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) = 0;
};

// Left, Top, Height and Width are UINT32, so they cannot carry negative coordinates. Position and
// size presence are reported by the separate HasPosition and HasSize flags.
QH_ENGINE_INTERFACE(ICoreWebView2WindowFeatures, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_HasPosition(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HasSize(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Left(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Top(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Height(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Width(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayMenuBar(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayStatus(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayToolbar(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayScrollBars(BOOL* value) = 0;
};

// put_NewWindow passes in a view the host supplies. GetDeferral lets the host do that after its
// handler has returned and then complete the deferral.
QH_ENGINE_INTERFACE(ICoreWebView2NewWindowRequestedEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  // Here put_NewWindow precedes get_NewWindow and put_Handled precedes get_Handled. This differs
  // from neighbouring interfaces, but it must stay as written because slots follow declaration
  // order.
  virtual HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* newWindow) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** newWindow) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
  // Returns the WindowFeatures object declared above.
  virtual HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures** value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2NewWindowRequestedEventArgs2, ICoreWebView2NewWindowRequestedEventArgs) {
  virtual HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2NewWindowRequestedEventArgs3, ICoreWebView2NewWindowRequestedEventArgs2) {
  // Version 3 adds the source frame's info, reached by querying the base args for version 3.
  virtual HRESULT STDMETHODCALLTYPE get_OriginalSourceFrameInfo(ICoreWebView2FrameInfo** frameInfo) = 0;
};

// put_Response takes an ICoreWebView2WebResourceResponse. That is a different type from the
// ResponseView handed out by the response-received args below, so one cannot be passed where the
// other is expected.
QH_ENGINE_INTERFACE(ICoreWebView2WebResourceRequestedEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) = 0;
  // A handler that builds its response asynchronously takes the deferral first and calls
  // put_Response before completing it.
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2WebResourceRequestedEventArgs2, ICoreWebView2WebResourceRequestedEventArgs) {
  virtual HRESULT STDMETHODCALLTYPE get_RequestedSourceKind(COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS* value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2WebResourceResponseReceivedEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponseView** response) = 0;
};

// Accept takes no arguments, so any reply text goes in separately through put_ResultText, which
// takes an LPCWSTR.
QH_ENGINE_INTERFACE(ICoreWebView2ScriptDialogOpeningEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_SCRIPT_DIALOG_KIND* kind) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Message(LPWSTR* message) = 0;
  virtual HRESULT STDMETHODCALLTYPE Accept() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DefaultText(LPWSTR* defaultText) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ResultText(LPWSTR* resultText) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ResultText(LPCWSTR resultText) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

// State is both read and written on the same object. Version 2 adds Handled and version 3 adds
// SavesInProfile, each reached by querying for that version.
QH_ENGINE_INTERFACE(ICoreWebView2PermissionRequestedEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* permissionKind) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* state) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2PermissionRequestedEventArgs2, ICoreWebView2PermissionRequestedEventArgs) {
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2PermissionRequestedEventArgs3, ICoreWebView2PermissionRequestedEventArgs2) {
  virtual HRESULT STDMETHODCALLTYPE get_SavesInProfile(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SavesInProfile(BOOL value) = 0;
};

// The base exposes only the failure kind. Version 2 adds the reason, a signed int exit code, a
// description string and the frames of the failed process.
QH_ENGINE_INTERFACE(ICoreWebView2ProcessFailedEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* processFailedKind) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2ProcessFailedEventArgs2, ICoreWebView2ProcessFailedEventArgs) {
  virtual HRESULT STDMETHODCALLTYPE get_Reason(COREWEBVIEW2_PROCESS_FAILED_REASON* reason) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ExitCode(int* exitCode) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ProcessDescription(LPWSTR* processDescription) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FrameInfosForFailedProcess(ICoreWebView2FrameInfoCollection** frames) = 0;
};

// The page's message. WebMessageAsString refuses a message that the page did not
// post as a string.
QH_ENGINE_INTERFACE(ICoreWebView2WebMessageReceivedEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* webMessageAsJson) = 0;
  // Fails (E_INVALIDARG) unless the page posted a string.
  virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* webMessageAsString) = 0;
};

// Version 2 adds a collection view of extra objects that arrive with the message. A host holding
// only the base interface must query for version 2 to see them.
QH_ENGINE_INTERFACE(ICoreWebView2WebMessageReceivedEventArgs2, ICoreWebView2WebMessageReceivedEventArgs) {
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalObjects(ICoreWebView2ObjectCollectionView** value) = 0;
};

// KeyEventLParam is an INT, 32 bits wide even on builds where LPARAM is 64 bits, and VirtualKey is
// a UINT.
QH_ENGINE_INTERFACE(ICoreWebView2AcceleratorKeyPressedEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* keyEventKind) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* virtualKey) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lParam) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* physicalKeyStatus) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
  // Handled is the only member of the base interface the handler writes. Version 2 adds a separate
  // flag for browser accelerator keys.
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2AcceleratorKeyPressedEventArgs2, ICoreWebView2AcceleratorKeyPressedEventArgs) {
  virtual HRESULT STDMETHODCALLTYPE get_IsBrowserAcceleratorKeyEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsBrowserAcceleratorKeyEnabled(BOOL value) = 0;
};

// Reason is read-only; the handler's only write is Handled.
QH_ENGINE_INTERFACE(ICoreWebView2MoveFocusRequestedEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Reason(COREWEBVIEW2_MOVE_FOCUS_REASON* reason) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) = 0;
};

// Event parameters arrive as one JSON string. Version 2 adds the session id as another string.
QH_ENGINE_INTERFACE(ICoreWebView2DevToolsProtocolEventReceivedEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_ParameterObjectAsJson(LPWSTR* parameterObjectAsJson) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2DevToolsProtocolEventReceivedEventArgs2, ICoreWebView2DevToolsProtocolEventReceivedEventArgs) {
  virtual HRESULT STDMETHODCALLTYPE get_SessionId(LPWSTR* sessionId) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2BrowserProcessExitedEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessExitKind(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND* browserProcessExitKind) = 0;
  // The process id is returned as UINT32.
  virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2FrameCreatedEventArgs, IUnknown) {
  // Hands out a frame object through the out pointer.
  virtual HRESULT STDMETHODCALLTYPE get_Frame(ICoreWebView2Frame** frame) = 0;
};

// A download object rather than event args. Its own events are declared through QH_ENGINE_EVENT
// ahead of its methods, and Cancel, Pause and Resume act on the download. Resume has a separate
// get_CanResume getter beside it.
QH_ENGINE_INTERFACE(ICoreWebView2DownloadOperation, IUnknown) {
  QH_ENGINE_EVENT(BytesReceivedChanged, ICoreWebView2BytesReceivedChangedEventHandler)
  QH_ENGINE_EVENT(EstimatedEndTimeChanged, ICoreWebView2EstimatedEndTimeChangedEventHandler)
  QH_ENGINE_EVENT(StateChanged, ICoreWebView2StateChangedEventHandler)
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ContentDisposition(LPWSTR* contentDisposition) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MimeType(LPWSTR* mimeType) = 0;
  // Both byte counts are signed INT64, and EstimatedEndTime below is a string, not a number, so
  // the host computes progress itself. For example, 25000 received of 100000 total gives 0.25; a
  // total of zero or less must be checked before dividing.
  virtual HRESULT STDMETHODCALLTYPE get_TotalBytesToReceive(INT64* totalBytesToReceive) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BytesReceived(INT64* bytesReceived) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_EstimatedEndTime(LPWSTR* estimatedEndTime) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* resultFilePath) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_DOWNLOAD_STATE* downloadState) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_InterruptReason(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON* interruptReason) = 0;
  virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
  virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
  virtual HRESULT STDMETHODCALLTYPE Resume() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CanResume(BOOL* canResume) = 0;
};

// Hands out the DownloadOperation above. The handler can set Cancel, set the result path with
// put_ResultFilePath, or set Handled, optionally after taking a deferral.
QH_ENGINE_INTERFACE(ICoreWebView2DownloadStartingEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** downloadOperation) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* resultFilePath) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR resultFilePath) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

// Port is a signed int. The handler answers by setting SelectedCertificate, Cancel or Handled, and
// the certificate lists are separate collection objects.
QH_ENGINE_INTERFACE(ICoreWebView2ClientCertificateRequestedEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Host(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Port(int* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsProxy(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AllowedCertificateAuthorities(ICoreWebView2StringCollection** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MutuallyTrustedCertificates(ICoreWebView2ClientCertificateCollection** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SelectedCertificate(ICoreWebView2ClientCertificate** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SelectedCertificate(ICoreWebView2ClientCertificate* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

// Setters take LPCWSTR and getters write LPWSTR through out pointers.
QH_ENGINE_INTERFACE(ICoreWebView2BasicAuthenticationResponse, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_UserName(LPWSTR* userName) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_UserName(LPCWSTR userName) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Password(LPWSTR* password) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Password(LPCWSTR password) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2BasicAuthenticationRequestedEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Challenge(LPWSTR* challenge) = 0;
  // get_Response hands out the response object declared just above rather than accepting one, so
  // credentials are filled in place on that object.
  virtual HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2BasicAuthenticationResponse** response) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

// Indexes run from 0 to Count minus 1 as UINT32. A loop counting down with a UINT32 index wraps
// from 0 to 4294967295 instead of going negative, so test before decrementing: for a Count of 3,
// visit 2, 1, 0 and stop.
QH_ENGINE_INTERFACE(ICoreWebView2ContextMenuItemCollection, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) = 0;
  // Uses ICoreWebView2ContextMenuItem, which is defined only further down. This compiles because
  // the parameters are pointers and the name must already be declared earlier.
  virtual HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveValueAtIndex(UINT32 index) = 0;
  virtual HRESULT STDMETHODCALLTYPE InsertValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem* value) = 0;
};

// get_Children returns the collection type above, so menu items can nest. CommandId is an INT32,
// the same type that put_SelectedCommandId takes on the requested args, and the icon comes back as
// an IStream.
QH_ENGINE_INTERFACE(ICoreWebView2ContextMenuItem, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Label(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CommandId(INT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShortcutKeyDescription(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Icon(IStream** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsEnabled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsChecked(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsChecked(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Children(ICoreWebView2ContextMenuItemCollection** value) = 0;
  QH_ENGINE_EVENT(CustomItemSelected, ICoreWebView2CustomItemSelectedEventHandler)
};

// Presence flags pair with their values: HasLinkUri with LinkUri, HasLinkText with LinkText,
// HasSourceUri with SourceUri, and HasSelection with SelectionText. Each getter returns its own
// HRESULT.
QH_ENGINE_INTERFACE(ICoreWebView2ContextMenuTarget, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsEditable(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsRequestedForMainFrame(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PageUri(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FrameUri(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HasLinkUri(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LinkUri(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HasLinkText(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LinkText(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HasSourceUri(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SourceUri(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HasSelection(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SelectionText(LPWSTR* value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2ContextMenuRequestedEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_MenuItems(ICoreWebView2ContextMenuItemCollection** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ContextMenuTarget(ICoreWebView2ContextMenuTarget** value) = 0;
  // Location is written as a POINT into the caller's storage.
  virtual HRESULT STDMETHODCALLTYPE get_Location(POINT* value) = 0;
  // A handler picks an item by writing that item's INT32 CommandId here and then sets Handled,
  // possibly later through the deferral.
  virtual HRESULT STDMETHODCALLTYPE put_SelectedCommandId(INT32 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SelectedCommandId(INT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2ServerCertificateErrorDetectedEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_ErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RequestUri(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ServerCertificate(ICoreWebView2Certificate** value) = 0;
  // Action is both read and written as an enum; the certificate object is available to inspect
  // before choosing.
  virtual HRESULT STDMETHODCALLTYPE get_Action(COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Action(COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

// Exposes Uri, the initiating origin string and a user-initiated flag. The handler can set Cancel
// directly or after taking a deferral.
QH_ENGINE_INTERFACE(ICoreWebView2LaunchingExternalUriSchemeEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_InitiatingOrigin(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

// Hands out a notification object and a Handled flag the host sets.
QH_ENGINE_INTERFACE(ICoreWebView2NotificationReceivedEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_SenderOrigin(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Notification(ICoreWebView2Notification** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

// Every setter here is declared before its getter, the reverse of most interfaces in this file,
// and GetDeferral sits between the pairs. That order fixes the slots, so it must not be reordered.
QH_ENGINE_INTERFACE(ICoreWebView2SaveAsUIShowingEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_ContentMimeType(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SuppressDefaultDialog(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SuppressDefaultDialog(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SaveAsFilePath(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SaveAsFilePath(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowReplace(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AllowReplace(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Kind(COREWEBVIEW2_SAVE_AS_KIND value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_SAVE_AS_KIND* value) = 0;
};

// CancelSave and SuppressDefaultPolicy are independent flags, each with its own getter and setter.
QH_ENGINE_INTERFACE(ICoreWebView2SaveFileSecurityCheckStartingEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_CancelSave(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_CancelSave(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DocumentOriginUri(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FileExtension(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FilePath(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SuppressDefaultPolicy(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SuppressDefaultPolicy(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

// Offers both Cancel and Handled, plus the source frame's info.
QH_ENGINE_INTERFACE(ICoreWebView2ScreenCaptureStartingEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_OriginalSourceFrameInfo(ICoreWebView2FrameInfo** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

// The only member is a getter for the region kind enum.
QH_ENGINE_INTERFACE(ICoreWebView2NonClientRegionChangedEventArgs, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_RegionKind(COREWEBVIEW2_NON_CLIENT_REGION_KIND* value) = 0;
};
