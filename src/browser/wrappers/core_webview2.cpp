/*
 * Carries out the web view wrapper, routing each member to the version that offers it.
 * Asynchronous calls whose outcome goes to the browser component build a handler object through
 * CallWithHandler. Calls that take the caller's own handler pass it straight to the engine.
 * Besides the event table, the wrapper keeps two parallel lists holding the names and tokens of
 * DevTools protocol subscriptions. SubscribeToDevToolsProtocolEvent grows these lists and
 * UnsubscribeAllDevToolsProtocolEvents empties them, while RemoveAllEvents runs both removals and
 * is called from the destructor.
 */
#include "browser/wrappers/core_webview2.h"

#include <algorithm>

namespace qh {
namespace {

// An asynchronous operation reported to the browser component: a handler object
// for the component goes to the engine with the call.
template <class Handler, class Intf, class Owner, class... Params, class... Args>
bool CallWithHandler(const ComPtr<Intf>& aIntf, HRESULT (STDMETHODCALLTYPE Owner::*aMethod)(Params...),
                     IWVBrowserEvents* aBrowserComponent, std::tuple<Args...> aArgs,
                     const auto&... aHandlerValues) {
  // Checked here, before any handler object is built, so a missing version costs no handler.
  if (!aIntf) return false;
  // The handler carries the component and any extra values, such as the execution id, so the
  // component can match the completion to its call.
  auto handler = MakeComObject<Handler>(aBrowserComponent, aHandlerValues...);
  // The engine arguments are references gathered by std::tie. They are unpacked in order and the
  // handler is appended as the last argument, so an empty std::tie() passes the handler alone.
  return std::apply(
      [&](const auto&... args) { return EngineCall(aIntf, aMethod, args..., handler.get()); }, aArgs);
}

}  // namespace

TCoreWebView2::TCoreWebView2(ICoreWebView2* aBaseIntf) : TCoreWebView2Versions(aBaseIntf) {}

// Subscriptions go before the references: each is removed through the version
// it was made on, which must still be held.
TCoreWebView2::~TCoreWebView2() { RemoveAllEvents(); }

void TCoreWebView2::RemoveAllEvents() {
  RemoveEventsGuarded(L"TCoreWebView2.RemoveAllEvents", [this] {
    // Without a web view there is nothing to remove from.
    if (!Initialized()) return;
    FEvents.RemoveAll(*this);
    // The DevTools subscriptions live on receivers outside the event table, so they are removed
    // separately.
    UnsubscribeAllDevToolsProtocolEvents();
  });
}

// Walks the names from the last to the first; a receiver the engine no longer
// hands out is skipped.
void TCoreWebView2::UnsubscribeAllDevToolsProtocolEvents() {
  // With nothing recorded, or no web view to ask for receivers, the lists are left as they are.
  if (FDevToolsEventNames.empty() || !Initialized()) return;
  RemoveEventsGuarded(L"TCoreWebView2.UnsubscribeAllDevToolsProtocolEvents", [this] {
    // Counting down with i-- > 0 keeps the unsigned index from wrapping and handles an empty list;
    // names and tokens share each index.
    for (size_t i = FDevToolsEventNames.size(); i-- > 0;) {
      ComPtr<ICoreWebView2DevToolsProtocolEventReceiver> receiver;
      // Only names and tokens are stored, so the receiver is fetched again for each name.
      if (SUCCEEDED(Intf<1>()->GetDevToolsProtocolEventReceiver(FDevToolsEventNames[i].c_str(), receiver.put())) &&
          receiver) {
        // The token saved at subscription identifies which handler to remove.
        receiver->remove_DevToolsProtocolEventReceived(FDevToolsEventTokens[i]);
      }
    }
  });
  // Emptied also when the walk ended early: a name left behind would refuse a
  // later subscription of the same event.
  FDevToolsEventNames.clear();
  FDevToolsEventTokens.clear();
}

bool TCoreWebView2::AddAllBrowserEvents(IWVBrowserEvents* aBrowserComponent) {
  return FEvents.AddAll(*this, aBrowserComponent);
}

// Names match ordinally but ignore case, so Page.loadEventFired and page.loadeventfired count as
// one event.
bool TCoreWebView2::HasDevToolsEvent(const wvstring& aEventName) const {
  return std::any_of(FDevToolsEventNames.begin(), FDevToolsEventNames.end(), [&](const wvstring& name) {
    return CompareStringOrdinal(name.c_str(), static_cast<int>(name.size()), aEventName.c_str(),
                                static_cast<int>(aEventName.size()), TRUE) == CSTR_EQUAL;
  });
}

bool TCoreWebView2::SubscribeToDevToolsProtocolEvent(const wvstring& aEventName, int32_t aEventID,
                                                     IWVBrowserEvents* aBrowserComponent) {
  // A second subscription of the same event, in any letter case, is refused rather than adding
  // another handler.
  if (!Initialized() || HasDevToolsEvent(aEventName)) return false;
  ComPtr<ICoreWebView2DevToolsProtocolEventReceiver> receiver;
  if (FAILED(Intf<1>()->GetDevToolsProtocolEventReceiver(aEventName.c_str(), receiver.put())) || !receiver)
    return false;
  EventRegistrationToken token{};
  // The handler carries the component, the event name and aEventID, so each incoming event can be
  // told apart; the token needed for later removal comes back in token.
  if (!EngineSubscribe<TCoreWebView2DevToolsProtocolEventReceivedEventHandler>(
          receiver, &ICoreWebView2DevToolsProtocolEventReceiver::add_DevToolsProtocolEventReceived, token,
          aBrowserComponent, aEventName, aEventID))
    return false;
  // Recorded only after the engine accepted the handler; name and token are pushed together so
  // they keep the same index.
  FDevToolsEventNames.push_back(aEventName);
  FDevToolsEventTokens.push_back(token);
  return true;
}

// Through the first version, which offers it: an engine without the second
// would otherwise give no settings, and so no browser at all.
QH_WV_READ(TCoreWebView2, ComPtr<ICoreWebView2Settings>, Settings, 1)
QH_WV_READ(TCoreWebView2, bool, CanGoBack, 1)
QH_WV_READ(TCoreWebView2, bool, CanGoForward, 1)
QH_WV_READ(TCoreWebView2, bool, ContainsFullScreenElement, 1)
QH_WV_READ(TCoreWebView2, wvstring, DocumentTitle, 1)
QH_WV_READ(TCoreWebView2, wvstring, Source, 1)
QH_WV_READ(TCoreWebView2, ComPtr<ICoreWebView2CookieManager>, CookieManager, 2)
QH_WV_READ(TCoreWebView2, ComPtr<ICoreWebView2Environment>, Environment, 2)
QH_WV_READ(TCoreWebView2, bool, IsSuspended, 3)
QH_WV_PROPERTY(TCoreWebView2, bool, IsMuted, 8)
QH_WV_READ(TCoreWebView2, bool, IsDocumentPlayingAudio, 8)
QH_WV_READ(TCoreWebView2, bool, IsDefaultDownloadDialogOpen, 9)
QH_WV_PROPERTY(TCoreWebView2, TWVDefaultDownloadDialogCornerAlignment, DefaultDownloadDialogCornerAlignment, 9)
QH_WV_PROPERTY(TCoreWebView2, POINT, DefaultDownloadDialogMargin, 9)
QH_WV_READ(TCoreWebView2, wvstring, StatusBarText, 12)
QH_WV_READ(TCoreWebView2, ComPtr<ICoreWebView2Profile>, Profile, 13)
QH_WV_PROPERTY(TCoreWebView2, TWVMemoryUsageTargetLevel, MemoryUsageTargetLevel, 19)
QH_WV_READ(TCoreWebView2, ComPtr<ICoreWebView2Find>, Find, 28)

QH_WV_READ_FROM(TCoreWebView2, uint32_t, BrowserProcessID, 1, get_BrowserProcessId)
QH_WV_READ_FROM(TCoreWebView2, wvstring, FaviconURI, 15, get_FaviconUri)

// A failed read answers the last id read successfully.
uint32_t TCoreWebView2::FrameId() {
  // FFrameIDCopy is the fallback: if an earlier read gave 7 and the engine now fails, 7 is
  // answered and kept.
  FFrameIDCopy = EngineRead<uint32_t>(Intf<20>(), &ICoreWebView2_20::get_FrameId, FFrameIDCopy);
  return FFrameIDCopy;
}

bool TCoreWebView2::ExecuteScript(const wvstring& JavaScript, int32_t aExecutionID,
                                  IWVBrowserEvents* aBrowserComponent) {
  // An empty script is refused before it reaches the engine; ExecuteScriptWithResult has no such
  // check.
  if (JavaScript.empty()) return false;
  return CallWithHandler<TCoreWebView2ExecuteScriptCompletedHandler>(
      Intf<1>(), &ICoreWebView2::ExecuteScript, aBrowserComponent, std::tie(JavaScript), aExecutionID);
}

bool TCoreWebView2::ExecuteScriptWithResult(const wvstring& JavaScript, int32_t aExecutionID,
                                            IWVBrowserEvents* aBrowserComponent) {
  // Needs version 21; without it the call answers false and no handler is built.
  return CallWithHandler<TCoreWebView2ExecuteScriptWithResultCompletedHandler>(
      Intf<21>(), &ICoreWebView2_21::ExecuteScriptWithResult, aBrowserComponent, std::tie(JavaScript),
      aExecutionID);
}

// Checked first, so an empty history answers false without calling the engine; GoForward does the
// same.
bool TCoreWebView2::GoBack() { return CanGoBack() && EngineCall(Intf<1>(), &ICoreWebView2::GoBack); }

bool TCoreWebView2::GoForward() { return CanGoForward() && EngineCall(Intf<1>(), &ICoreWebView2::GoForward); }

bool TCoreWebView2::Navigate(const wvstring& aURI) {
  return EngineCall(Intf<1>(), &ICoreWebView2::Navigate, aURI);
}

bool TCoreWebView2::NavigateToString(const wvstring& aHTMLContent) {
  return EngineCall(Intf<1>(), &ICoreWebView2::NavigateToString, aHTMLContent);
}

bool TCoreWebView2::NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* aRequest) {
  // Unlike the plain navigations, this one needs the second version.
  return EngineCall(Intf<2>(), &ICoreWebView2_2::NavigateWithWebResourceRequest, aRequest);
}

