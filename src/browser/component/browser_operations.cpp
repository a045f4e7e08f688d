/*
 * Forwards the browser component's operations and properties to the wrapped engine objects: the
 * web view, its controller, its environment and its profile. Each one is guarded so that nothing
 * reaches the engine before the browser exists. Navigations go through Navigated, which calls
 * DropDefaultNavigation once the engine accepts one. A group of members build DevTools protocol
 * calls or scripts with fixed execution IDs, and this object receives their replies as the
 * handler. Zoom is held two ways, as the controller's factor and as the index FZoomStep into
 * kZoomSteps, and SetZoomFactor, ApplyZoomStep, SetZoomPct and the Inc/Dec members keep the two
 * matched.
 */
#include <cmath>

#include "browser/component/browser_base.h"
#include "browser/loader/loader.h"
#include "browser/routines.h"
#include "common/log.h"

namespace qh {
namespace {

// Spells a bool as a JSON literal for the DevTools parameter strings built further down.
const wchar_t* TrueFalse(bool aValue) { return aValue ? L"true" : L"false"; }

}  // namespace

// Each member asks whether the browser exists first; before that an operation
// answers False, a read the type's default, and a write does nothing.
#define QH_WV_WEBVIEW_CALL(call) return Initialized() && FCoreWebView2->call
// Both macros expand to a whole return statement, so each must be the entire body of its member.
// The && short-circuits, so the engine object is never dereferenced before Initialized() holds.
#define QH_WV_CONTROLLER_CALL(call) return Initialized() && FCoreWebView2Controller->call

// Passes the acceptance through unchanged. Only an accepted navigation calls
// DropDefaultNavigation, so a refused call, or one made before the browser exists, leaves that
// state as it was.
bool TWVBrowserBase::Navigated(bool aAccepted) {
  if (aAccepted) DropDefaultNavigation();
  return aAccepted;
}
bool TWVBrowserBase::Navigate(const wvstring& aURI) {
  return Navigated(Initialized() && FCoreWebView2->Navigate(aURI));
}
bool TWVBrowserBase::NavigateToString(const wvstring& aHTMLContent) {
  return Navigated(Initialized() && FCoreWebView2->NavigateToString(aHTMLContent));
}
bool TWVBrowserBase::GoBack() { QH_WV_WEBVIEW_CALL(GoBack()); }
bool TWVBrowserBase::GoForward() { QH_WV_WEBVIEW_CALL(GoForward()); }
bool TWVBrowserBase::Refresh() { QH_WV_WEBVIEW_CALL(Reload()); }
bool TWVBrowserBase::Stop() { QH_WV_WEBVIEW_CALL(Stop()); }
// This object is passed as the completion handler, and the reply comes back tagged with
// aExecutionID. That tag is how RetrieveHTML and RetrieveText tell their replies apart.
bool TWVBrowserBase::ExecuteScript(const wvstring& aJavaScript, int32_t aExecutionID) {
  QH_WV_WEBVIEW_CALL(ExecuteScript(aJavaScript, aExecutionID, this));
}
bool TWVBrowserBase::CallDevToolsProtocolMethod(const wvstring& aMethodName, const wvstring& aParametersAsJson,
                                                int32_t aExecutionID) {
  QH_WV_WEBVIEW_CALL(CallDevToolsProtocolMethod(aMethodName, aParametersAsJson, aExecutionID, this));
}
bool TWVBrowserBase::SubscribeToDevToolsProtocolEvent(const wvstring& aEventName, int32_t aEventID) {
  QH_WV_WEBVIEW_CALL(SubscribeToDevToolsProtocolEvent(aEventName, aEventID, this));
}
bool TWVBrowserBase::SetVirtualHostNameToFolderMapping(const wvstring& aHostName, const wvstring& aFolderPath,
                                                       TWVHostResourceAcccessKind aAccessKind) {
  QH_WV_WEBVIEW_CALL(SetVirtualHostNameToFolderMapping(aHostName, aFolderPath, aAccessKind));
}
bool TWVBrowserBase::ClearVirtualHostNameToFolderMapping(const wvstring& aHostName) {
  QH_WV_WEBVIEW_CALL(ClearVirtualHostNameToFolderMapping(aHostName));
}
// Counted before the call: the engine may complete the registration inside it.
bool TWVBrowserBase::AddScriptToExecuteOnDocumentCreated(const wvstring& JavaScript) {
  if (!Initialized()) return false;
  ++FPendingDocumentScripts;
  if (FCoreWebView2->AddScriptToExecuteOnDocumentCreated(JavaScript, this)) return true;
  // The count is undone only while something is still counted, because a completion run inside the
  // failed call may already have taken it back.
  if (FPendingDocumentScripts > 0) --FPendingDocumentScripts;
  return false;
}
bool TWVBrowserBase::RemoveScriptToExecuteOnDocumentCreated(const wvstring& aID) {
  QH_WV_WEBVIEW_CALL(RemoveScriptToExecuteOnDocumentCreated(aID));
}
bool TWVBrowserBase::AddWebResourceRequestedFilter(const wvstring& aURI, TWVWebResourceContext aResourceContext) {
  QH_WV_WEBVIEW_CALL(AddWebResourceRequestedFilter(aURI, aResourceContext));
}
// The engine loader accepts runtimes older than the one that knows request
// source kinds; without a filter there, no page of the application would ever
// be served. The first version's filter still covers the documents' requests.
bool TWVBrowserBase::AddWebResourceRequestedFilterWithRequestSourceKinds(
    const wvstring& uri, TWVWebResourceContext ResourceContext, TWVWebResourceRequestSourceKind requestSourceKinds) {
  if (!Initialized()) return false;
  if (FCoreWebView2->AddWebResourceRequestedFilterWithRequestSourceKinds(uri, ResourceContext, requestSourceKinds))
    return true;
  DebugLog(L"AddWebResourceRequestedFilter: no filter by request source kinds for " + uri +
           L"; filtering the documents' requests only");
  // Either filter yields true, so the caller cannot tell which one was added; only the debug log
  // shows that the fallback was used.
  if (FCoreWebView2->AddWebResourceRequestedFilter(uri, ResourceContext)) return true;
  DebugLog(L"ERROR: The engine took no resource filter for " + uri);
  return false;
}
bool TWVBrowserBase::PostWebMessageAsJson(const wvstring& aWebMessageAsJson) {
  QH_WV_WEBVIEW_CALL(PostWebMessageAsJson(aWebMessageAsJson));
}
bool TWVBrowserBase::PostWebMessageAsString(const wvstring& aWebMessageAsString) {
  QH_WV_WEBVIEW_CALL(PostWebMessageAsString(aWebMessageAsString));
}
bool TWVBrowserBase::CapturePreview(TWVCapturePreviewImageFormat aImageFormat, IStream* aImageStream) {
  QH_WV_WEBVIEW_CALL(CapturePreview(aImageFormat, aImageStream, this));
}
bool TWVBrowserBase::OpenDevToolsWindow() { QH_WV_WEBVIEW_CALL(OpenDevToolsWindow()); }
bool TWVBrowserBase::NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* aRequest) {
  return Navigated(Initialized() && FCoreWebView2->NavigateWithWebResourceRequest(aRequest));
}
bool TWVBrowserBase::ExecuteScriptWithResult(const wvstring& aJavaScript, int32_t aExecutionID) {
  QH_WV_WEBVIEW_CALL(ExecuteScriptWithResult(aJavaScript, aExecutionID, this));
}
bool TWVBrowserBase::CallDevToolsProtocolMethodForSession(const wvstring& aSessionId, const wvstring& aMethodName,
                                                          const wvstring& aParametersAsJson, int32_t aExecutionID) {
  QH_WV_WEBVIEW_CALL(
      CallDevToolsProtocolMethodForSession(aSessionId, aMethodName, aParametersAsJson, aExecutionID, this));
}
bool TWVBrowserBase::RemoveWebResourceRequestedFilter(const wvstring& aURI, TWVWebResourceContext aResourceContext) {
  QH_WV_WEBVIEW_CALL(RemoveWebResourceRequestedFilter(aURI, aResourceContext));
}
bool TWVBrowserBase::RemoveWebResourceRequestedFilterWithRequestSourceKinds(
    const wvstring& uri, TWVWebResourceContext ResourceContext, TWVWebResourceRequestSourceKind requestSourceKinds) {
  QH_WV_WEBVIEW_CALL(RemoveWebResourceRequestedFilterWithRequestSourceKinds(uri, ResourceContext, requestSourceKinds));
}
bool TWVBrowserBase::PostWebMessageAsJsonWithAdditionalObjects(const wvstring& webMessageAsJson,
                                                               ICoreWebView2ObjectCollectionView* additionalObjects) {
  QH_WV_WEBVIEW_CALL(PostWebMessageAsJsonWithAdditionalObjects(webMessageAsJson, additionalObjects));
}
bool TWVBrowserBase::AddHostObjectToScript(const wvstring& aName, VARIANT& aObject) {
  QH_WV_WEBVIEW_CALL(AddHostObjectToScript(aName, aObject));
}
bool TWVBrowserBase::RemoveHostObjectFromScript(const wvstring& aName) {
  QH_WV_WEBVIEW_CALL(RemoveHostObjectFromScript(aName));
}
bool TWVBrowserBase::OpenTaskManagerWindow() { QH_WV_WEBVIEW_CALL(OpenTaskManagerWindow()); }
bool TWVBrowserBase::OpenDefaultDownloadDialog() { QH_WV_WEBVIEW_CALL(OpenDefaultDownloadDialog()); }
bool TWVBrowserBase::CloseDefaultDownloadDialog() { QH_WV_WEBVIEW_CALL(CloseDefaultDownloadDialog()); }
bool TWVBrowserBase::ClearServerCertificateErrorActions() { QH_WV_WEBVIEW_CALL(ClearServerCertificateErrorActions(this)); }
bool TWVBrowserBase::PostSharedBufferToScript(ICoreWebView2SharedBuffer* aSharedBuffer, TWVSharedBufferAccess aAccess,
                                              const wvstring& aAdditionalDataAsJson) {
  QH_WV_WEBVIEW_CALL(PostSharedBufferToScript(aSharedBuffer, aAccess, aAdditionalDataAsJson));
}
bool TWVBrowserBase::ShowSaveAsUI() { QH_WV_WEBVIEW_CALL(ShowSaveAsUI(this)); }
// A factor that fails the guard drops the whole call, bounds included, so use SetBounds to move
// the view on its own. Unlike SetZoomFactor, this path does not call UpdateZoomStep.
bool TWVBrowserBase::SetBoundsAndZoomFactor(const RECT& aBounds, double aZoomFactor) {
  // The same guard as ZoomFactor: a factor the page cannot be shown at is not sent.
  return IsSendableZoomFactor(aZoomFactor) && Initialized() &&
         FCoreWebView2Controller->SetBoundsAndZoomFactor(aBounds, aZoomFactor);
}
// Answers 0 before the browser exists, so 0 means no process is known.
uint32_t TWVBrowserBase::BrowserProcessID() const { return Initialized() ? FCoreWebView2->BrowserProcessID() : 0; }
bool TWVBrowserBase::ContainsFullScreenElement() const { QH_WV_WEBVIEW_CALL(ContainsFullScreenElement()); }
bool TWVBrowserBase::IsSuspended() const { QH_WV_WEBVIEW_CALL(IsSuspended()); }
bool TWVBrowserBase::IsDocumentPlayingAudio() const { QH_WV_WEBVIEW_CALL(IsDocumentPlayingAudio()); }
bool TWVBrowserBase::IsDefaultDownloadDialogOpen() const { QH_WV_WEBVIEW_CALL(IsDefaultDownloadDialogOpen()); }
wvstring TWVBrowserBase::StatusBarText() const { return Initialized() ? FCoreWebView2->StatusBarText() : wvstring(); }
wvstring TWVBrowserBase::FaviconURI() const { return Initialized() ? FCoreWebView2->FaviconURI() : wvstring(); }
wvstring TWVBrowserBase::BrowserVersionInfo() const {
  // The version comes from the environment, not the web view, but is still withheld until
  // Initialized() is true.
  return Initialized() ? FCoreWebView2Environment->BrowserVersionInfo() : wvstring();
}
bool TWVBrowserBase::CanGoBack() const { QH_WV_WEBVIEW_CALL(CanGoBack()); }
bool TWVBrowserBase::CanGoForward() const { QH_WV_WEBVIEW_CALL(CanGoForward()); }
wvstring TWVBrowserBase::DocumentTitle() const { return Initialized() ? FCoreWebView2->DocumentTitle() : wvstring(); }
wvstring TWVBrowserBase::Source() const { return Initialized() ? FCoreWebView2->Source() : wvstring(); }

