/*
 * Declares the wrapper through which the browser component drives one engine web view, across
 * ICoreWebView2 and its numbered versions up to ICoreWebView2_28. Getters, setters and commands
 * correspond to members of those interfaces. Calls that take an IWVBrowserEvents component (often
 * with an execution id) get their outcome later through that component rather than through the
 * bool they return. Subscription state lives in two stores: the fixed 34-entry event table, and
 * two parallel lists that pair each DevTools event name with its registration token. FrameId keeps
 * its last good value in a field, so a later failed read still has an answer.
 */
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "browser/events.h"
#include "browser/handlers.h"
#include "browser/wrappers/wrapper.h"

namespace qh {

using TCoreWebView2Versions =
    TWVWrapper<ICoreWebView2, ICoreWebView2_2, ICoreWebView2_3, ICoreWebView2_4, ICoreWebView2_5,
               ICoreWebView2_6, ICoreWebView2_7, ICoreWebView2_8, ICoreWebView2_9, ICoreWebView2_10,
               ICoreWebView2_11, ICoreWebView2_12, ICoreWebView2_13, ICoreWebView2_14, ICoreWebView2_15,
               ICoreWebView2_16, ICoreWebView2_17, ICoreWebView2_18, ICoreWebView2_19, ICoreWebView2_20,
               ICoreWebView2_21, ICoreWebView2_22, ICoreWebView2_23, ICoreWebView2_24, ICoreWebView2_25,
               ICoreWebView2_26, ICoreWebView2_27, ICoreWebView2_28>;

// The engine's web view with every newer version the runtime offers: the page,
// its navigation, scripts, messages, resource filters and DevTools calls. The
// browser component subscribes its events through it; destroying the wrapper
// removes every subscription it made (it never closes the web view: that is the
// controller's).
class TCoreWebView2 : public TCoreWebView2Versions {
public:
  // Explicit, so a bare ICoreWebView2 pointer cannot turn into a wrapper by implicit conversion.
  explicit TCoreWebView2(ICoreWebView2* aBaseIntf);
  // The subscriptions to remove are in two stores: the event table in FEvents, and the DevTools
  // name and token pairs.
  ~TCoreWebView2();

  // The 34 web view events, in the order of the browser component's table;
  // stops at the first event that cannot be subscribed.
  bool AddAllBrowserEvents(IWVBrowserEvents* aBrowserComponent);
  // Once per event name, whatever its letter case.
  bool SubscribeToDevToolsProtocolEvent(const wvstring& aEventName, int32_t aEventID,
                                        IWVBrowserEvents* aBrowserComponent);

  // In the WebView2 API, Settings, the process id, the back and forward state, the full-screen
  // flag, the title and Source are all members of the base ICoreWebView2.
  ComPtr<ICoreWebView2Settings> Settings() const;
  uint32_t BrowserProcessID() const;
  bool CanGoBack() const;
  bool CanGoForward() const;
  bool ContainsFullScreenElement() const;
  wvstring DocumentTitle() const;
  wvstring Source() const;
  // In the WebView2 API, CookieManager and Environment first appear on ICoreWebView2_2.
  ComPtr<ICoreWebView2CookieManager> CookieManager() const;
  ComPtr<ICoreWebView2Environment> Environment() const;
  // IsSuspended is an ICoreWebView2_3 member, the same version as TrySuspend and Resume.
  bool IsSuspended() const;
  // IsMuted, SetIsMuted and IsDocumentPlayingAudio are ICoreWebView2_8 members, matching the two
  // version-8 change events in TEvents.
  bool IsMuted() const;
  void SetIsMuted(bool aValue);
  bool IsDocumentPlayingAudio() const;
  // The default download dialog state, corner alignment and margin are ICoreWebView2_9 members,
  // like the open and close calls and the version-9 change event.
  bool IsDefaultDownloadDialogOpen() const;
  TWVDefaultDownloadDialogCornerAlignment DefaultDownloadDialogCornerAlignment() const;
  void SetDefaultDownloadDialogCornerAlignment(TWVDefaultDownloadDialogCornerAlignment aValue);
  POINT DefaultDownloadDialogMargin() const;
  void SetDefaultDownloadDialogMargin(POINT aValue);
  // StatusBarText is an ICoreWebView2_12 member, paired with the version-12 StatusBarTextChanged
  // event.
  wvstring StatusBarText() const;
  // Profile first appears on ICoreWebView2_13.
  ComPtr<ICoreWebView2Profile> Profile() const;
  // FaviconURI and GetFavicon are ICoreWebView2_15 members, next to the version-15 FaviconChanged
  // event.
  wvstring FaviconURI() const;
  // The memory usage target level pair is on ICoreWebView2_19.
  TWVMemoryUsageTargetLevel MemoryUsageTargetLevel() const;
  void SetMemoryUsageTargetLevel(TWVMemoryUsageTargetLevel aValue);
  // Not const, because a successful read refreshes FFrameIDCopy. A failed read answers that copy,
  // which stays 0 until some read has succeeded.
  uint32_t FrameId();
  ComPtr<ICoreWebView2Find> Find() const;