bool TCoreWebView2::Reload() { return EngineCall(Intf<1>(), &ICoreWebView2::Reload); }

bool TCoreWebView2::Stop() { return EngineCall(Intf<1>(), &ICoreWebView2::Stop); }

bool TCoreWebView2::OpenDevToolsWindow() { return EngineCall(Intf<1>(), &ICoreWebView2::OpenDevToolsWindow); }

bool TCoreWebView2::TrySuspend(ICoreWebView2TrySuspendCompletedHandler* aHandler) {
  // The caller's own handler goes to the engine, and the browser component is not involved.
  return EngineCall(Intf<3>(), &ICoreWebView2_3::TrySuspend, aHandler);
}

bool TCoreWebView2::Resume() { return EngineCall(Intf<3>(), &ICoreWebView2_3::Resume); }

bool TCoreWebView2::SetVirtualHostNameToFolderMapping(const wvstring& aHostName, const wvstring& aFolderPath,
                                                      TWVHostResourceAcccessKind aAccessKind) {
  // Maps the host name to the folder with the given access kind;
  // ClearVirtualHostNameToFolderMapping undoes it by host name.
  return EngineCall(Intf<3>(), &ICoreWebView2_3::SetVirtualHostNameToFolderMapping, aHostName, aFolderPath,
                    aAccessKind);
}