// The three focus members differ only in the reason passed to MoveFocus.
bool TWVBrowserBase::SetFocus() { QH_WV_CONTROLLER_CALL(MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC)); }
bool TWVBrowserBase::FocusNext() { QH_WV_CONTROLLER_CALL(MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT)); }
bool TWVBrowserBase::FocusPrevious() { QH_WV_CONTROLLER_CALL(MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS)); }
bool TWVBrowserBase::NotifyParentWindowPositionChanged() {
  QH_WV_CONTROLLER_CALL(NotifyParentWindowPositionChanged());
}
// Before the browser exists the result is an all-zero rectangle.
RECT TWVBrowserBase::Bounds() const { return Initialized() ? FCoreWebView2Controller->Bounds() : RECT{}; }
void TWVBrowserBase::SetBounds(const RECT& aValue) {
  if (Initialized()) FCoreWebView2Controller->SetBounds(aValue);
}
bool TWVBrowserBase::IsVisible() const { QH_WV_CONTROLLER_CALL(IsVisible()); }
void TWVBrowserBase::SetIsVisible(bool aValue) {
  if (Initialized()) FCoreWebView2Controller->SetIsVisible(aValue);
}
HWND TWVBrowserBase::ParentWindow() const {
  // The controller holds the window handle as a 64-bit integer; it is cast back to HWND here, and
  // SetParentWindow casts the other way.
  return Initialized() ? reinterpret_cast<HWND>(FCoreWebView2Controller->ParentWindow()) : nullptr;
}
void TWVBrowserBase::SetParentWindow(HWND aValue) {
  if (Initialized()) FCoreWebView2Controller->SetParentWindow(reinterpret_cast<uint64_t>(aValue));
}
// Answers 0 before the browser exists. The sendability guard would refuse that value if it were
// passed back to a setter.
double TWVBrowserBase::ZoomFactor() const { return Initialized() ? FCoreWebView2Controller->ZoomFactor() : 0; }
void TWVBrowserBase::SetZoomFactor(double aValue) {
  // A factor of 0, below 0, NaN or infinite would leave the page unreadable or
  // make the engine fail: it is never sent.
  if (!Initialized() || !IsSendableZoomFactor(aValue)) return;
  FCoreWebView2Controller->SetZoomFactor(aValue);
  // The engine tells no change of a factor set here, only the user's own: the
  // step follows it now.
  UpdateZoomStep();
}
bool TWVBrowserBase::AllowExternalDrop() const { QH_WV_CONTROLLER_CALL(AllowExternalDrop()); }
void TWVBrowserBase::SetAllowExternalDrop(bool aValue) {
  if (Initialized()) FCoreWebView2Controller->SetAllowExternalDrop(aValue);
}
// Before the browser exists the stored field is returned, so a colour set early reads back
// unchanged.
TColor TWVBrowserBase::DefaultBackgroundColor() const {
  return Initialized() ? FCoreWebView2Controller->DefaultBackgroundColor() : FDefaultBackgroundColor;
}
void TWVBrowserBase::SetDefaultBackgroundColor(TColor aValue) {
  FDefaultBackgroundColor = aValue;
  if (Initialized()) FCoreWebView2Controller->SetDefaultBackgroundColor(aValue);
}