  // In the WebView2 API script results arrive asynchronously, so the script's value is not in the
  // bool. It goes to aBrowserComponent, with aExecutionID to match it to this call.
  bool ExecuteScript(const wvstring& JavaScript, int32_t aExecutionID, IWVBrowserEvents* aBrowserComponent);
  // The ICoreWebView2_21 form of ExecuteScript, with the same id and component pairing.
  bool ExecuteScriptWithResult(const wvstring& JavaScript, int32_t aExecutionID,
                               IWVBrowserEvents* aBrowserComponent);
  bool GoBack();
  bool GoForward();
  bool Navigate(const wvstring& aURI);
  bool NavigateToString(const wvstring& aHTMLContent);
  // An ICoreWebView2_2 call. aRequest can come from
  // TCoreWebView2Environment::CreateWebResourceRequest, which itself needs environment version 2.
  bool NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* aRequest);
  bool Reload();
  bool Stop();
  bool OpenDevToolsWindow();
  // An ICoreWebView2_3 call; the handler receives the outcome of the suspend attempt.
  bool TrySuspend(ICoreWebView2TrySuspendCompletedHandler* aHandler);
  bool Resume();
  // An ICoreWebView2_3 call. ClearVirtualHostNameToFolderMapping undoes it when given the same
  // host name.
  bool SetVirtualHostNameToFolderMapping(const wvstring& aHostName, const wvstring& aFolderPath,
                                         TWVHostResourceAcccessKind aAccessKind);
  bool ClearVirtualHostNameToFolderMapping(const wvstring& aHostName);
  // Available from ICoreWebView2_6 on.
  bool OpenTaskManagerWindow();
  // An ICoreWebView2_7 call. aPrintSettings can come from
  // TCoreWebView2Environment::CreatePrintSettings, which needs environment version 6.
  bool PrintToPdf(const wvstring& aResultFilePath, ICoreWebView2PrintSettings* aPrintSettings,
                  ICoreWebView2PrintToPdfCompletedHandler* aHandler);
  bool PostWebMessageAsJson(const wvstring& aWebMessageAsJson);
  bool PostWebMessageAsString(const wvstring& aWebMessageAsString);
  // Like ExecuteScript, the method's JSON answer comes back through aBrowserComponent tagged with
  // aExecutionID.
  bool CallDevToolsProtocolMethod(const wvstring& aMethodName, const wvstring& aParametersAsJson,
                                  int32_t aExecutionID, IWVBrowserEvents* aBrowserComponent);
  // The ICoreWebView2_11 form, aimed at the DevTools session named by aSessionId.
  bool CallDevToolsProtocolMethodForSession(const wvstring& aSessionId, const wvstring& aMethodName,
                                            const wvstring& aParametersAsJson, int32_t aExecutionID,
                                            IWVBrowserEvents* aBrowserComponent);
  // A filter is removed only by passing the same URI and context pair that was added.
  bool AddWebResourceRequestedFilter(const wvstring& URI, TWVWebResourceContext ResourceContext);
  bool RemoveWebResourceRequestedFilter(const wvstring& URI, TWVWebResourceContext ResourceContext);
  // ICoreWebView2_22 variants that also narrow the filter by request source kind; removal must
  // repeat all three values.
  bool AddWebResourceRequestedFilterWithRequestSourceKinds(const wvstring& uri,
                                                           TWVWebResourceContext ResourceContext,
                                                           TWVWebResourceRequestSourceKind requestSourceKinds);
  bool RemoveWebResourceRequestedFilterWithRequestSourceKinds(const wvstring& uri,
                                                              TWVWebResourceContext ResourceContext,
                                                              TWVWebResourceRequestSourceKind requestSourceKinds);
  // Taken by non-const reference because the engine call takes a VARIANT pointer.
  bool AddHostObjectToScript(const wvstring& aName, VARIANT& aObject);
  bool RemoveHostObjectFromScript(const wvstring& aName);
  // The id of the added script arrives later through aBrowserComponent. That id is the string
  // RemoveScriptToExecuteOnDocumentCreated expects.
  bool AddScriptToExecuteOnDocumentCreated(const wvstring& JavaScript, IWVBrowserEvents* aBrowserComponent);
  bool RemoveScriptToExecuteOnDocumentCreated(const wvstring& aID);
  bool OpenDefaultDownloadDialog();
  bool CloseDefaultDownloadDialog();
  // An ICoreWebView2_14 call whose completion is reported to aBrowserComponent.
  bool ClearServerCertificateErrorActions(IWVBrowserEvents* aBrowserComponent);
  // An ICoreWebView2_15 call; the image in aFormat comes back through aBrowserComponent.
  bool GetFavicon(TWVFaviconImageFormat aFormat, IWVBrowserEvents* aBrowserComponent);
  // Print, ShowPrintUI and PrintToPdfStream are ICoreWebView2_16 members.
  bool Print(ICoreWebView2PrintSettings* aPrintSettings, ICoreWebView2PrintCompletedHandler* aHandler);
  bool ShowPrintUI(TWVPrintDialogKind aPrintDialogKind);
  bool PrintToPdfStream(ICoreWebView2PrintSettings* aPrintSettings,
                        ICoreWebView2PrintToPdfStreamCompletedHandler* aHandler);
  // An ICoreWebView2_17 call. The buffer can come from
  // TCoreWebView2Environment::CreateSharedBuffer, which needs environment version 12.
  bool PostSharedBufferToScript(ICoreWebView2SharedBuffer* aSharedBuffer, TWVSharedBufferAccess aAccess,
                                const wvstring& aAdditionalDataAsJson);
  // An ICoreWebView2_23 call. An ICoreWebView2ObjectCollection from
  // TCoreWebView2Environment::CreateObjectCollection is also a view, so it can be passed here.
  bool PostWebMessageAsJsonWithAdditionalObjects(const wvstring& webMessageAsJson,
                                                 ICoreWebView2ObjectCollectionView* additionalObjects);
  // An ICoreWebView2_25 call, reported through aBrowserComponent.
  bool ShowSaveAsUI(IWVBrowserEvents* aBrowserComponent);
  // A base ICoreWebView2 call that writes the image into the caller's aImageStream; completion
  // goes to aBrowserComponent.
  bool CapturePreview(TWVCapturePreviewImageFormat aImageFormat, IStream* aImageStream,
                      IWVBrowserEvents* aBrowserComponent);

private:
  // Undoes what AddAllBrowserEvents put into FEvents.
  void RemoveAllEvents();
  // Walks the two DevTools lists together, since a name and its token share an index.
  void UnsubscribeAllDevToolsProtocolEvents();
  // The lookup behind the once-per-name rule, matching names regardless of letter case.
  bool HasDevToolsEvent(const wvstring& aEventName) const;

