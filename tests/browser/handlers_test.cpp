/*
 * Checks the handler objects that carry engine callbacks to an owner's event interface. Owners
 * here ignore reference counting and hand out an events link. RouteOf builds one handler, calls
 * Invoke with zeroed arguments and reports which owner method ran. The tests then cover ids and
 * names bound at construction, E_FAIL when no owner or a destroyed one is reached, the owner's
 * answer passed back, exceptions contained and logged, work deferred by AfterEngineCalls until the
 * outermost engine call returns, and the handler's own COM interfaces and lifetime.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "browser/handlers.h"
#include "support/log_capture.h"
#include "support/pump.h"
#include "ui/ui_thread.h"

namespace qh {
namespace {

// An owner of an events interface whose life is its own, as the loader and the
// browser component are.
template <class Events>
class UncountedEvents : public Events {
public:
  // Owners are reached through their events link, not queried, so every interface request fails
  // and the out pointer is nulled.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Counting is a no-op returning ULONG(-1), so the owner lives as long as the test's variable or
  // unique_ptr holds it, whatever handlers reference it.
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(-1); }
  ULONG STDMETHODCALLTYPE Release() override { return ULONG(-1); }
  // Links come from link_, which is built from this. ACallAfterTheOwnerIsGoneFindsNobody expects a
  // handler invoked after the owner's destruction to get E_FAIL.
  TWVEventsLinkRef<Events> EventsLink() override { return link_.Link(); }

private:
  TWVEventsLinkOwner<Events> link_{this};
};

// A browser component that only notes which of its methods the engine reached.
class RecordingBrowserEvents : public UncountedEvents<IWVBrowserEvents> {
public:

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Expands once per entry of QH_WV_BROWSER_EVENTS into an override that records the method's own
// name. L"" #name pastes the stringized name into a wide literal, and every override returns
// answer.
#define QH_RECORD_BROWSER_EVENT(name, parameters) \
  HRESULT STDMETHODCALLTYPE name parameters override { return Record(L"" #name); }
  QH_WV_BROWSER_EVENTS(QH_RECORD_BROWSER_EVENT)
#undef QH_RECORD_BROWSER_EVENT
#pragma GCC diagnostic pop

  std::vector<std::wstring> calls;
  // Returned by every recorded browser method; PassTheOwnersAnswerBack sets it to S_FALSE to see
  // it come back out of Invoke.
  HRESULT answer = S_OK;

protected:
  HRESULT Record(const wchar_t* name) {
    calls.push_back(name);
    return answer;
  }
};

// Loader-side owner: records one name per method and always answers S_OK.
class RecordingLoaderEvents : public UncountedEvents<IWVLoaderEvents> {
public:
  HRESULT STDMETHODCALLTYPE EnvironmentCompleted(HRESULT, ICoreWebView2Environment*) override {
    return Record(L"EnvironmentCompleted");
  }
  HRESULT STDMETHODCALLTYPE NewBrowserVersionAvailable(ICoreWebView2Environment*, IUnknown*) override {
    return Record(L"NewBrowserVersionAvailable");
  }
  HRESULT STDMETHODCALLTYPE BrowserProcessExited(ICoreWebView2Environment*,
                                                 ICoreWebView2BrowserProcessExitedEventArgs*) override {
    return Record(L"BrowserProcessExited");
  }
  HRESULT STDMETHODCALLTYPE ProcessInfosChanged(ICoreWebView2Environment*, IUnknown*) override {
    return Record(L"ProcessInfosChanged");
  }

  std::vector<std::wstring> calls;

private:
  HRESULT Record(const wchar_t* name) {
    calls.push_back(name);
    return S_OK;
  }
};

// Takes apart the type of a handler's Invoke member pointer to get its parameter list as a tuple.
// The primary template is left undefined, so only HRESULT-returning member functions match.
template <class InvokeType>
struct InvokeArguments;
template <class Interface, class... Args>
struct InvokeArguments<HRESULT (Interface::*)(Args...)> {
  using Tuple = std::tuple<Args...>;
};

// Any values after the owner go to the handler's constructor, such as the ids and names some
// handlers carry. calls is cleared after construction, so only what Invoke triggers counts.
// Exactly one recorded call gives its name. Anything else gives a count such as L"(2 calls)" or
// L"(0 calls)", which then fails the comparison visibly.
template <class Handler, class Events, class... Values>
std::wstring RouteOf(Events& events, Values... values) {
  auto handler = MakeComObject<Handler>(&events, values...);
  // Value-initialized, so every pointer argument is null and every code or number zero.
  typename InvokeArguments<decltype(&Handler::Invoke)>::Tuple arguments{};
  events.calls.clear();
  // std::apply spreads the zeroed tuple over Invoke's parameters, whatever their number.
  HRESULT result = std::apply([&](auto... a) { return handler->Invoke(a...); }, arguments);
  EXPECT_EQ(result, S_OK);
  return events.calls.size() == 1 ? events.calls[0] : L"(" + std::to_wstring(events.calls.size()) + L" calls)";
}

// The whole table is built before checking, so every wrong route is reported, not just the first.
// Handlers that carry an id or a name are given one here because their constructors need it.
TEST(HandlerObjects, EachCallsItsOwnMethodOfTheBrowser) {
  RecordingBrowserEvents b;
  const std::pair<std::wstring, std::wstring> routes[] = {
      {RouteOf<TCoreWebView2AcceleratorKeyPressedEventHandler>(b), L"HandleAcceleratorKeyPressed"},
      {RouteOf<TCoreWebView2CapturePreviewCompletedHandler>(b), L"HandleCapturePreviewCompleted"},
      {RouteOf<TCoreWebView2ContainsFullScreenElementChangedEventHandler>(b), L"HandleContainsFullScreenElementChanged"},
      {RouteOf<TCoreWebView2ContentLoadingEventHandler>(b), L"HandleContentLoading"},
      {RouteOf<TCoreWebView2CreateCoreWebView2ControllerCompletedHandler>(b), L"HandleControllerCompleted"},
      {RouteOf<TCoreWebView2DevToolsProtocolEventReceivedEventHandler>(b, wvstring(L"e"), 1), L"HandleDevToolsProtocolEventReceived"},
      {RouteOf<TCoreWebView2DocumentTitleChangedEventHandler>(b), L"HandleDocumentTitleChanged"},
      {RouteOf<TCoreWebView2EnvironmentCompletedHandler>(b), L"HandleEnvironmentCompleted"},
      {RouteOf<TCoreWebView2ExecuteScriptCompletedHandler>(b, 1), L"HandleExecuteScriptCompleted"},
      {RouteOf<TCoreWebView2FrameNavigationCompletedEventHandler>(b), L"HandleFrameNavigationCompleted"},
      {RouteOf<TCoreWebView2FrameNavigationStartingEventHandler>(b), L"HandleFrameNavigationStarting"},
      {RouteOf<TCoreWebView2GotFocusEventHandler>(b), L"HandleGotFocus"},
      {RouteOf<TCoreWebView2HistoryChangedEventHandler>(b), L"HandleHistoryChanged"},
      {RouteOf<TCoreWebView2LostFocusEventHandler>(b), L"HandleLostFocus"},
      {RouteOf<TCoreWebView2MoveFocusRequestedEventHandler>(b), L"HandleMoveFocusRequested"},
      {RouteOf<TCoreWebView2NavigationCompletedEventHandler>(b), L"HandleNavigationCompleted"},
      {RouteOf<TCoreWebView2NavigationStartingEventHandler>(b), L"HandleNavigationStarting"},
      {RouteOf<TCoreWebView2NewWindowRequestedEventHandler>(b), L"HandleNewWindowRequested"},
      {RouteOf<TCoreWebView2PermissionRequestedEventHandler>(b), L"HandlePermissionRequested"},
      {RouteOf<TCoreWebView2ProcessFailedEventHandler>(b), L"HandleProcessFailed"},
      {RouteOf<TCoreWebView2ScriptDialogOpeningEventHandler>(b), L"HandleScriptDialogOpening"},
      {RouteOf<TCoreWebView2SourceChangedEventHandler>(b), L"HandleSourceChanged"},
      {RouteOf<TCoreWebView2WebMessageReceivedEventHandler>(b), L"HandleWebMessageReceived"},
      {RouteOf<TCoreWebView2WebResourceRequestedEventHandler>(b), L"HandleWebResourceRequested"},
      {RouteOf<TCoreWebView2WindowCloseRequestedEventHandler>(b), L"HandleWindowCloseRequested"},
      {RouteOf<TCoreWebView2ZoomFactorChangedEventHandler>(b), L"HandleZoomFactorChanged"},
      {RouteOf<TCoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler>(b), L"HandleCompositionControllerCompleted"},
      {RouteOf<TCoreWebView2CursorChangedEventHandler>(b), L"HandleCursorChanged"},
      {RouteOf<TCoreWebView2BrowserProcessExitedEventHandler>(b), L"HandleBrowserProcessExited"},
      {RouteOf<TCoreWebView2RasterizationScaleChangedEventHandler>(b), L"HandleRasterizationScaleChanged"},
      {RouteOf<TCoreWebView2WebResourceResponseReceivedEventHandler>(b), L"HandleWebResourceResponseReceived"},
      {RouteOf<TCoreWebView2DOMContentLoadedEventHandler>(b), L"HandleDOMContentLoaded"},
      {RouteOf<TCoreWebView2GetCookiesCompletedHandler>(b), L"HandleGetCookiesCompleted"},
      {RouteOf<TCoreWebView2TrySuspendCompletedHandler>(b), L"HandleTrySuspendCompleted"},
      {RouteOf<TCoreWebView2FrameCreatedEventHandler>(b), L"HandleFrameCreated"},
      {RouteOf<TCoreWebView2DownloadStartingEventHandler>(b), L"HandleDownloadStarting"},
      {RouteOf<TCoreWebView2ClientCertificateRequestedEventHandler>(b), L"HandleClientCertificateRequested"},
      {RouteOf<TCoreWebView2PrintToPdfCompletedHandler>(b), L"HandlePrintToPdfCompleted"},
      {RouteOf<TCoreWebView2BytesReceivedChangedEventHandler>(b, 1), L"HandleBytesReceivedChanged"},
      {RouteOf<TCoreWebView2EstimatedEndTimeChangedEventHandler>(b, 1), L"HandleEstimatedEndTimeChanged"},
      {RouteOf<TCoreWebView2StateChangedEventHandler>(b, 1), L"HandleDownloadStateChanged"},
      {RouteOf<TCoreWebView2CallDevToolsProtocolMethodCompletedHandler>(b, 1), L"HandleDevToolsMethodCompleted"},
      {RouteOf<TCoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(b), L"HandleAddScriptToExecuteOnDocumentCreatedCompleted"},
      {RouteOf<TCoreWebView2IsMutedChangedEventHandler>(b), L"HandleIsMutedChanged"},
      {RouteOf<TCoreWebView2IsDocumentPlayingAudioChangedEventHandler>(b), L"HandleIsDocumentPlayingAudioChanged"},
      {RouteOf<TCoreWebView2IsDefaultDownloadDialogOpenChangedEventHandler>(b), L"HandleIsDefaultDownloadDialogOpenChanged"},
      {RouteOf<TCoreWebView2ProcessInfosChangedEventHandler>(b), L"HandleProcessInfosChanged"},
      {RouteOf<TCoreWebView2BasicAuthenticationRequestedEventHandler>(b), L"HandleBasicAuthenticationRequested"},
      {RouteOf<TCoreWebView2ContextMenuRequestedEventHandler>(b), L"HandleContextMenuRequested"},
      {RouteOf<TCoreWebView2StatusBarTextChangedEventHandler>(b), L"HandleStatusBarTextChanged"},
      {RouteOf<TCoreWebView2ClearBrowsingDataCompletedHandler>(b), L"HandleClearBrowsingDataCompleted"},
      {RouteOf<TCoreWebView2ClearServerCertificateErrorActionsCompletedHandler>(b), L"HandleServerCertificateErrorActionsCompleted"},
      {RouteOf<TCoreWebView2ServerCertificateErrorDetectedEventHandler>(b), L"HandleServerCertificateErrorDetected"},
      {RouteOf<TCoreWebView2FaviconChangedEventHandler>(b), L"HandleFaviconChanged"},
      {RouteOf<TCoreWebView2GetFaviconCompletedHandler>(b), L"HandleGetFaviconCompleted"},
      {RouteOf<TCoreWebView2PrintCompletedHandler>(b), L"HandlePrintCompleted"},
      {RouteOf<TCoreWebView2PrintToPdfStreamCompletedHandler>(b), L"HandlePrintToPdfStreamCompleted"},
      {RouteOf<TCoreWebView2GetNonDefaultPermissionSettingsCompletedHandler>(b), L"HandleGetNonDefaultPermissionSettingsCompleted"},
      {RouteOf<TCoreWebView2SetPermissionStateCompletedHandler>(b), L"HandleSetPermissionStateCompleted"},
      {RouteOf<TCoreWebView2LaunchingExternalUriSchemeEventHandler>(b), L"HandleLaunchingExternalUriScheme"},
      {RouteOf<TCoreWebView2GetProcessExtendedInfosCompletedHandler>(b), L"HandleGetProcessExtendedInfosCompleted"},
      {RouteOf<TCoreWebView2ProfileAddBrowserExtensionCompletedHandler>(b), L"HandleProfileAddBrowserExtensionCompleted"},
      {RouteOf<TCoreWebView2ProfileGetBrowserExtensionsCompletedHandler>(b), L"HandleProfileGetBrowserExtensionsCompleted"},
      {RouteOf<TCoreWebView2ProfileDeletedEventHandler>(b), L"HandleProfileDeleted"},
      {RouteOf<TCoreWebView2ExecuteScriptWithResultCompletedHandler>(b, 1), L"HandleExecuteScriptWithResultCompleted"},
      {RouteOf<TCoreWebView2NonClientRegionChangedEventHandler>(b), L"HandleNonClientRegionChanged"},
      {RouteOf<TCoreWebView2NotificationReceivedEventHandler>(b), L"HandleNotificationReceived"},
      {RouteOf<TCoreWebView2SaveAsUIShowingEventHandler>(b), L"HandleSaveAsUIShowing"},
      {RouteOf<TCoreWebView2ShowSaveAsUICompletedHandler>(b), L"HandleShowSaveAsUICompleted"},
      {RouteOf<TCoreWebView2SaveFileSecurityCheckStartingEventHandler>(b), L"HandleSaveFileSecurityCheckStarting"},
      {RouteOf<TCoreWebView2ScreenCaptureStartingEventHandler>(b), L"HandleScreenCaptureStarting"},
      {RouteOf<TCoreWebView2FindActiveMatchIndexChangedEventHandler>(b), L"HandleFindActiveMatchIndexChanged"},
      {RouteOf<TCoreWebView2FindMatchCountChangedEventHandler>(b), L"HandleFindMatchCountChanged"},
      {RouteOf<TCoreWebView2FindStartCompletedHandler>(b), L"HandleFindStartCompleted"},
  };
  // Each pair holds the recorded method name (or call count) and the name that handler must reach.
  for (const auto& [called, expected] : routes) EXPECT_EQ(called, expected);
}

// The same handler types that route to the browser above reach the loader's methods when built
// with loader events. RouteOf's single-call check shows nothing else was called.
TEST(HandlerObjects, LoaderHandlersCallTheLoaderAndNeverTheBrowser) {
  RecordingLoaderEvents loader;
  EXPECT_EQ(RouteOf<TCoreWebView2EnvironmentCompletedHandler>(loader), L"EnvironmentCompleted");
  EXPECT_EQ(RouteOf<TCoreWebView2NewBrowserVersionAvailableEventHandler>(loader),
            L"NewBrowserVersionAvailable");
  EXPECT_EQ(RouteOf<TCoreWebView2BrowserProcessExitedEventHandler>(loader), L"BrowserProcessExited");
  EXPECT_EQ(RouteOf<TCoreWebView2ProcessInfosChangedEventHandler>(loader), L"ProcessInfosChanged");
}

// Keeps what the id-carrying methods received.
class ArgumentRecorder : public RecordingBrowserEvents {
public:
  // Joins code, JSON and id with bars, so the order and source of each argument show in one
  // string.
  HRESULT STDMETHODCALLTYPE HandleExecuteScriptCompleted(HRESULT code, LPCWSTR json,
                                                         int32_t id) override {
    received.push_back(std::to_wstring(code) + L"|" + json + L"|" + std::to_wstring(id));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE HandleDevToolsProtocolEventReceived(
      ICoreWebView2* sender, ICoreWebView2DevToolsProtocolEventReceivedEventArgs* args,
      const wvstring& name, int32_t id) override {
    // std::to_wstring of a comparison yields 1 or 0, so "1|1|..." proves the engine's sender and
    // args arrived unchanged.
    received.push_back(std::to_wstring(sender == fakeSender) + L"|" +
                       std::to_wstring(args == fakeArgs) + L"|" + name + L"|" +
                       std::to_wstring(id));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE HandleBytesReceivedChanged(ICoreWebView2DownloadOperation*, IUnknown*,
                                                       int32_t id) override {
    received.push_back(L"bytes " + std::to_wstring(id));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE HandleEstimatedEndTimeChanged(ICoreWebView2DownloadOperation*,
                                                          IUnknown*, int32_t id) override {
    received.push_back(L"time " + std::to_wstring(id));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE HandleDownloadStateChanged(ICoreWebView2DownloadOperation*, IUnknown*,
                                                       int32_t id) override {
    received.push_back(L"state " + std::to_wstring(id));
    return S_OK;
  }

  std::vector<std::wstring> received;
  // Distinct non-null addresses, only compared and never used as objects.
  ICoreWebView2* fakeSender = reinterpret_cast<ICoreWebView2*>(0x1000);
  ICoreWebView2DevToolsProtocolEventReceivedEventArgs* fakeArgs =
      reinterpret_cast<ICoreWebView2DevToolsProtocolEventReceivedEventArgs*>(0x2000);
};

// Seven is invoked before five and each record carries its own number, so the id is bound when the
// handler is made, not taken from call order.
TEST(HandlerObjects, CompletionsCarryTheIdTheirCallWasMadeWith) {
  ArgumentRecorder events;
  auto five = MakeComObject<TCoreWebView2ExecuteScriptCompletedHandler>(&events, 5);
  auto seven = MakeComObject<TCoreWebView2ExecuteScriptCompletedHandler>(&events, 7);
  EXPECT_EQ(seven->Invoke(S_OK, L"\"b\""), S_OK);
  EXPECT_EQ(five->Invoke(E_FAIL, L"null"), S_OK);
  auto devTools = MakeComObject<TCoreWebView2DevToolsProtocolEventReceivedEventHandler>(
      &events, wvstring(L"Page.loadEventFired"), 3);
  EXPECT_EQ(devTools->Invoke(events.fakeSender, events.fakeArgs), S_OK);
  EXPECT_EQ(events.received, (std::vector<std::wstring>{
                                 L"0|\"b\"|7", std::to_wstring(E_FAIL) + L"|null|5",
                                 L"1|1|Page.loadEventFired|3"}));
}

// Two rounds with the same id show that the id is not consumed by the first call.
TEST(HandlerObjects, ADownloadsChangeHandlersDeliverItsIdOnEveryCall) {
  ArgumentRecorder events;
  auto bytes = MakeComObject<TCoreWebView2BytesReceivedChangedEventHandler>(&events, 42);
  auto time = MakeComObject<TCoreWebView2EstimatedEndTimeChangedEventHandler>(&events, 42);
  auto state = MakeComObject<TCoreWebView2StateChangedEventHandler>(&events, 42);
  for (int i = 0; i < 2; ++i) {
    bytes->Invoke(nullptr, nullptr);
    time->Invoke(nullptr, nullptr);
    state->Invoke(nullptr, nullptr);
  }
  EXPECT_EQ(events.received,
            (std::vector<std::wstring>{L"bytes 42", L"time 42", L"state 42", L"bytes 42",
                                       L"time 42", L"state 42"}));
}

// The casts pick the browser-only and the loader-or-browser constructor; with a null owner, each
// Invoke answers E_FAIL.
TEST(HandlerObjects, WithoutAnOwnerEveryInvokeFails) {
  auto plain = MakeComObject<TCoreWebView2NavigationStartingEventHandler>(
      static_cast<IWVBrowserEvents*>(nullptr));
  EXPECT_EQ(plain->Invoke(nullptr, nullptr), E_FAIL);
  auto dual = MakeComObject<TCoreWebView2EnvironmentCompletedHandler>(
      static_cast<IWVLoaderEvents*>(nullptr));
  EXPECT_EQ(dual->Invoke(S_OK, nullptr), E_FAIL);
}

// The owner is destroyed while the handler still lives; the late call must not reach freed memory
// and answers E_FAIL.
TEST(HandlerObjects, ACallAfterTheOwnerIsGoneFindsNobody) {
  auto owner = std::make_unique<RecordingBrowserEvents>();
  auto handler = MakeComObject<TCoreWebView2ExecuteScriptCompletedHandler>(owner.get(), 1);
  owner.reset();
  EXPECT_EQ(handler->Invoke(S_OK, L"late"), E_FAIL);
}

// The owner's S_FALSE comes back unchanged instead of being turned into S_OK.
TEST(HandlerObjects, PassTheOwnersAnswerBack) {
  RecordingBrowserEvents events;
  events.answer = S_FALSE;
  auto handler = MakeComObject<TCoreWebView2HistoryChangedEventHandler>(&events);
  EXPECT_EQ(handler->Invoke(nullptr, nullptr), S_FALSE);
}

class ThrowingEvents : public RecordingBrowserEvents {
public:
  HRESULT STDMETHODCALLTYPE HandleSourceChanged(ICoreWebView2*,
                                                ICoreWebView2SourceChangedEventArgs*) override {
    throw std::runtime_error("handler failed");
  }
};

// Whatever the owner throws, also what no std::exception is, stops at the
// handler and is logged with its text.
class TextThrowingEvents : public RecordingBrowserEvents {
public:
  HRESULT STDMETHODCALLTYPE HandleSourceChanged(ICoreWebView2*,
                                                ICoreWebView2SourceChangedEventArgs*) override {
    throw std::wstring(L"thrown text");
  }
};

TEST(HandlerObjects, AnExceptionOfTheOwnerStopsAtTheHandler) {
  test::LogCapture log;
  ThrowingEvents events;
  auto handler = MakeComObject<TCoreWebView2SourceChangedEventHandler>(&events);
  EXPECT_EQ(handler->Invoke(nullptr, nullptr), E_FAIL);
  TextThrowingEvents textEvents;
  auto textHandler = MakeComObject<TCoreWebView2SourceChangedEventHandler>(&textEvents);
  EXPECT_EQ(textHandler->Invoke(nullptr, nullptr), E_FAIL);
  EXPECT_TRUE(log.Contains(L".Invoke error : handler failed"));
  EXPECT_TRUE(log.Contains(L".Invoke error : thrown text"));
  EXPECT_EQ(handler->Invoke(nullptr, nullptr), E_FAIL);  // and it goes on answering
}

// An owner whose event runs a loop of its own, in which the engine calls again
// (the nested call) and something asks to wait until the engine's calls have
// returned.
class NestingEvents : public RecordingBrowserEvents {
public:
  // The nested Invoke stands for the engine calling back during the outer call. The 50 ms pump
  // gives queued work a chance to run too early: the expected list has no entry from inside the
  // outer call.
  HRESULT STDMETHODCALLTYPE HandleSourceChanged(ICoreWebView2*, ICoreWebView2SourceChangedEventArgs*) override {
    seen.push_back(InsideEngineCall() ? L"outer inside" : L"outer outside");
    auto nested = MakeComObject<TCoreWebView2HistoryChangedEventHandler>(this);
    nested->Invoke(nullptr, nullptr);
    test::PumpFor(std::chrono::milliseconds(50));
    seen.push_back(L"outer returns");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE HandleHistoryChanged(ICoreWebView2*, IUnknown*) override {
    // The queued work notes whether it ran inside an engine call; the test expects plain "after".
    AfterEngineCalls([this] { seen.push_back(InsideEngineCall() ? L"after, inside" : L"after"); });
    return S_OK;
  }
  std::vector<std::wstring> seen;
};

// The UI message window is fetched before any work is posted.
TEST(HandlerObjects, WhatWaitsForTheEngineRunsOnceItsOutermostCallHasReturned) {
  ui::MessageWindow();
  EXPECT_FALSE(InsideEngineCall());
  NestingEvents events;
  auto handler = MakeComObject<TCoreWebView2SourceChangedEventHandler>(&events);
  // When the outermost Invoke has returned, InsideEngineCall is false again, yet the queued work
  // has not run; it runs only once messages are pumped.
  EXPECT_EQ(handler->Invoke(nullptr, nullptr), S_OK);
  EXPECT_FALSE(InsideEngineCall());
  // Three entries mean the outer start, the outer return and the deferred work, in that order.
  ASSERT_TRUE(test::PumpUntil([&] { return events.seen.size() == 3; }));
  EXPECT_EQ(events.seen, (std::vector<std::wstring>{L"outer inside", L"outer returns", L"after"}));

  // Outside every call it is only posted.
  bool ran = false;
  // Without an active engine call, the work is not run inline; it waits for the message pump.
  AfterEngineCalls([&] { ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_TRUE(test::PumpUntil([&] { return ran; }));
}

// A got-focus handler answers the engine's focus-changed interface and IUnknown but not an
// unrelated handler interface.
TEST(HandlerObjects, AnswerTheirEngineInterfaceAndLiveByTheirReferences) {
  RecordingBrowserEvents events;
  auto handler = MakeComObject<TCoreWebView2GotFocusEventHandler>(&events);
  ComPtr<ICoreWebView2FocusChangedEventHandler> engineSide =
      handler.query<ICoreWebView2FocusChangedEventHandler>();
  ASSERT_TRUE(engineSide);
  EXPECT_TRUE(handler.query<IUnknown>());
  EXPECT_FALSE(handler.query<ICoreWebView2NavigationStartingEventHandler>());
  handler.reset();
  // The engine's reference alone keeps it alive.
  EXPECT_EQ(engineSide->Invoke(nullptr, nullptr), S_OK);
  // A Release result of 0 shows that the query's reference was the last. detach keeps ComPtr from
  // releasing it a second time.
  EXPECT_EQ(engineSide.get()->Release(), 0u);
  engineSide.detach();
}

}  // namespace
}  // namespace qh