// The wrapper must exist besides the browser: the profile may be missing.
#define QH_WV_DEFINE_PROPERTY(type, name, wrapper, read, write, otherwise) \
  type TWVBrowserBase::name() const { return Initialized() && wrapper ? wrapper->read() : otherwise; } \
  void TWVBrowserBase::Set##name(type aValue) {                                                      \
    if (Initialized() && wrapper) wrapper->write(aValue);                                             \
  }
// The list macro calls QH_WV_DEFINE_PROPERTY once per entry, giving each property a getter and a
// Set##name setter. A new forwarded property is added as an entry in that list.
QH_WV_FORWARDED_PROPERTIES(QH_WV_DEFINE_PROPERTY)
#undef QH_WV_DEFINE_PROPERTY

ComPtr<ICoreWebView2CookieManager> TWVBrowserBase::CookieManager() const {
  // This is the web view's cookie manager; ProfileCookieManager below asks the profile instead and
  // also needs the profile to exist.
  return Initialized() ? FCoreWebView2->CookieManager() : nullptr;
}
ComPtr<ICoreWebView2CookieManager> TWVBrowserBase::ProfileCookieManager() const {
  return Initialized() && FCoreWebView2Profile ? FCoreWebView2Profile->CookieManager() : nullptr;
}
wvstring TWVBrowserBase::ProfilePath() const {
  return Initialized() && FCoreWebView2Profile ? FCoreWebView2Profile->ProfilePath() : wvstring();
}
ComPtr<ICoreWebView2ProcessInfoCollection> TWVBrowserBase::ProcessInfos() const {
  return Initialized() ? FCoreWebView2Environment->ProcessInfos() : nullptr;
}
bool TWVBrowserBase::GetProcessExtendedInfos() {
  // This object is the completion handler, so the result arrives later; the return tells only
  // whether the request was made.
  return Initialized() && FCoreWebView2Environment->GetProcessExtendedInfos(this);
}
bool TWVBrowserBase::CreateSharedBuffer(uint64_t aSize, ComPtr<ICoreWebView2SharedBuffer>& aSharedBuffer) {
  return Initialized() && FCoreWebView2Environment->CreateSharedBuffer(aSize, aSharedBuffer);
}