  // The events in subscription order, each on the version that offers it.
  using TEvents = TWVEventTable<
      QH_WV_EVENT(TCoreWebView2Versions, 1, TCoreWebView2NavigationStartingEventHandler, NavigationStarting),
      QH_WV_EVENT(TCoreWebView2Versions, 1, TCoreWebView2NavigationCompletedEventHandler, NavigationCompleted),
      QH_WV_EVENT(TCoreWebView2Versions, 1, TCoreWebView2SourceChangedEventHandler, SourceChanged),
      QH_WV_EVENT(TCoreWebView2Versions, 1, TCoreWebView2HistoryChangedEventHandler, HistoryChanged),
      QH_WV_EVENT(TCoreWebView2Versions, 1, TCoreWebView2ContentLoadingEventHandler, ContentLoading),
      QH_WV_EVENT(TCoreWebView2Versions, 1, TCoreWebView2DocumentTitleChangedEventHandler, DocumentTitleChanged),
      QH_WV_EVENT(TCoreWebView2Versions, 1, TCoreWebView2NewWindowRequestedEventHandler, NewWindowRequested),
      QH_WV_EVENT(TCoreWebView2Versions, 1, TCoreWebView2FrameNavigationStartingEventHandler,
                  FrameNavigationStarting),
      QH_WV_EVENT(TCoreWebView2Versions, 1, TCoreWebView2FrameNavigationCompletedEventHandler,
                  FrameNavigationCompleted),
      QH_WV_EVENT(TCoreWebView2Versions, 1, TCoreWebView2WebResourceRequestedEventHandler, WebResourceRequested),
      QH_WV_EVENT(TCoreWebView2Versions, 1, TCoreWebView2ScriptDialogOpeningEventHandler, ScriptDialogOpening),
      QH_WV_EVENT(TCoreWebView2Versions, 1, TCoreWebView2PermissionRequestedEventHandler, PermissionRequested),
      QH_WV_EVENT(TCoreWebView2Versions, 1, TCoreWebView2ProcessFailedEventHandler, ProcessFailed),
      QH_WV_EVENT(TCoreWebView2Versions, 1, TCoreWebView2WebMessageReceivedEventHandler, WebMessageReceived),
      QH_WV_EVENT(TCoreWebView2Versions, 1, TCoreWebView2ContainsFullScreenElementChangedEventHandler,
                  ContainsFullScreenElementChanged),
      QH_WV_EVENT(TCoreWebView2Versions, 1, TCoreWebView2WindowCloseRequestedEventHandler, WindowCloseRequested),
      QH_WV_EVENT(TCoreWebView2Versions, 2, TCoreWebView2WebResourceResponseReceivedEventHandler,
                  WebResourceResponseReceived),
      QH_WV_EVENT(TCoreWebView2Versions, 2, TCoreWebView2DOMContentLoadedEventHandler, DOMContentLoaded),
      QH_WV_EVENT(TCoreWebView2Versions, 4, TCoreWebView2FrameCreatedEventHandler, FrameCreated),
      QH_WV_EVENT(TCoreWebView2Versions, 4, TCoreWebView2DownloadStartingEventHandler, DownloadStarting),
      QH_WV_EVENT(TCoreWebView2Versions, 5, TCoreWebView2ClientCertificateRequestedEventHandler,
                  ClientCertificateRequested),
      QH_WV_EVENT(TCoreWebView2Versions, 8, TCoreWebView2IsMutedChangedEventHandler, IsMutedChanged),
      QH_WV_EVENT(TCoreWebView2Versions, 8, TCoreWebView2IsDocumentPlayingAudioChangedEventHandler,
                  IsDocumentPlayingAudioChanged),
      QH_WV_EVENT(TCoreWebView2Versions, 9, TCoreWebView2IsDefaultDownloadDialogOpenChangedEventHandler,
                  IsDefaultDownloadDialogOpenChanged),
      QH_WV_EVENT(TCoreWebView2Versions, 10, TCoreWebView2BasicAuthenticationRequestedEventHandler,
                  BasicAuthenticationRequested),
      QH_WV_EVENT(TCoreWebView2Versions, 11, TCoreWebView2ContextMenuRequestedEventHandler, ContextMenuRequested),
      QH_WV_EVENT(TCoreWebView2Versions, 12, TCoreWebView2StatusBarTextChangedEventHandler, StatusBarTextChanged),
      QH_WV_EVENT(TCoreWebView2Versions, 14, TCoreWebView2ServerCertificateErrorDetectedEventHandler,
                  ServerCertificateErrorDetected),
      QH_WV_EVENT(TCoreWebView2Versions, 15, TCoreWebView2FaviconChangedEventHandler, FaviconChanged),
      QH_WV_EVENT(TCoreWebView2Versions, 18, TCoreWebView2LaunchingExternalUriSchemeEventHandler,
                  LaunchingExternalUriScheme),
      QH_WV_EVENT(TCoreWebView2Versions, 24, TCoreWebView2NotificationReceivedEventHandler, NotificationReceived),
      QH_WV_EVENT(TCoreWebView2Versions, 25, TCoreWebView2SaveAsUIShowingEventHandler, SaveAsUIShowing),
      QH_WV_EVENT(TCoreWebView2Versions, 26, TCoreWebView2SaveFileSecurityCheckStartingEventHandler,
                  SaveFileSecurityCheckStarting),
      QH_WV_EVENT(TCoreWebView2Versions, 27, TCoreWebView2ScreenCaptureStartingEventHandler,
                  ScreenCaptureStarting)>;

  // Filled by AddAllBrowserEvents in table order and emptied by RemoveAllEvents.
  TEvents FEvents;
  // The last frame id read successfully; what FrameId answers when a read fails.
  uint32_t FFrameIDCopy = 0;
  // The DevTools events subscribed so far, with their tokens at the same index.
  std::vector<wvstring> FDevToolsEventNames;
  // Must grow and shrink in step with FDevToolsEventNames, or a name would be paired with another
  // event's token.
  std::vector<EventRegistrationToken> FDevToolsEventTokens;
};

}  // namespace qh