bool TCoreWebView2::ClearVirtualHostNameToFolderMapping(const wvstring& aHostName) {
  return EngineCall(Intf<3>(), &ICoreWebView2_3::ClearVirtualHostNameToFolderMapping, aHostName);
}

bool TCoreWebView2::OpenTaskManagerWindow() { return EngineCall(Intf<6>(), &ICoreWebView2_6::OpenTaskManagerWindow); }

bool TCoreWebView2::PrintToPdf(const wvstring& aResultFilePath, ICoreWebView2PrintSettings* aPrintSettings,
                               ICoreWebView2PrintToPdfCompletedHandler* aHandler) {
  // Refuses an empty path, missing settings or a missing handler before calling the engine; the
  // other print calls pass theirs through as given.
  if (aResultFilePath.empty() || !aPrintSettings || !aHandler) return false;
  return EngineCall(Intf<7>(), &ICoreWebView2_7::PrintToPdf, aResultFilePath, aPrintSettings, aHandler);
}

bool TCoreWebView2::PostWebMessageAsJson(const wvstring& aWebMessageAsJson) {
  return EngineCall(Intf<1>(), &ICoreWebView2::PostWebMessageAsJson, aWebMessageAsJson);
}

bool TCoreWebView2::PostWebMessageAsString(const wvstring& aWebMessageAsString) {
  return EngineCall(Intf<1>(), &ICoreWebView2::PostWebMessageAsString, aWebMessageAsString);
}