wvstring TWVBrowserBase::UserDataFolder() const {
  // Before the browser exists the folder set on the component is returned; afterwards the
  // environment's own folder is returned.
  return Initialized() ? FCoreWebView2Environment->UserDataFolder() : FUserDataFolder;
}
wvstring TWVBrowserBase::ProfileName() const {
  return Initialized() && FCoreWebView2Profile ? FCoreWebView2Profile->ProfileName() : wvstring();
}
bool TWVBrowserBase::IsInPrivateModeEnabled() const {
  // Before creation the requested setting is answered. Afterwards the profile's setting is
  // answered, and false if there is no profile.
  if (!Initialized()) return FIsInPrivateModeEnabled;
  return FCoreWebView2Profile && FCoreWebView2Profile->IsInPrivateModeEnabled();
}
float TWVBrowserBase::ScreenScale() const {
  // Does not depend on Initialized(): it reads the global loader's scale, or 1.0 when there is no
  // loader.
  return GlobalLoaderInstance ? GlobalLoaderInstance->DeviceScaleFactor() : 1.0f;
}

// Every DevTools call the component makes for itself uses one of the k…ID constants, so its reply
// can be matched to the member that sent it.
bool TWVBrowserBase::OwnDevToolsCall(const wchar_t* aMethod, const wvstring& aParameters, int32_t aID) {
  return CallDevToolsProtocolMethod(aMethod, aParameters, aID);
}

