/*
 * Defines the component's event triggers and its handlers for engine callbacks. Each published
 * event gets a Do trigger that calls the assigned handler with the component as the first
 * argument. Most engine callbacks are generated handlers that convert their arguments, call one
 * trigger and return S_OK. The handlers written out below also keep state: the navigating flag,
 * the child-window refresh, the count of pending document scripts and the zoom step. They also use
 * reserved execution IDs to turn script and DevTools results into their own completion events.
 * Every handler here returns S_OK whatever the trigger or its handler does.
 */
#include <cmath>

#include "browser/component/browser_base.h"
#include "browser/loader/error_texts.h"
#include "common/log.h"

namespace qh {
namespace {

// A null pointer becomes an empty string rather than being read, so a handler sees null and empty
// text alike.
wvstring Text(LPCWSTR aText) { return aText ? wvstring(aText) : wvstring(); }

}  // namespace

// Each trigger calls its event's handler, when one is assigned, with the
// component as sender.
#define QH_WV_DEFINE_TRIGGER(name, parameters, arguments)                                           \
  void TWVBrowserBase::Do##name parameters {                                                         \
    if (On##name)                                                                                    \
      std::apply(On##name, std::tuple_cat(std::make_tuple(this), std::forward_as_tuple arguments)); \
  }
// Expands once for each table row. For the row ClearCacheCompleted, (bool aResult), (aResult), the
// trigger DoClearCacheCompleted(true) calls OnClearCacheCompleted(this, true).
// std::forward_as_tuple keeps the arguments as references, so a handler that writes through a
// reference parameter, such as the custom-scheme array, changes the caller's object. A row with
// empty arguments forwards only the component, and nothing is called when no handler is assigned.
QH_WV_PUBLISHED_EVENTS(QH_WV_DEFINE_TRIGGER)
#undef QH_WV_DEFINE_TRIGGER

// The engine callbacks that go straight to one trigger: the callback, its
// parameters, and the trigger call (an event without arguments of its own
// drops the engine's sender and arguments).
#define QH_WV_ROUTES(X) \
  X(CapturePreviewCompleted, (HRESULT aErrorCode), DoCapturePreviewCompleted(aErrorCode)) \
  X(SourceChanged, (ICoreWebView2* aSender, ICoreWebView2SourceChangedEventArgs* aArgs), DoSourceChanged(aSender, aArgs)) \
  X(HistoryChanged, (ICoreWebView2* aSender, IUnknown* aArgs), DoHistoryChanged()) \
  X(ContentLoading, (ICoreWebView2* aSender, ICoreWebView2ContentLoadingEventArgs* aArgs), DoContentLoading(aSender, aArgs)) \
  X(DocumentTitleChanged, (ICoreWebView2* aSender, IUnknown* aArgs), DoDocumentTitleChanged()) \
  X(NewWindowRequested, (ICoreWebView2* aSender, ICoreWebView2NewWindowRequestedEventArgs* aArgs), DoNewWindowRequested(aSender, aArgs)) \
  X(FrameNavigationStarting, (ICoreWebView2* aSender, ICoreWebView2NavigationStartingEventArgs* aArgs), DoFrameNavigationStarting(aSender, aArgs)) \
  X(FrameNavigationCompleted, (ICoreWebView2* aSender, ICoreWebView2NavigationCompletedEventArgs* aArgs), DoFrameNavigationCompleted(aSender, aArgs)) \
  X(WebResourceRequested, (ICoreWebView2* aSender, ICoreWebView2WebResourceRequestedEventArgs* aArgs), DoWebResourceRequested(aSender, aArgs)) \
  X(ScriptDialogOpening, (ICoreWebView2* aSender, ICoreWebView2ScriptDialogOpeningEventArgs* aArgs), DoScriptDialogOpening(aSender, aArgs)) \
  X(PermissionRequested, (ICoreWebView2* aSender, ICoreWebView2PermissionRequestedEventArgs* aArgs), DoPermissionRequested(aSender, aArgs)) \
  X(ProcessFailed, (ICoreWebView2* aSender, ICoreWebView2ProcessFailedEventArgs* aArgs), DoProcessFailed(aSender, aArgs)) \
  X(WebMessageReceived, (ICoreWebView2* aSender, ICoreWebView2WebMessageReceivedEventArgs* aArgs), DoWebMessageReceived(aSender, aArgs)) \
  X(ContainsFullScreenElementChanged, (ICoreWebView2* aSender, IUnknown* aArgs), DoContainsFullScreenElementChanged()) \
  X(WindowCloseRequested, (ICoreWebView2* aSender, IUnknown* aArgs), DoWindowCloseRequested()) \
  X(MoveFocusRequested, (ICoreWebView2Controller* aSender, ICoreWebView2MoveFocusRequestedEventArgs* aArgs), DoMoveFocusRequested(aSender, aArgs)) \
  X(AcceleratorKeyPressed, (ICoreWebView2Controller* aSender, ICoreWebView2AcceleratorKeyPressedEventArgs* aArgs), DoAcceleratorKeyPressed(aSender, aArgs)) \
  X(GotFocus, (ICoreWebView2Controller* aSender, IUnknown* aArgs), DoGotFocus()) \
  X(LostFocus, (ICoreWebView2Controller* aSender, IUnknown* aArgs), DoLostFocus()) \
  X(DevToolsProtocolEventReceived, (ICoreWebView2* aSender, ICoreWebView2DevToolsProtocolEventReceivedEventArgs* aArgs, const wvstring& aEventName, int32_t aEventID), DoDevToolsProtocolEventReceived(aSender, aArgs, aEventName, aEventID)) \
  X(CursorChanged, (ICoreWebView2CompositionController* aSender, IUnknown* aArgs), DoCursorChanged()) \
  X(BrowserProcessExited, (ICoreWebView2Environment* aSender, ICoreWebView2BrowserProcessExitedEventArgs* aArgs), DoBrowserProcessExited(aSender, aArgs)) \
  X(RasterizationScaleChanged, (ICoreWebView2Controller* aSender, IUnknown* aArgs), DoRasterizationScaleChanged()) \
  X(WebResourceResponseReceived, (ICoreWebView2* aSender, ICoreWebView2WebResourceResponseReceivedEventArgs* aArgs), DoWebResourceResponseReceived(aSender, aArgs)) \
  X(DOMContentLoaded, (ICoreWebView2* aSender, ICoreWebView2DOMContentLoadedEventArgs* aArgs), DoDOMContentLoaded(aSender, aArgs)) \
  X(WebResourceResponseViewGetContentCompleted, (HRESULT aErrorCode, IStream* aContent, int32_t aResourceID), DoWebResourceResponseViewGetContentCompleted(aErrorCode, aContent, aResourceID)) \
  X(GetCookiesCompleted, (HRESULT aErrorCode, ICoreWebView2CookieList* aResult), DoGetCookiesCompleted(aErrorCode, aResult)) \
  X(TrySuspendCompleted, (HRESULT aErrorCode, BOOL aIsSuccessful), DoTrySuspendCompleted(aErrorCode, aIsSuccessful != 0)) \
  X(FrameCreated, (ICoreWebView2* aSender, ICoreWebView2FrameCreatedEventArgs* aArgs), DoFrameCreated(aSender, aArgs)) \
  X(DownloadStarting, (ICoreWebView2* aSender, ICoreWebView2DownloadStartingEventArgs* aArgs), DoDownloadStarting(aSender, aArgs)) \
  X(ClientCertificateRequested, (ICoreWebView2* aSender, ICoreWebView2ClientCertificateRequestedEventArgs* aArgs), DoClientCertificateRequested(aSender, aArgs)) \
  X(PrintToPdfCompleted, (HRESULT aErrorCode, BOOL aIsSuccessful), DoPrintToPdfCompleted(aErrorCode, aIsSuccessful != 0)) \
  X(BytesReceivedChanged, (ICoreWebView2DownloadOperation* aSender, IUnknown* aArgs, int32_t aDownloadID), DoBytesReceivedChanged(aSender, aDownloadID)) \
  X(EstimatedEndTimeChanged, (ICoreWebView2DownloadOperation* aSender, IUnknown* aArgs, int32_t aDownloadID), DoEstimatedEndTimeChanged(aSender, aDownloadID)) \
  X(DownloadStateChanged, (ICoreWebView2DownloadOperation* aSender, IUnknown* aArgs, int32_t aDownloadID), DoDownloadStateChanged(aSender, aDownloadID)) \
  X(FrameNameChanged, (ICoreWebView2Frame* aSender, IUnknown* aArgs, uint32_t aFrameID), DoFrameNameChanged(aSender, aFrameID)) \
  X(FrameDestroyed, (ICoreWebView2Frame* aSender, IUnknown* aArgs, uint32_t aFrameID), DoFrameDestroyed(aSender, aFrameID)) \
  X(IsMutedChanged, (ICoreWebView2* aSender, IUnknown* aArgs), DoIsMutedChanged(aSender)) \
  X(IsDocumentPlayingAudioChanged, (ICoreWebView2* aSender, IUnknown* aArgs), DoIsDocumentPlayingAudioChanged(aSender)) \
  X(IsDefaultDownloadDialogOpenChanged, (ICoreWebView2* aSender, IUnknown* aArgs), DoIsDefaultDownloadDialogOpenChanged(aSender)) \
  X(ProcessInfosChanged, (ICoreWebView2Environment* aSender, IUnknown* aArgs), DoProcessInfosChanged(aSender)) \
  X(FrameNavigationStarting2, (ICoreWebView2Frame* aSender, ICoreWebView2NavigationStartingEventArgs* aArgs, uint32_t aFrameID), DoFrameNavigationStarting2(aSender, aArgs, aFrameID)) \
  X(FrameNavigationCompleted2, (ICoreWebView2Frame* aSender, ICoreWebView2NavigationCompletedEventArgs* aArgs, uint32_t aFrameID), DoFrameNavigationCompleted2(aSender, aArgs, aFrameID)) \
  X(FrameContentLoading, (ICoreWebView2Frame* aSender, ICoreWebView2ContentLoadingEventArgs* aArgs, uint32_t aFrameID), DoFrameContentLoading(aSender, aArgs, aFrameID)) \
  X(FrameDOMContentLoaded, (ICoreWebView2Frame* aSender, ICoreWebView2DOMContentLoadedEventArgs* aArgs, uint32_t aFrameID), DoFrameDOMContentLoaded(aSender, aArgs, aFrameID)) \
  X(FrameWebMessageReceived, (ICoreWebView2Frame* aSender, ICoreWebView2WebMessageReceivedEventArgs* aArgs, uint32_t aFrameID), DoFrameWebMessageReceived(aSender, aArgs, aFrameID)) \
  X(BasicAuthenticationRequested, (ICoreWebView2* aSender, ICoreWebView2BasicAuthenticationRequestedEventArgs* aArgs), DoBasicAuthenticationRequested(aSender, aArgs)) \
  X(ContextMenuRequested, (ICoreWebView2* aSender, ICoreWebView2ContextMenuRequestedEventArgs* aArgs), DoContextMenuRequested(aSender, aArgs)) \
  X(CustomItemSelected, (ICoreWebView2ContextMenuItem* aSender, IUnknown* aArgs), DoCustomItemSelected(aSender)) \
  X(StatusBarTextChanged, (ICoreWebView2* aSender, IUnknown* aArgs), DoStatusBarTextChanged(aSender)) \
  X(FramePermissionRequested, (ICoreWebView2Frame* aSender, ICoreWebView2PermissionRequestedEventArgs2* aArgs, uint32_t aFrameID), DoFramePermissionRequested(aSender, aArgs, aFrameID)) \
  X(ClearBrowsingDataCompleted, (HRESULT aErrorCode), DoClearBrowsingDataCompleted(aErrorCode)) \
  X(ServerCertificateErrorActionsCompleted, (HRESULT aErrorCode), DoServerCertificateErrorActionsCompleted(aErrorCode)) \
  X(ServerCertificateErrorDetected, (ICoreWebView2* aSender, ICoreWebView2ServerCertificateErrorDetectedEventArgs* aArgs), DoServerCertificateErrorDetected(aSender, aArgs)) \
  X(FaviconChanged, (ICoreWebView2* aSender, IUnknown* aArgs), DoFaviconChanged(aSender, aArgs)) \
  X(GetFaviconCompleted, (HRESULT aErrorCode, IStream* aResult), DoGetFaviconCompleted(aErrorCode, aResult)) \
  X(PrintCompleted, (HRESULT aErrorCode, COREWEBVIEW2_PRINT_STATUS aResult), DoPrintCompleted(aErrorCode, aResult)) \
  X(PrintToPdfStreamCompleted, (HRESULT aErrorCode, IStream* aResult), DoPrintToPdfStreamCompleted(aErrorCode, aResult)) \
  X(GetNonDefaultPermissionSettingsCompleted, (HRESULT aErrorCode, ICoreWebView2PermissionSettingCollectionView* aResult), DoGetNonDefaultPermissionSettingsCompleted(aErrorCode, aResult)) \
  X(SetPermissionStateCompleted, (HRESULT aErrorCode), DoSetPermissionStateCompleted(aErrorCode)) \
  X(LaunchingExternalUriScheme, (ICoreWebView2* aSender, ICoreWebView2LaunchingExternalUriSchemeEventArgs* aArgs), DoLaunchingExternalUriScheme(aSender, aArgs)) \
  X(GetProcessExtendedInfosCompleted, (HRESULT aErrorCode, ICoreWebView2ProcessExtendedInfoCollection* aResult), DoGetProcessExtendedInfosCompleted(aErrorCode, aResult)) \
  X(BrowserExtensionRemoveCompleted, (HRESULT aErrorCode, LPCWSTR aExtensionID), DoBrowserExtensionRemoveCompleted(aErrorCode, Text(aExtensionID))) \
  X(BrowserExtensionEnableCompleted, (HRESULT aErrorCode, LPCWSTR aExtensionID), DoBrowserExtensionEnableCompleted(aErrorCode, Text(aExtensionID))) \
  X(ProfileAddBrowserExtensionCompleted, (HRESULT aErrorCode, ICoreWebView2BrowserExtension* aResult), DoProfileAddBrowserExtensionCompleted(aErrorCode, aResult)) \
  X(ProfileGetBrowserExtensionsCompleted, (HRESULT aErrorCode, ICoreWebView2BrowserExtensionList* aResult), DoProfileGetBrowserExtensionsCompleted(aErrorCode, aResult)) \
  X(ProfileDeleted, (ICoreWebView2Profile* aSender, IUnknown* aArgs), DoProfileDeleted(aSender)) \
  X(ExecuteScriptWithResultCompleted, (HRESULT aErrorCode, ICoreWebView2ExecuteScriptResult* aResult, int32_t aExecutionID), DoExecuteScriptWithResultCompleted(aErrorCode, aResult, aExecutionID)) \
  X(NonClientRegionChanged, (ICoreWebView2CompositionController* aSender, ICoreWebView2NonClientRegionChangedEventArgs* aArgs), DoNonClientRegionChanged(aSender, aArgs)) \
  X(NotificationReceived, (ICoreWebView2* aSender, ICoreWebView2NotificationReceivedEventArgs* aArgs), DoNotificationReceived(aSender, aArgs)) \
  X(NotificationCloseRequested, (ICoreWebView2Notification* aSender, IUnknown* aArgs), DoNotificationCloseRequested(aSender, aArgs)) \
  X(SaveAsUIShowing, (ICoreWebView2* aSender, ICoreWebView2SaveAsUIShowingEventArgs* aArgs), DoSaveAsUIShowing(aSender, aArgs)) \
  X(ShowSaveAsUICompleted, (HRESULT aErrorCode, COREWEBVIEW2_SAVE_AS_UI_RESULT aResult), DoShowSaveAsUICompleted(aErrorCode, aResult)) \
  X(SaveFileSecurityCheckStarting, (ICoreWebView2* aSender, ICoreWebView2SaveFileSecurityCheckStartingEventArgs* aArgs), DoSaveFileSecurityCheckStarting(aSender, aArgs)) \
  X(ScreenCaptureStarting, (ICoreWebView2* aSender, ICoreWebView2ScreenCaptureStartingEventArgs* aArgs), DoScreenCaptureStarting(aSender, aArgs)) \
  X(FrameScreenCaptureStarting, (ICoreWebView2Frame* aSender, ICoreWebView2ScreenCaptureStartingEventArgs* aArgs, uint32_t aFrameID), DoFrameScreenCaptureStarting(aSender, aArgs, aFrameID)) \
  X(FrameChildFrameCreated, (ICoreWebView2Frame* aSender, ICoreWebView2FrameCreatedEventArgs* aArgs, uint32_t aFrameID), DoFrameChildFrameCreated(aSender, aArgs, aFrameID)) \
  X(FindActiveMatchIndexChanged, (ICoreWebView2Find* aSender, IUnknown* aArgs), DoFindActiveMatchIndexChanged(aSender, aArgs)) \
  X(FindMatchCountChanged, (ICoreWebView2Find* aSender, IUnknown* aArgs), DoFindMatchCountChanged(aSender, aArgs)) \
  X(FindStartCompleted, (HRESULT aErrorCode), DoFindStartCompleted(aErrorCode))

#define QH_WV_DEFINE_ROUTE(name, parameters, call)            \
  HRESULT STDMETHODCALLTYPE TWVBrowserBase::Handle##name parameters { \
    call;                                                       \
    return S_OK;                                                \
  }
// An event without arguments of its own leaves the engine's sender and arguments unused.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
QH_WV_ROUTES(QH_WV_DEFINE_ROUTE)
#pragma GCC diagnostic pop
#undef QH_WV_DEFINE_ROUTE

HRESULT TWVBrowserBase::HandleNavigationStarting(ICoreWebView2* aSender,
                                                 ICoreWebView2NavigationStartingEventArgs* aArgs) {
  // Set before the refresh and the trigger, so code run from the handler already sees a navigation
  // in progress.
  FIsNavigating = true;
  // Each navigation start re-walks the engine's window chain, so subclassing follows windows
  // created or replaced since the last walk.
  UpdateChildWindows();
  // Triggered last, so the handler runs with the child windows already refreshed.
  DoNavigationStarting(aSender, aArgs);
  return S_OK;
}

// Mirrors the start handler but does no child-window refresh.
HRESULT TWVBrowserBase::HandleNavigationCompleted(ICoreWebView2* aSender,
                                                  ICoreWebView2NavigationCompletedEventArgs* aArgs) {
  // Cleared before the trigger, so the handler sees the navigation as finished.
  FIsNavigating = false;
  DoNavigationCompleted(aSender, aArgs);
  return S_OK;
}

// Answers one earlier request to register a document script. FPendingDocumentScripts counts the
// requests still unanswered.
HRESULT TWVBrowserBase::HandleAddScriptToExecuteOnDocumentCreatedCompleted(HRESULT aErrorCode, LPCWSTR aId) {
  // Clamped at zero, so a completion that no pending count matches cannot drive the count
  // negative.
  if (FPendingDocumentScripts > 0) --FPendingDocumentScripts;
  // A failed registration is logged, but it is still counted and still reaches the handler.
  if (FAILED(aErrorCode))
    DebugLog(L"TWVBrowserBase: a document script was not registered. " + ErrorCodeLine(aErrorCode));
  // The handler gets the code and id before any release of the default navigation.
  DoAddScriptToExecuteOnDocumentCreatedCompleted(aErrorCode, Text(aId));
  // Runs after the handler once no script is pending. With three registrations, the third
  // completion takes the count from 1 to 0 and releases the default navigation. A completion that
  // arrives with the count already at zero releases it again.
  if (FPendingDocumentScripts == 0) ReleaseDefaultNavigation();
  return S_OK;
}

// The zoom step is recomputed before the trigger, so the handler reads the step that matches the
// new factor.
HRESULT TWVBrowserBase::HandleZoomFactorChanged(ICoreWebView2Controller*, IUnknown*) {
  UpdateZoomStep();
  DoZoomFactorChanged();
  return S_OK;
}

// Receives every script result, and aExecutionID tells the component's own retrievals apart from
// all other calls.
HRESULT TWVBrowserBase::HandleExecuteScriptCompleted(HRESULT aErrorCode, LPCWSTR aResultObjectAsJson,
                                                     int32_t aExecutionID) {
  // Converted once for both branches, and a null result becomes empty text.
  wvstring result = Text(aResultObjectAsJson);
  // The two retrieval IDs are answered through their own events. Any other ID reaches the generic
  // event with the error code and the JSON text as passed in.
  switch (aExecutionID) {
    case kRetrieveHTMLID:
    case kRetrieveTextID: {
      // A failed retrieval still answers, with failure: a caller waiting for
      // the page's text must not wait for ever.
      wvstring decoded = SUCCEEDED(aErrorCode) ? DecodeScriptResult(result) : wvstring();
      if (aExecutionID == kRetrieveHTMLID)
        DoRetrieveHTMLCompleted(!decoded.empty(), decoded);
      else
        DoRetrieveTextCompleted(!decoded.empty(), decoded);
      break;
    }
    default:
      // The result is handed on undecoded, together with the error code.
      DoExecuteScriptCompleted(aErrorCode, result, aExecutionID);
  }
  // S_OK is returned even when the script failed, because the failure travels in the event
  // instead.
  return S_OK;
}

// Receives every DevTools method result and sorts it by the execution ID the call was made with.
HRESULT TWVBrowserBase::HandleDevToolsMethodCompleted(HRESULT aErrorCode, LPCWSTR aResult, int32_t aExecutionID) {
  // Most reserved IDs reduce the outcome to this flag and drop the error code and the result text.
  bool succeeded = SUCCEEDED(aErrorCode);
  switch (aExecutionID) {
    case kRetrieveMHTMLID: {
      wvstring data;
      // The && keeps ExtractJsonData from running on a failed call, so the payload is extracted
      // only from a successful one.
      bool extracted = succeeded && ExtractJsonData(Text(aResult), data);
      // On failure the handler gets empty text, even if ExtractJsonData wrote partial data into
      // data.
      DoRetrieveMHTMLCompleted(extracted, extracted ? data : wvstring());
      break;
    }
    // These four events only learn whether the call succeeded. A cache clear that fails with an
    // error HRESULT, for example, reaches its handler only as false.
    case kClearCacheID: DoClearCacheCompleted(succeeded); break;
    case kClearDataForOriginID: DoClearDataForOriginCompleted(succeeded); break;
    case kOfflineID: DoOfflineCompleted(succeeded); break;
    case kIgnoreCertificateErrorsID: DoIgnoreCertificateErrorsCompleted(succeeded); break;
    case kSimulateKeyEventID: DoSimulateKeyEventCompleted(succeeded); break;
    // Unlike the other reserved IDs, this one keeps the error code and the raw result text.
    case kRefreshIgnoreCacheID: DoRefreshIgnoreCacheCompleted(aErrorCode, Text(aResult)); break;
    // Any ID not reserved above reaches the generic event with its code, text and ID unchanged.
    default: DoCallDevToolsProtocolMethodCompleted(aErrorCode, Text(aResult), aExecutionID);
  }
  return S_OK;
}

// Keeps FZoomStep in line with the current zoom percentage and runs whenever the engine reports a
// zoom change.
void TWVBrowserBase::UpdateZoomStep() {
  // Before initialization there is no zoom to read, so the stored step is kept.
  if (!Initialized()) return;
  double pct = ZoomPct();
  // A NaN or infinite percentage keeps the previous step, and a finite one is mapped by
  // NearestZoomStep to its nearest step.
  if (std::isfinite(pct)) FZoomStep = NearestZoomStep(pct);
}

}  // namespace qh