bool TCoreWebView2::CallDevToolsProtocolMethod(const wvstring& aMethodName, const wvstring& aParametersAsJson,
                                               int32_t aExecutionID, IWVBrowserEvents* aBrowserComponent) {
  // The method name and its JSON parameters go first, then the handler that reports the result to
  // the component under aExecutionID.
  return CallWithHandler<TCoreWebView2CallDevToolsProtocolMethodCompletedHandler>(
      Intf<1>(), &ICoreWebView2::CallDevToolsProtocolMethod, aBrowserComponent,
      std::tie(aMethodName, aParametersAsJson), aExecutionID);
}

bool TCoreWebView2::CallDevToolsProtocolMethodForSession(const wvstring& aSessionId, const wvstring& aMethodName,
                                                         const wvstring& aParametersAsJson, int32_t aExecutionID,
                                                         IWVBrowserEvents* aBrowserComponent) {
  // Works as the call above but is addressed to one session, through version 11.
  return CallWithHandler<TCoreWebView2CallDevToolsProtocolMethodCompletedHandler>(
      Intf<11>(), &ICoreWebView2_11::CallDevToolsProtocolMethodForSession, aBrowserComponent,
      std::tie(aSessionId, aMethodName, aParametersAsJson), aExecutionID);
}

bool TCoreWebView2::AddWebResourceRequestedFilter(const wvstring& URI, TWVWebResourceContext ResourceContext) {
  return EngineCall(Intf<1>(), &ICoreWebView2::AddWebResourceRequestedFilter, URI, ResourceContext);
}

bool TCoreWebView2::RemoveWebResourceRequestedFilter(const wvstring& URI, TWVWebResourceContext ResourceContext) {
  return EngineCall(Intf<1>(), &ICoreWebView2::RemoveWebResourceRequestedFilter, URI, ResourceContext);
}

bool TCoreWebView2::AddWebResourceRequestedFilterWithRequestSourceKinds(
    const wvstring& uri, TWVWebResourceContext ResourceContext, TWVWebResourceRequestSourceKind requestSourceKinds) {
  // The request-source-kind variants need version 22, while the plain filter calls above use the
  // first.
  return EngineCall(Intf<22>(), &ICoreWebView2_22::AddWebResourceRequestedFilterWithRequestSourceKinds, uri,
                    ResourceContext, requestSourceKinds);
}

bool TCoreWebView2::RemoveWebResourceRequestedFilterWithRequestSourceKinds(
    const wvstring& uri, TWVWebResourceContext ResourceContext, TWVWebResourceRequestSourceKind requestSourceKinds) {
  return EngineCall(Intf<22>(), &ICoreWebView2_22::RemoveWebResourceRequestedFilterWithRequestSourceKinds, uri,
                    ResourceContext, requestSourceKinds);
}

bool TCoreWebView2::AddHostObjectToScript(const wvstring& aName, VARIANT& aObject) {
  // The engine receives the address of the caller's VARIANT, which must stay valid for the call.
  return EngineCall(Intf<1>(), &ICoreWebView2::AddHostObjectToScript, aName, &aObject);
}

bool TCoreWebView2::RemoveHostObjectFromScript(const wvstring& aName) {
  return EngineCall(Intf<1>(), &ICoreWebView2::RemoveHostObjectFromScript, aName);
}

bool TCoreWebView2::AddScriptToExecuteOnDocumentCreated(const wvstring& JavaScript,
                                                        IWVBrowserEvents* aBrowserComponent) {
  // The completion goes to the component, which receives the id that
  // RemoveScriptToExecuteOnDocumentCreated later takes.
  return CallWithHandler<TCoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
      Intf<1>(), &ICoreWebView2::AddScriptToExecuteOnDocumentCreated, aBrowserComponent, std::tie(JavaScript));
}