bool TWVBrowserBase::RefreshIgnoreCache() {
  return OwnDevToolsCall(L"Page.reload", L"{\"ignoreCache\": true}", kRefreshIgnoreCacheID);
}
bool TWVBrowserBase::RetrieveHTML() {
  // The page's markup is wrapped in encodeURIComponent, so the reply under kRetrieveHTMLID arrives
  // percent-encoded and must be decoded by whoever handles it.
  return ExecuteScript(L"encodeURIComponent(document.documentElement.outerHTML);", kRetrieveHTMLID);
}
bool TWVBrowserBase::RetrieveText(bool aVisibleTextOnly) {
  // innerText gives the rendered text of the body, while textContent gives every text node,
  // including hidden ones. Both are percent-encoded and share kRetrieveTextID.
  return ExecuteScript(aVisibleTextOnly ? L"encodeURIComponent(document.body.innerText);"
                                        : L"encodeURIComponent(document.body.textContent);",
                       kRetrieveTextID);
}
bool TWVBrowserBase::RetrieveMHTML() {
  return OwnDevToolsCall(L"Page.captureSnapshot", L"{\"format\": \"mhtml\"}", kRetrieveMHTMLID);
}
bool TWVBrowserBase::ClearCache() { return OwnDevToolsCall(L"Network.clearBrowserCache", L"{}", kClearCacheID); }
bool TWVBrowserBase::ClearDataForOrigin(const wvstring& aOrigin, TWVClearDataStorageTypes aStorageTypes) {
  // ClearDataForOriginParameters builds the JSON from the origin and the chosen storage types.
  return OwnDevToolsCall(L"Storage.clearDataForOrigin", ClearDataForOriginParameters(aOrigin, aStorageTypes),
                         kClearDataForOriginID);
}
void TWVBrowserBase::SetOffline(bool aValue) {
  // Only a change from the stored flag is sent. The flag is stored before the call, whatever the
  // call's result.
  if (aValue == FOffline) return;
  FOffline = aValue;
  // For example, SetOffline(true) sends {"offline": true, "latency": 0, "downloadThroughput": 0,
  // "uploadThroughput": 0}.
  OwnDevToolsCall(L"Network.emulateNetworkConditions",
                  wvstring(L"{\"offline\": ") + TrueFalse(aValue) +
                      L", \"latency\": 0, \"downloadThroughput\": 0, \"uploadThroughput\": 0}",
                  kOfflineID);
}
void TWVBrowserBase::SetIgnoreCertificateErrors(bool aValue) {
  if (aValue == FIgnoreCertificateErrors) return;
  FIgnoreCertificateErrors = aValue;
  // For example, SetIgnoreCertificateErrors(true) sends {"ignore": true}, and the same rule
  // applies: a repeated value sends nothing.
  OwnDevToolsCall(L"Security.setIgnoreCertificateErrors", wvstring(L"{\"ignore\": ") + TrueFalse(aValue) + L"}",
                  kIgnoreCertificateErrorsID);
}

