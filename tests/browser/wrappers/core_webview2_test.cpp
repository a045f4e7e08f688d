// The web view wrapper against the stand-in: its 34 event subscriptions, the
// DevTools events, the frame id and the operations with preconditions.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "browser/standin_wrapper_fixture.h"
#include "browser/wrappers/core_webview2.h"
#include "support/log_capture.h"
#include "standin/engine/com_object.h"
#include "support/pump.h"

namespace qh::test {
namespace {

// The web view's events in the order the browser component subscribes them.
const std::vector<std::wstring> kEventOrder = {
    L"NavigationStarting", L"NavigationCompleted", L"SourceChanged", L"HistoryChanged", L"ContentLoading",
    L"DocumentTitleChanged", L"NewWindowRequested", L"FrameNavigationStarting", L"FrameNavigationCompleted",
    L"WebResourceRequested", L"ScriptDialogOpening", L"PermissionRequested", L"ProcessFailed",
    L"WebMessageReceived", L"ContainsFullScreenElementChanged", L"WindowCloseRequested",
    L"WebResourceResponseReceived", L"DOMContentLoaded", L"FrameCreated", L"DownloadStarting",
    L"ClientCertificateRequested", L"IsMutedChanged", L"IsDocumentPlayingAudioChanged",
    L"IsDefaultDownloadDialogOpenChanged", L"BasicAuthenticationRequested", L"ContextMenuRequested",
    L"StatusBarTextChanged", L"ServerCertificateErrorDetected", L"FaviconChanged", L"LaunchingExternalUriScheme",
    L"NotificationReceived", L"SaveAsUIShowing", L"SaveFileSecurityCheckStarting", L"ScreenCaptureStarting"};

// The event names of the add_ (or remove_) calls in `calls`, in order.
std::vector<std::wstring> EventsOf(const std::vector<std::wstring>& calls, const std::wstring& verb) {
  std::vector<std::wstring> names;
  for (const std::wstring& call : calls) {
    // A call such as "ICoreWebView2::add_NavigationStarting(...)" matches "::add_"; calls without
    // that marker, such as remove_ calls when asking for "add", are skipped.
    size_t at = call.find(L"::" + verb + L"_");
    if (at == std::wstring::npos) continue;
    // The start skips the verb plus three characters, the two colons and the underscore. For
    // "add", start = at + 6, the first letter of the event name; the name ends at the following
    // '(' (or at the end of the string if there is none).
    size_t start = at + verb.size() + 3;
    names.push_back(call.substr(start, call.find(L'(', start) - start));
  }
  return names;
}

// A web view whose frame id reads fail while `failing` holds.
class FrameIdWebView : public qh::standin::ComObject<qh::standin::EngineStub<ICoreWebView2_20>> {
public:
  // While failing, the method leaves *id unwritten and returns E_FAIL, so the wrapper has no new
  // value to take.
  HRESULT STDMETHODCALLTYPE get_FrameId(UINT32* id) override {
    if (failing) return E_FAIL;
    *id = next;
    return S_OK;
  }
  // Public fields let the test switch between good and failing reads between calls to FrameId().
  bool failing = false;
  UINT32 next = 0;
};

using WebViewWrapper = StandinWrapperTest;

// A refused subscription loses its own event only, and the debug log names it.
TEST_F(WebViewWrapper, SubscribesTheEventsInOrderOnceEachAndRemovesThemAll) {
  // tried is how many leading names of kEventOrder should appear as add_ calls; subscribed is how
  // many live subscriptions the engine should gain; result is what AddAllBrowserEvents should
  // return.
  struct Case {
    const char* trace;
    unsigned cap;  // 0: every version
    const wchar_t* refused;  // the event whose subscription the engine refuses
    size_t tried;
    size_t subscribed;
    bool result;
  };
  // A cap of 26 drops only ScreenCaptureStarting, the 34th event. A cap of 10 stops before
  // ContextMenuRequested, the 26th, so 25 are tried. A cap of 1 allows NavigationStarting through
  // WindowCloseRequested, 16 events. A refused third event is still tried among all 34, but only
  // 33 subscribe.
  const Case cases[] = {
      {"every version", 0, nullptr, 34, 34, true},
      {"the newest event needs version 27", 27, nullptr, 34, 34, true},
      {"version 26 misses the last event", 26, nullptr, 33, 33, false},
      {"version 10 stops at the context menu (event 26)", 10, nullptr, 25, 25, false},
      {"version 1 has the first sixteen", 1, nullptr, 16, 16, false},
      {"the third event refused", 0, L"SourceChanged", 34, 33, false},
  };
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  for (const Case& test : cases) {
    SCOPED_TRACE(test.trace);
    // Reset comes before this case's cap and failure are set, so nothing from the previous case
    // carries over.
    control->Reset();
    if (test.cap) control->SetVersionCap(L"ICoreWebView2", test.cap);
    if (test.refused) control->FailCall((L"ICoreWebView2::add_" + std::wstring(test.refused)).c_str(), E_FAIL);
    // Counting from the current live total isolates the subscriptions this wrapper makes from the
    // browser session's own.
    const long before = LiveSubscriptions();
    {
      // The wrapper lives in its own block so that its destruction, checked after the block, can
      // be seen to remove every subscription.
      TCoreWebView2 webView(browser.webView.get());
      test::LogCapture log;
      // The result is true only when all 34 events subscribed; any capped or refused event makes
      // it false.
      EXPECT_EQ(test.result, webView.AddAllBrowserEvents(&component));
      EXPECT_EQ(std::vector<std::wstring>(kEventOrder.begin(), kEventOrder.begin() + test.tried),
                EventsOf(Calls(), L"add"));
      EXPECT_EQ(before + static_cast<long>(test.subscribed), LiveSubscriptions());
      std::vector<std::wstring> refusals = log.Lines();
      // Only the refusal lines are kept, so other debug output from the subscriptions does not
      // affect the count.
      std::erase_if(refusals, [](const std::wstring& line) {
        return line.find(L"refused the subscription") == std::wstring::npos;
      });
      EXPECT_EQ(refusals.size(), test.refused ? 1u : 0u);
      if (test.refused) {
        EXPECT_EQ(refusals[0], L"The engine refused the subscription to the event " + std::wstring(test.refused));
      }

      // Clearing the call log and the captured log lets the second call be judged alone.
      ClearCalls();
      log.Clear();
      // A second call returns false even when everything subscribed the first time, and it adds no
      // subscriptions.
      EXPECT_FALSE(webView.AddAllBrowserEvents(&component)) << "a second call";
      // Events missing because of the version cap are not tried again; only a refused event is, so
      // the expected list holds the refused name or nothing.
      EXPECT_EQ(std::vector<std::wstring>(test.refused ? 1 : 0, test.refused ? test.refused : L""),
                EventsOf(Calls(), L"add")) << "only the refused one is tried again";
      EXPECT_EQ(before + static_cast<long>(test.subscribed), LiveSubscriptions());
    }
    // After destruction the live count returns to where it started, so every subscription was
    // removed.
    EXPECT_EQ(before, LiveSubscriptions()) << "subscriptions left after destruction";
    // The call log was cleared before the second call, which made no new subscriptions, so the
    // remove_ calls here equal the subscribed count.
    EXPECT_EQ(test.subscribed, EventsOf(Calls(), L"remove").size());
  }
}

TEST_F(WebViewWrapper, EachEventReachesItsOwnMethodOfTheComponent) {
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  TCoreWebView2 webView(browser.webView.get());
  ASSERT_TRUE(webView.AddAllBrowserEvents(&component));

  struct Case {
    const wchar_t* event;
    const wchar_t* arguments;
    const wchar_t* method;
  };
  const Case cases[] = {
      {L"WebMessageReceived", LR"({"json":"{\"a\":1}"})", L"HandleWebMessageReceived"},
      {L"PermissionRequested", LR"({"kind":1})", L"HandlePermissionRequested"},
      {L"ContextMenuRequested", LR"({"x":3,"y":4})", L"HandleContextMenuRequested"},
      {L"DownloadStarting", LR"({"uri":"https://example.com/a.zip"})", L"HandleDownloadStarting"},
      {L"ProcessFailed", LR"({"kind":1})", L"HandleProcessFailed"},
      {L"ScriptDialogOpening", LR"({"message":"hi"})", L"HandleScriptDialogOpening"},
      {L"StatusBarTextChanged", LR"({"text":"Ready"})", L"HandleStatusBarTextChanged"},
      {L"ContainsFullScreenElementChanged", L"{}", L"HandleContainsFullScreenElementChanged"},
      {L"WindowCloseRequested", L"{}", L"HandleWindowCloseRequested"},
      {L"IsDocumentPlayingAudioChanged", L"{}", L"HandleIsDocumentPlayingAudioChanged"},
      {L"IsDefaultDownloadDialogOpenChanged", L"{}", L"HandleIsDefaultDownloadDialogOpenChanged"},
      {L"FaviconChanged", L"{}", L"HandleFaviconChanged"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << std::string(test.event, test.event + wcslen(test.event)));
    component.calls.clear();
    // Each event is raised with its JSON arguments; the handler runs only once the message loop is
    // pumped.
    ASSERT_EQ(S_OK, control->RaiseEvent(-1, test.event, test.arguments));
    EXPECT_TRUE(PumpUntil([&] { return !component.calls.empty(); }));
    // Exactly one component method is called, so an event reaches neither a neighbour's method nor
    // two methods.
    EXPECT_EQ(std::vector<std::wstring>{test.method}, component.calls);
  }

  // A navigation raises its events in the engine's order.
  component.calls.clear();
  ASSERT_TRUE(webView.Navigate(L"about:blank"));
  // The wait is on NavigationCompleted, after which the earlier navigation events are checked as
  // already delivered.
  ASSERT_TRUE(PumpUntil([&] { return component.Heard(L"HandleNavigationCompleted"); }));
  EXPECT_TRUE(component.Heard(L"HandleNavigationStarting"));
  EXPECT_TRUE(component.Heard(L"HandleSourceChanged"));
  EXPECT_TRUE(component.Heard(L"HandleContentLoading"));
  EXPECT_TRUE(component.Heard(L"HandleDOMContentLoaded"));
}

TEST_F(WebViewWrapper, DevToolsEventsAreSubscribedOncePerNameWhateverTheCase) {
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  const long before = LiveSubscriptions();
  {
    TCoreWebView2 webView(browser.webView.get());
    // Names are compared without regard to case, so the second spelling returns false and adds no
    // subscription, leaving two in all.
    EXPECT_TRUE(webView.SubscribeToDevToolsProtocolEvent(L"Network.requestWillBeSent", 7, &component));
    EXPECT_FALSE(webView.SubscribeToDevToolsProtocolEvent(L"network.REQUESTWILLBESENT", 8, &component));
    EXPECT_TRUE(webView.SubscribeToDevToolsProtocolEvent(L"Page.loadEventFired", 9, &component));
    EXPECT_EQ(before + 2, LiveSubscriptions());

    // A received DevTools event must reach the component's one DevTools handler.
    ASSERT_EQ(S_OK, control->RaiseEvent(-1, L"DevToolsProtocolEventReceived",
                                        LR"({"name":"Network.requestWillBeSent","params":{}})"));
    EXPECT_TRUE(PumpUntil([&] { return component.Heard(L"HandleDevToolsProtocolEventReceived"); }));
  }
  // Leaving the block destroys the wrapper and removes both DevTools subscriptions.
  EXPECT_EQ(before, LiveSubscriptions());

  // A refused receiver refuses the subscription and leaves the name free.
  control->FailCall(L"ICoreWebView2::GetDevToolsProtocolEventReceiver", E_FAIL);
  TCoreWebView2 webView(browser.webView.get());
  EXPECT_FALSE(webView.SubscribeToDevToolsProtocolEvent(L"Network.requestWillBeSent", 7, &component));
  control->FailCall(L"ICoreWebView2::GetDevToolsProtocolEventReceiver", S_OK);
  EXPECT_TRUE(webView.SubscribeToDevToolsProtocolEvent(L"Network.requestWillBeSent", 7, &component));
}

TEST_F(WebViewWrapper, FrameIdKeepsTheLastValueReadSuccessfully) {
  // A web view of its own replaces the browser session's, so each FrameId read goes to the
  // overridden getter.
  auto raw = qh::standin::Make<FrameIdWebView>();
  TCoreWebView2 webView(raw.get());
  raw->failing = true;
  // Until a read succeeds the wrapper answers 0. After 42 is read, a failing read still answers
  // 42, and a later good read replaces it with 43.
  EXPECT_EQ(0u, webView.FrameId()) << "before any good read";
  raw->failing = false;
  raw->next = 42;
  EXPECT_EQ(42u, webView.FrameId());
  raw->failing = true;
  EXPECT_EQ(42u, webView.FrameId());
  raw->failing = false;
  raw->next = 43;
  EXPECT_EQ(43u, webView.FrameId());
}

TEST_F(WebViewWrapper, OperationsWithPreconditionsRefuseWithoutAnEngineCall) {
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  TCoreWebView2 webView(browser.webView.get());
  ComPtr<ICoreWebView2PrintSettings> settings;
  browser.environment.query<ICoreWebView2Environment6>()->CreatePrintSettings(settings.put());
  auto printed = qh::engine::MakeCallback<ICoreWebView2PrintToPdfCompletedHandler>([](HRESULT, BOOL) { return S_OK; });
  // The call log is cleared after creating the print settings and the callback, so the empty-log
  // check below counts only the refused operations.
  ClearCalls();

  // A fresh view cannot go back or forward. An empty script, an empty PDF path, null settings and
  // a null completion handler are each refused, and the empty call log shows that none reached the
  // engine.
  EXPECT_FALSE(webView.CanGoBack());
  EXPECT_FALSE(webView.GoBack());
  EXPECT_FALSE(webView.GoForward());
  EXPECT_FALSE(webView.ExecuteScript(L"", 1, &component));
  EXPECT_FALSE(webView.PrintToPdf(L"", settings.get(), printed.get()));
  EXPECT_FALSE(webView.PrintToPdf(L"C:\\out.pdf", nullptr, printed.get()));
  EXPECT_FALSE(webView.PrintToPdf(L"C:\\out.pdf", settings.get(), nullptr));
  EXPECT_EQ(std::vector<std::wstring>{}, Calls());

  // An empty script still reaches the engine when a result object is asked for.
  webView.ExecuteScriptWithResult(L"", 2, &component);
  EXPECT_EQ(1u, CallsTo(L"ICoreWebView2_21::ExecuteScriptWithResult(\"\"").size());
  // A complete request does reach it.
  webView.PrintToPdf(L"C:\\out.pdf", settings.get(), printed.get());
  EXPECT_EQ(1u, CallsTo(L"ICoreWebView2_7::PrintToPdf").size());
}

TEST_F(WebViewWrapper, OperationsReachTheEngineAndCompletionsReachTheComponent) {
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  TCoreWebView2 webView(browser.webView.get());

  EXPECT_TRUE(webView.AddWebResourceRequestedFilter(L"file:///*", 0));
  EXPECT_TRUE(webView.SetVirtualHostNameToFolderMapping(L"app.example", L"C:\\app", 1));
  EXPECT_TRUE(webView.PostWebMessageAsJson(LR"({"a":1})"));
  VARIANT object;
  VariantInit(&object);
  object.vt = VT_I4;
  EXPECT_TRUE(webView.AddHostObjectToScript(L"bridge", object));
  EXPECT_TRUE(webView.AddScriptToExecuteOnDocumentCreated(L"window.x = 1;", &component));
  // The result for "answer" is set before the script runs, so the completion has a value to
  // report.
  control->SetScriptResult(L"answer", L"42");
  EXPECT_TRUE(webView.ExecuteScript(L"answer()", 5, &component));
  EXPECT_TRUE(webView.CallDevToolsProtocolMethod(L"Page.reload", L"{}", 6, &component));
  // The three completions arrive through the message loop, so the test pumps until all have
  // reached the component.
  ASSERT_TRUE(PumpUntil([&] {
    return component.Heard(L"HandleExecuteScriptCompleted") && component.Heard(L"HandleDevToolsMethodCompleted") &&
           component.Heard(L"HandleAddScriptToExecuteOnDocumentCreatedCompleted");
  }));

  LPWSTR text = nullptr;
  // GetState returns the engine's recorded state as one allocated string, which TakeString takes
  // over. Each value passed above must appear in it.
  control->GetState(-1, &text);
  std::wstring state = TakeString(text);
  EXPECT_NE(std::wstring::npos, state.find(L"file:///*"));
  EXPECT_NE(std::wstring::npos, state.find(L"app.example"));
  EXPECT_NE(std::wstring::npos, state.find(L"window.x = 1;"));
  EXPECT_NE(std::wstring::npos, state.find(L"bridge"));
  EXPECT_NE(std::wstring::npos, state.find(L"answer()"));

  // Writes land in the engine and read back.
  webView.SetIsMuted(true);
  EXPECT_TRUE(webView.IsMuted());
  webView.SetDefaultDownloadDialogMargin(POINT{12, 34});
  EXPECT_EQ(34, webView.DefaultDownloadDialogMargin().y);
  webView.SetMemoryUsageTargetLevel(1);
  EXPECT_EQ(1u, webView.MemoryUsageTargetLevel());
  EXPECT_TRUE(webView.Profile());
  EXPECT_TRUE(webView.Settings());
}

}  // namespace
}  // namespace qh::test