bool TCoreWebView2::RemoveScriptToExecuteOnDocumentCreated(const wvstring& aID) {
  return EngineCall(Intf<1>(), &ICoreWebView2::RemoveScriptToExecuteOnDocumentCreated, aID);
}

bool TCoreWebView2::OpenDefaultDownloadDialog() {
  return EngineCall(Intf<9>(), &ICoreWebView2_9::OpenDefaultDownloadDialog);
}

bool TCoreWebView2::CloseDefaultDownloadDialog() {
  return EngineCall(Intf<9>(), &ICoreWebView2_9::CloseDefaultDownloadDialog);
}

bool TCoreWebView2::ClearServerCertificateErrorActions(IWVBrowserEvents* aBrowserComponent) {
  // There are no engine arguments but the handler, hence the empty std::tie().
  return CallWithHandler<TCoreWebView2ClearServerCertificateErrorActionsCompletedHandler>(
      Intf<14>(), &ICoreWebView2_14::ClearServerCertificateErrorActions, aBrowserComponent, std::tie());
}

bool TCoreWebView2::GetFavicon(TWVFaviconImageFormat aFormat, IWVBrowserEvents* aBrowserComponent) {
  return CallWithHandler<TCoreWebView2GetFaviconCompletedHandler>(Intf<15>(), &ICoreWebView2_15::GetFavicon,
                                                                  aBrowserComponent, std::tie(aFormat));
}

// Print and the PDF stream take the caller's handler rather than one built for the component.
bool TCoreWebView2::Print(ICoreWebView2PrintSettings* aPrintSettings, ICoreWebView2PrintCompletedHandler* aHandler) {
  return EngineCall(Intf<16>(), &ICoreWebView2_16::Print, aPrintSettings, aHandler);
}

bool TCoreWebView2::ShowPrintUI(TWVPrintDialogKind aPrintDialogKind) {
  return EngineCall(Intf<16>(), &ICoreWebView2_16::ShowPrintUI, aPrintDialogKind);
}

bool TCoreWebView2::PrintToPdfStream(ICoreWebView2PrintSettings* aPrintSettings,
                                     ICoreWebView2PrintToPdfStreamCompletedHandler* aHandler) {
  return EngineCall(Intf<16>(), &ICoreWebView2_16::PrintToPdfStream, aPrintSettings, aHandler);
}

bool TCoreWebView2::PostSharedBufferToScript(ICoreWebView2SharedBuffer* aSharedBuffer, TWVSharedBufferAccess aAccess,
                                             const wvstring& aAdditionalDataAsJson) {
  // Needs version 17; the additional data travels as JSON text alongside the buffer.
  return EngineCall(Intf<17>(), &ICoreWebView2_17::PostSharedBufferToScript, aSharedBuffer, aAccess,
                    aAdditionalDataAsJson);
}

bool TCoreWebView2::PostWebMessageAsJsonWithAdditionalObjects(const wvstring& webMessageAsJson,
                                                              ICoreWebView2ObjectCollectionView* additionalObjects) {
  return EngineCall(Intf<23>(), &ICoreWebView2_23::PostWebMessageAsJsonWithAdditionalObjects, webMessageAsJson,
                    additionalObjects);
}

bool TCoreWebView2::ShowSaveAsUI(IWVBrowserEvents* aBrowserComponent) {
  // Needs version 25; the outcome reaches the component through the built handler.
  return CallWithHandler<TCoreWebView2ShowSaveAsUICompletedHandler>(Intf<25>(), &ICoreWebView2_25::ShowSaveAsUI,
                                                                    aBrowserComponent, std::tie());
}

bool TCoreWebView2::CapturePreview(TWVCapturePreviewImageFormat aImageFormat, IStream* aImageStream,
                                   IWVBrowserEvents* aBrowserComponent) {
  // The image is written into the caller's stream in the given format, and the component is told
  // when it is done.
  return CallWithHandler<TCoreWebView2CapturePreviewCompletedHandler>(
      Intf<1>(), &ICoreWebView2::CapturePreview, aBrowserComponent, std::tie(aImageFormat, aImageStream));
}

}  // namespace qh