bool TWVBrowserBase::SimulateKeyEvent(const TWVKeyEvent& aEvent) {
  // KeyEventParameters turns the event's fields into the JSON that Input.dispatchKeyEvent takes.
  return OwnDevToolsCall(L"Input.dispatchKeyEvent", KeyEventParameters(aEvent), kSimulateKeyEventID);
}
bool TWVBrowserBase::SimulateEditingCommand(TWV2EditingCommand aEditingCommand) {
  // A "char" event that carries one named editing command. It shares kSimulateKeyEventID with
  // SimulateKeyEvent, so their replies carry the same ID.
  return OwnDevToolsCall(L"Input.dispatchKeyEvent",
                         L"{\"type\": \"char\", \"commands\": [\"" + EditingCommandName(aEditingCommand) + L"\"]}",
                         kSimulateKeyEventID);
}

bool TWVBrowserBase::SimulateKeySequence(std::initializer_list<TWVKeyEvent> aSteps) {
  // Stops at the first refused event, and events already sent stay sent, so a key-down may go out
  // without its key-up. An empty list returns true.
  for (const TWVKeyEvent& step : aSteps)
    if (!SimulateKeyEvent(step)) return false;
  return true;
}

namespace {

// Fills only these four fields; every other member keeps TWVKeyEvent's default.
TWVKeyEvent KeyStep(TWV2KeyEventType aType, int32_t aModifiers, int32_t aVirtualKey, uint32_t aNativeKey) {
  TWVKeyEvent event;
  event.type_ = aType;
  event.modifiers = aModifiers;
  event.windowsVirtualKeyCode = aVirtualKey;
  // The native code is taken unsigned so that values with the top bit set, as in the key-up steps
  // below, can be written in hex and then converted to int32_t.
  event.nativeVirtualKeyCode = static_cast<int32_t>(aNativeKey);
  return event;
}

}  // namespace

// One key-down and one key-up of F3, sent as a sequence.
bool TWVBrowserBase::KeyboardShortcutSearch() {
  return SimulateKeySequence({KeyStep(ketRawKeyDown, 256, VK_F3, 0x003D0001),
                              KeyStep(ketKeyUp, 256, VK_F3, 0xC03D0001)});
}
bool TWVBrowserBase::KeyboardShortcutRefreshIgnoreCache() {
  // Shift goes down, F5 goes down and up, then Shift goes up, so F5 arrives while Shift is held.
  // The order must stay as it is.
  return SimulateKeySequence({KeyStep(ketRawKeyDown, 1282, VK_SHIFT, 0x002A0001),
                              KeyStep(ketRawKeyDown, 258, VK_F5, 0x003F0001),
                              KeyStep(ketKeyUp, 258, VK_F5, 0xC03F0001),
                              KeyStep(ketKeyUp, 256, VK_SHIFT, 0xC02A0001)});
}

// There is no bounds check here. SetZoomStep and the on-step branches of Inc/DecZoomStep check the
// index themselves, and the between-steps branches use only results other than kZoomBetweenSteps.
// FZoomStep is set before SetZoomFactor, which then calls UpdateZoomStep.
void TWVBrowserBase::ApplyZoomStep(uint8_t aStep) {
  FZoomStep = aStep;
  SetZoomFactor(kZoomSteps[aStep] / 100);
}
void TWVBrowserBase::SetZoomStep(uint8_t aValue) {
  // An index at or past the end of kZoomSteps is ignored.
  if (Initialized() && aValue < kZoomSteps.size()) ApplyZoomStep(aValue);
}
void TWVBrowserBase::SetZoomPct(double aValue) {
  // Accepts only percentages from the first to the last listed step. Written as a negated range,
  // the test also rejects NaN, which fails both comparisons.
  if (!Initialized() || !(aValue >= kZoomSteps.front() && aValue <= kZoomSteps.back())) return;
  SetZoomFactor(aValue / 100);
  // The step is recomputed from the factor the controller now reports, not from aValue.
  FZoomStep = ZoomStepEqualTo(ZoomPct());
}
void TWVBrowserBase::IncZoomStep() {
  if (!Initialized()) return;
  // A step below kZoomBetweenSteps means the zoom sits on a listed step, so it moves one index up
  // and stops at the last one. Otherwise it jumps to the first step above the current percentage,
  // and nothing changes if ZoomStepAbove finds none.
  if (FZoomStep < kZoomBetweenSteps) {
    if (FZoomStep + 1u < kZoomSteps.size()) ApplyZoomStep(FZoomStep + 1);
  } else if (uint8_t step = ZoomStepAbove(ZoomPct()); step != kZoomBetweenSteps) {
    ApplyZoomStep(step);
  }
}
void TWVBrowserBase::DecZoomStep() {
  if (!Initialized()) return;
  if (FZoomStep < kZoomBetweenSteps) {
    // On a listed step it moves one index down and stops at index 0.
    if (FZoomStep > 0) ApplyZoomStep(FZoomStep - 1);
  } else if (uint8_t step = ZoomStepBelow(ZoomPct()); step != kZoomBetweenSteps) {
    ApplyZoomStep(step);
  }
}

}  // namespace qh
