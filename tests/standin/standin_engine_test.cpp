// The stand-in engine's behaviour that the host's tests rely on, against its
// object model linked in.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/module_path.h"
#include "standin/browser_session.h"
#include "standin/engine/control.h"
#include "standin/engine/dispatcher.h"
#include "standin/engine/environment.h"
#include "standin/engine/event_args.h"
#include "standin/engine/limits.h"
#include "standin/engine/page_script.h"
#include "standin/engine/resources.h"
#include "support/child_process.h"
#include "support/log_capture.h"
#include "support/scratch.h"
#include "support/standin_run.h"

namespace qh::test {
namespace {

constexpr char kPage[] = "<html><head><title>Greeting</title></head><body>Hello</body></html>";

// Pumps until everything the stand-in had on its way is delivered (or
// cancelled): the positive signal to wait for before showing that nothing
// happened.
bool PumpUntilDelivered() {
  // The target is fixed when the call is made: with 5 delivered and 3 pending it is 8, and the
  // wait ends once 8 have been delivered. The second condition ends it when the queue empties
  // first, as happens when pending items are cancelled rather than delivered, so the wait does not
  // run on until PumpUntil gives up.
  long target = standin::DeliveredCount() + standin::PendingCount();
  return PumpUntil([&] { return standin::DeliveredCount() >= target || standin::PendingCount() == 0; });
}

// Fixture shared by the engine tests; Reset in both SetUp and TearDown keeps caps, refusals,
// failures and limits that one test sets from reaching the next.
class StandinEngine : public testing::Test {
protected:
  void SetUp() override {
    // A fatal failure here ends SetUp before Reset, and gtest then skips the test body.
    ASSERT_EQ(S_OK, qh::standin::GetControl(control_.put()));
    control_->Reset();
  }
  void TearDown() override { control_->Reset(); }

  std::unique_ptr<BrowserSession> NewSession() {
    auto session = std::make_unique<BrowserSession>(&qh::standin::StartEnvironmentCreation, scratch_.str());
    EXPECT_TRUE(session->ready());
    return session;
  }

  // The new-window request that the page of `opener` (engine index
  // `openerIndex`) raises with `args`, and the deferral its handler takes;
  // both empty where none came.
  struct DeferredRequest {
    // Kept past the handler's return, so the test can call put_NewWindow and put_Handled on the
    // args afterwards.
    ComPtr<ICoreWebView2NewWindowRequestedEventArgs> request;
    ComPtr<ICoreWebView2Deferral> deferral;
  };
  // Registers a handler that keeps the args and takes a deferral, has the control raise the event
  // on the opener's engine index, pumps until the deferral arrives, and then removes the handler.
  // The handler writes into `taken` by reference, which is why it must be removed before this
  // frame returns.
  DeferredRequest RequestWindowDeferred(BrowserSession& opener, int openerIndex, const wchar_t* args) {
    DeferredRequest taken;
    EventRegistrationToken token{};
    auto handler = MakeCallback<ICoreWebView2NewWindowRequestedEventHandler>(
        [&](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* raised) {
          taken.request = ComPtr<ICoreWebView2NewWindowRequestedEventArgs>(raised);
          // The handler returns GetDeferral's own result, so a failed deferral is reported back to
          // the engine as the handler's failure.
          return raised->GetDeferral(taken.deferral.put());
        });
    opener.webView->add_NewWindowRequested(handler.get(), &token);
    // Pumping only follows a raise the control accepted; PumpUntil's result is ignored, so a
    // timeout leaves the deferral empty and the caller's ASSERT on it reports the failure.
    if (control_->RaiseEvent(openerIndex, L"NewWindowRequested", args) == S_OK)
      PumpUntil([&] { return static_cast<bool>(taken.deferral); });
    opener.webView->remove_NewWindowRequested(token);
    return taken;
  }

  // Answers every "file:///" address with `body` (or with the result of `answer`).
  EventRegistrationToken ServeFiles(BrowserSession& session,
                                    std::function<HRESULT(ICoreWebView2WebResourceRequestedEventArgs*)> answer = {}) {
    // With no answer given, each request gets kPage with status 200 and an HTML content type; the
    // environment pointer is captured raw, so the session must outlive the handler.
    if (!answer) {
      ICoreWebView2Environment* environment = session.environment.get();
      answer = [environment](ICoreWebView2WebResourceRequestedEventArgs* args) {
        return args->put_Response(MakeResponse(environment, kPage, 200, L"OK", L"Content-Type: text/html").get());
      };
    }
    EventRegistrationToken token{};
    // The handler holds its own copy of `answer`, so the std::function outlives ServeFiles'
    // return.
    auto handler = MakeCallback<ICoreWebView2WebResourceRequestedEventHandler>(
        [answer](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) { return answer(args); });
    session.webView->add_WebResourceRequested(handler.get(), &token);
    session.webView->AddWebResourceRequestedFilter(L"file:///*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    // Callers here drop the token, so the handler stays registered for the session's whole life.
    return token;
  }

  // The address a resource request asks for.
  static std::wstring RequestedUri(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    args->get_Request(request.put());
    // Stays nullptr when get_Request gives no request, and is then passed to TakeString as it is.
    LPWSTR uri = nullptr;
    if (request) request->get_Uri(&uri);
    return TakeString(uri);
  }

  // Reads the control's state text for `webView` and parses it; GetState's result is not checked,
  // so callers that depend on the shape ASSERT IsObject or index members directly.
  rapidjson::Document State(int webView = -1) {
    LPWSTR text = nullptr;
    control_->GetState(webView, &text);
    rapidjson::Document state;
    state.Parse(WideToUtf8(TakeString(text)).c_str());
    return state;
  }

  // Limits as the environment would give them; the control's Reset takes them back.
  static void ApplyLimitsJson(std::string_view json) { standin::ApplyLimits(json, false); }

  ComPtr<IQuillhavenStandinControl> control_;
  // Per-test folder that sessions are created with and that tests write pages, scripts and record
  // files into.
  ScratchFolder scratch_;
};

// Each case resets the control, applies one configuration and makes one QueryInterface, checking
// the HRESULT and the out pointer together.
TEST_F(StandinEngine, AnswersQueryInterfaceForTheVersionsATestLeavesIt) {
  auto session = NewSession();
  ASSERT_TRUE(session->ready());
  struct Case {
    const char* trace;
    std::function<void(IQuillhavenStandinControl*)> configure;
    IUnknown* object;
    IID iid;
    bool offered;
  };
  // Raw pointers are enough here because the session lives until the end of the test.
  IUnknown* webView = session->webView.get();
  IUnknown* environment = session->environment.get();
  IUnknown* controller = session->controller.get();
  auto none = [](IQuillhavenStandinControl*) {};
  // A cap of 10 on the ICoreWebView2 family: ICoreWebView2_10 is answered, while _11 and _28 get
  // E_NOINTERFACE, as the cases below expect.
  auto capWebView = [](IQuillhavenStandinControl* c) { c->SetVersionCap(L"ICoreWebView2", 10); };
  // Refusing one name leaves the versions above it offered: _11 is refused while _12 still
  // answers.
  auto refuse11 = [](IQuillhavenStandinControl* c) { c->RefuseInterface(L"ICoreWebView2_11"); };
  auto capEnvironment = [](IQuillhavenStandinControl* c) { c->SetVersionCap(L"ICoreWebView2Environment", 7); };
  auto capController = [](IQuillhavenStandinControl* c) { c->SetVersionCap(L"ICoreWebView2Controller", 2); };
  const Case cases[] = {
      {"every version by default", none, webView, __uuidof(ICoreWebView2_28), true},
      {"every environment version by default", none, environment, __uuidof(ICoreWebView2Environment15), true},
      {"capped web view keeps its cap", capWebView, webView, __uuidof(ICoreWebView2_10), true},
      {"capped web view refuses above", capWebView, webView, __uuidof(ICoreWebView2_11), false},
      {"capped web view refuses the newest", capWebView, webView, __uuidof(ICoreWebView2_28), false},
      {"a refused version", refuse11, webView, __uuidof(ICoreWebView2_11), false},
      {"versions after a refused one stay", refuse11, webView, __uuidof(ICoreWebView2_12), true},
      {"capped environment", capEnvironment, environment, __uuidof(ICoreWebView2Environment8), false},
      {"capped environment keeps its cap", capEnvironment, environment, __uuidof(ICoreWebView2Environment7), true},
      {"capped controller", capController, controller, __uuidof(ICoreWebView2Controller3), false},
      {"another family is not capped", capController, webView, __uuidof(ICoreWebView2_28), true},
      {"foreign interfaces are refused", none, webView, __uuidof(ICoreWebView2Settings), false},
  };
  // Each case runs on a fresh Reset, because capWebView and capController are each used by more
  // than one case and would otherwise carry over between them.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.trace);
    control_->Reset();
    test.configure(control_.get());
    ComPtr<IUnknown> answer;
    // put_void hands QueryInterface a void** into the ComPtr, so `answer` owns whatever came back.
    HRESULT result = test.object->QueryInterface(test.iid, answer.put_void());
    EXPECT_EQ(test.offered ? S_OK : E_NOINTERFACE, result);
    // A refused query must also leave the out pointer empty, not just return E_NOINTERFACE.
    EXPECT_EQ(test.offered, static_cast<bool>(answer));
  }
}

// A malformed limit is left out with a debug line saying so, whatever kind it
// is; the well-formed ones beside it still hold.
TEST_F(StandinEngine, LeavesOutAMalformedLimitWithADebugLine) {
  struct Case {
    const char* name;
    const char* json;
    const wchar_t* line;
  };
  const Case cases[] = {
      {"a cap of 0", R"({"versionCaps": {"ICoreWebView2": 0}})",
       L"the limit versionCap of ICoreWebView2 is no whole number from 1 up"},
      {"a delay that is no number", R"({"completionDelayMs": {"CreateCoreWebView2Controller": "soon"}})",
       L"the limit completionDelayMs of CreateCoreWebView2Controller is no whole number from 1 up"},
      {"an operation that cannot be delayed", R"({"completionDelayMs": {"Print": 100}})",
       L"the completion of Print cannot be delayed"},
      {"refuse that is no list", R"({"refuse": "ICoreWebView2_11"})", L"the limits' refuse has the wrong type"},
      {"a refused name that is no string", R"({"refuse": [11, "ICoreWebView2_11"]})",
       L"the limits' refuse holds a name that is no string"},
      {"an order of the cancelled end that is none", R"({"cancelledCompletion": "later"})",
       L"the limits' cancelledCompletion is neither afterStart nor beforeStart"},
  };
  // No Reset between cases: the limits applied pile up, and the session made after the loop shows
  // which of them still hold.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture per case, so each line is looked for only in the output of that case's
    // ApplyLimits.
    LogCapture log;
    ApplyLimitsJson(c.json);
    EXPECT_TRUE(log.Contains(c.line));
  }
  // The session is made after every limit is applied, so it answers QueryInterface under what
  // remains of them.
  auto session = NewSession();
  ASSERT_TRUE(session->ready());
  // The fifth case's list gave a number and then "ICoreWebView2_11"; the number is left out with
  // its debug line while the name stays refused, even after the sixth case's limits were applied.
  EXPECT_FALSE(session->webView.query<ICoreWebView2_11>()) << "the string after the malformed name is refused";
  // _12 is still offered: the refuse list named only _11, and the cap of 0 from the first case was
  // left out rather than applied.
  EXPECT_TRUE(session->webView.query<ICoreWebView2_12>());
}

// An entry plays at one of the two moments the engine has; any other value of
// "at", text or not, makes the file one that does not parse rather than
// playing the entry at the default moment.
TEST(StandinPageScript, TakesOnlyAMomentTheEngineHas) {
  struct Case {
    const char* at;  // the member's JSON value; null: no member
    bool valid;
    bool atContentLoaded;
  };
  // Only a missing member or the two moments the engine has are valid; anything else, text or not,
  // is invalid, and its entry's flag stays false.
  const Case cases[] = {
      {nullptr, true, false},
      {R"("navigationCompleted")", true, false},
      {R"("domContentLoaded")", true, true},
      {R"("load")", false, false},
      {R"("")", false, false},
      {"1", false, false},
      {"null", false, false},
      {R"(["domContentLoaded"])", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at ? c.at : "no member");
    // For "domContentLoaded" this gives `"at": "domContentLoaded", ` in front of the steps member;
    // with no member it gives nothing, so the entry falls back to the default moment.
    std::string at = c.at ? std::string(R"("at": )") + c.at + ", " : "";
    bool valid = false;
    // Parse reports validity through its out argument but still returns the entries it read, so
    // the entry's moment can be checked even when the file is invalid.
    auto entries = standin::PageScript::Parse(R"([{"match": "index.html", )" + at + R"("steps": [{"post": "hi"}]}])", &valid);
    EXPECT_EQ(valid, c.valid);
    // Fatal, so that entries[0] below is never read from an empty result.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].atContentLoaded, c.atContentLoaded);
  }
}

TEST_F(StandinEngine, DeliversEventsAndCompletionsFromTheMessageLoopInNavigationOrder) {
  auto session = NewSession();
  ASSERT_TRUE(session->ready());
  ICoreWebView2* webView = session->webView.get();
  ServeFiles(*session);
  std::vector<std::string> seen;
  // True only while the host's own call is running; any handler that runs while it is set shows an
  // event raised inside that call instead of from the message loop.
  bool insideCall = false;
  auto note = [&](const char* name) {
    EXPECT_FALSE(insideCall) << name << " was raised inside the host's call";
    seen.push_back(name);
    return S_OK;
  };
  // One token is shared by every registration and overwritten by each; only the last SourceChanged
  // registration is removed later through it.
  EventRegistrationToken token{};
  auto starting = MakeCallback<ICoreWebView2NavigationStartingEventHandler>(
      [&](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*) { return note("NavigationStarting"); });
  auto source = MakeCallback<ICoreWebView2SourceChangedEventHandler>(
      [&](ICoreWebView2*, ICoreWebView2SourceChangedEventArgs*) { return note("SourceChanged"); });
  auto loading = MakeCallback<ICoreWebView2ContentLoadingEventHandler>(
      [&](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) { return note("ContentLoading"); });
  auto history = MakeCallback<ICoreWebView2HistoryChangedEventHandler>(
      [&](ICoreWebView2*, IUnknown*) { return note("HistoryChanged"); });
  auto title = MakeCallback<ICoreWebView2DocumentTitleChangedEventHandler>(
      [&](ICoreWebView2*, IUnknown*) { return note("DocumentTitleChanged"); });
  auto loaded = MakeCallback<ICoreWebView2DOMContentLoadedEventHandler>(
      [&](ICoreWebView2*, ICoreWebView2DOMContentLoadedEventArgs*) { return note("DOMContentLoaded"); });
  auto completed = MakeCallback<ICoreWebView2NavigationCompletedEventHandler>(
      [&](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) { return note("NavigationCompleted"); });
  auto zoom = MakeCallback<ICoreWebView2ZoomFactorChangedEventHandler>(
      [&](ICoreWebView2Controller*, IUnknown*) { return note("ZoomFactorChanged"); });
  webView->add_NavigationStarting(starting.get(), &token);
  webView->add_SourceChanged(source.get(), &token);
  webView->add_ContentLoading(loading.get(), &token);
  webView->add_HistoryChanged(history.get(), &token);
  webView->add_DocumentTitleChanged(title.get(), &token);
  // DOMContentLoaded lives on ICoreWebView2_2, so the web view is queried for it; the query result
  // is used without checking.
  session->webView.query<ICoreWebView2_2>()->add_DOMContentLoaded(loaded.get(), &token);
  webView->add_NavigationCompleted(completed.get(), &token);
  session->controller->add_ZoomFactorChanged(zoom.get(), &token);

  // Gives the script named "answer" the result "42", which the ExecuteScript of window.answer()
  // below is expected to deliver to its handler.
  control_->SetScriptResult(L"answer", L"42");
  std::wstring scriptResult;
  auto scriptDone = MakeCallback<ICoreWebView2ExecuteScriptCompletedHandler>([&](HRESULT, LPCWSTR result) {
    note("ExecuteScriptCompleted");
    scriptResult = result;
    return S_OK;
  });

  // Navigate runs with insideCall set, and seen must still be empty once it returns: every event
  // of the navigation is raised later, from the loop.
  insideCall = true;
  ASSERT_EQ(S_OK, webView->Navigate(L"file:///index.html"));
  insideCall = false;
  EXPECT_TRUE(seen.empty());
  // NavigationCompleted is the last event of a load, so once it is the latest entry the whole
  // sequence has arrived.
  ASSERT_TRUE(PumpUntil([&] { return !seen.empty() && seen.back() == "NavigationCompleted"; }));
  EXPECT_EQ((std::vector<std::string>{"NavigationStarting", "SourceChanged", "ContentLoading", "HistoryChanged",
                                      "DocumentTitleChanged", "DOMContentLoaded", "NavigationCompleted"}),
            seen);

  // Each document event comes in a message-loop turn of its own: what the
  // host posts at one runs before the next.
  static std::vector<std::string>* posted;
  posted = &seen;
  WNDCLASSW windowClass{};
  windowClass.lpszClassName = L"StandinEngineTestTurns";
  // Only WM_APP counts as a posted turn; every other message goes to the default window procedure.
  windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message != WM_APP) return DefWindowProcW(window, message, wParam, lParam);
    posted->push_back("posted");
    return 0;
  };
  RegisterClassW(&windowClass);
  // A message-only window under HWND_MESSAGE: it receives posted messages without ever being
  // shown.
  HWND turns = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_TRUE(turns);
  // Posts at SourceChanged; the expected "posted" right after SourceChanged and before
  // ContentLoading shows that the next event waited for the loop to take the posted message first.
  auto postAtSource = MakeCallback<ICoreWebView2SourceChangedEventHandler>([&](ICoreWebView2*, ICoreWebView2SourceChangedEventArgs*) {
    PostMessageW(turns, WM_APP, 0, 0);
    return S_OK;
  });
  // The shared token now holds this registration, which the remove_SourceChanged below takes off
  // again.
  webView->add_SourceChanged(postAtSource.get(), &token);
  seen.clear();
  ASSERT_EQ(S_OK, webView->Navigate(L"file:///second.html"));
  ASSERT_TRUE(PumpUntil([&] { return !seen.empty() && seen.back() == "NavigationCompleted"; }));
  // No DocumentTitleChanged this time: second.html is served the same kPage, so its title is the
  // one already shown.
  EXPECT_EQ((std::vector<std::string>{"NavigationStarting", "SourceChanged", "posted", "ContentLoading",
                                      "HistoryChanged", "DOMContentLoaded", "NavigationCompleted"}),
            seen);
  webView->remove_SourceChanged(token);
  DestroyWindow(turns);

  // A zoom the host sets raises nothing, as in the engine; the user's own does.
  seen.clear();
  insideCall = true;
  // The script, the host's zoom and the user's zoom are all sent while insideCall is set, so none
  // of their results may arrive inside the calls.
  ASSERT_EQ(S_OK, webView->ExecuteScript(L"window.answer()", scriptDone.get()));
  ASSERT_EQ(S_OK, session->controller->put_ZoomFactor(1.25));
  // A user zoom of 150 percent, which the controller must then report as a factor of 1.5.
  ASSERT_EQ(S_OK, control_->RaiseEvent(-1, L"ZoomFactorChanged", L"{\"zoomPercent\": 150}"));
  insideCall = false;
  EXPECT_TRUE(seen.empty());
  // Two entries, the script's completion and the user's zoom; pumping until everything is
  // delivered then shows that no third, for the host's own zoom, comes after them.
  ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }));
  ASSERT_TRUE(PumpUntilDelivered());
  EXPECT_EQ((std::vector<std::string>{"ExecuteScriptCompleted", "ZoomFactorChanged"}), seen);
  EXPECT_EQ(L"42", scriptResult);
  double factor = 0;
  session->controller->get_ZoomFactor(&factor);
  // 150 percent becomes 1.5, replacing the 1.25 the host set before it.
  EXPECT_DOUBLE_EQ(factor, 1.5);
}

// The engine leaves open whether a superseded navigation's cancelled end comes
// before the next one's start or after it; the limit gives either.
TEST_F(StandinEngine, TellsASupersededNavigationsCancelledEndBeforeOrAfterTheNextStart) {
  // Each case pairs limits with the first two entries expected after the second navigation starts.
  struct Case {
    const char* limits;
    std::vector<std::string> first;
  };
  // Both cases delay the end of a load by 2000 ms, so the first navigation is still loading when
  // the second starts; by default its cancelled end comes before the next start, while
  // "afterStart" puts it after.
  const Case cases[] = {
      {R"({"loadDelayMs": 2000})", {"cancelled 1", "start 2"}},
      {R"({"loadDelayMs": 2000, "cancelledCompletion": "afterStart"})", {"start 2", "cancelled 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limits);
    control_->Reset();
    // Applied after Reset and before the session is made, so the session runs under them.
    ApplyLimitsJson(c.limits);
    auto session = NewSession();
    ASSERT_TRUE(session->ready());
    ServeFiles(*session);
    std::vector<std::string> seen;
    EventRegistrationToken token{};
    auto starting = MakeCallback<ICoreWebView2NavigationStartingEventHandler>(
        [&](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
          UINT64 id = 0;
          args->get_NavigationId(&id);
          seen.push_back("start " + std::to_string(id));
          return S_OK;
        });
    auto loaded = MakeCallback<ICoreWebView2DOMContentLoadedEventHandler>(
        [&](ICoreWebView2*, ICoreWebView2DOMContentLoadedEventArgs*) {
          seen.push_back("loaded");
          return S_OK;
        });
    auto completed = MakeCallback<ICoreWebView2NavigationCompletedEventHandler>(
        [&](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
          UINT64 id = 0;
          COREWEBVIEW2_WEB_ERROR_STATUS status{};
          args->get_NavigationId(&id);
          args->get_WebErrorStatus(&status);
          // Only cancelled ends are noted; a successful completion adds nothing to seen.
          if (status == COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED) seen.push_back("cancelled " + std::to_string(id));
          return S_OK;
        });
    session->webView->add_NavigationStarting(starting.get(), &token);
    session->webView.query<ICoreWebView2_2>()->add_DOMContentLoaded(loaded.get(), &token);
    session->webView->add_NavigationCompleted(completed.get(), &token);
    ASSERT_EQ(S_OK, session->webView->Navigate(L"file:///index.html"));
    // The two entries are "start 1" and "loaded"; the load's end is still held back by the delay,
    // so the first navigation stays pending.
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }));
    seen.clear();
    ASSERT_EQ(S_OK, session->webView->Navigate(L"file:///second.html"));
    // At least two, since the second navigation's own entries may follow its start before the pump
    // returns; only the first two are compared.
    ASSERT_TRUE(PumpUntil([&] { return seen.size() >= 2; }));
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 2), c.first);
    // Stops the second, still delayed, load so that draining leaves nothing pending when the next
    // case resets.
    session->webView->Stop();
    ASSERT_TRUE(PumpUntilDelivered());
  }
}

// The engine sends a document's SourceChanged, ContentLoading and
// HistoryChanged as it commits: whatever the host starts at the commit comes
// after them, and only the load's own events stop for it.
TEST_F(StandinEngine, RaisesTheEventsOfACommittedDocumentWhateverStartsAtItsCommit) {
  struct Case {
    const char* trace;
    // Run once, from the first SourceChanged, which the engine raises as first.html commits.
    std::function<void(ICoreWebView2*)> atCommit;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a navigation", [](ICoreWebView2* webView) { webView->Navigate(L"file:///second.html"); },
       {"start 1", "source file:///first.html", "loading 1 file:///first.html", "history", "cancelled 1", "start 2",
        "source file:///second.html", "loading 2 file:///second.html", "history", "title", "loaded 2", "completed 2"}},
      {"a document from a string, which commits at its start",
       [](ICoreWebView2* webView) { webView->NavigateToString(L"<title>Text</title>"); },
       {"start 1", "source file:///first.html", "loading 1 file:///first.html", "history", "cancelled 1", "start 2",
        "source about:blank", "loading 2 about:blank", "history", "title", "loaded 2", "completed 2"}},
      {"a stop", [](ICoreWebView2* webView) { webView->Stop(); },
       {"start 1", "source file:///first.html", "loading 1 file:///first.html", "history", "cancelled 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    control_->Reset();
    auto session = NewSession();
    ASSERT_TRUE(session->ready());
    ServeFiles(*session);
    ICoreWebView2* webView = session->webView.get();
    // Reads Source at the moment each event runs, so the lines show which address the web view
    // holds when that event comes.
    auto source = [webView] {
      LPWSTR text = nullptr;
      webView->get_Source(&text);
      return WideToUtf8(TakeString(text));
    };
    std::vector<std::string> seen;
    bool acted = false;
    auto note = [&seen](std::string line) {
      seen.push_back(std::move(line));
      return S_OK;
    };
    auto starting = MakeCallback<ICoreWebView2NavigationStartingEventHandler>(
        [&](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
          UINT64 id = 0;
          args->get_NavigationId(&id);
          return note("start " + std::to_string(id));
        });
    auto sourceChanged = MakeCallback<ICoreWebView2SourceChangedEventHandler>(
        [&](ICoreWebView2*, ICoreWebView2SourceChangedEventArgs*) {
          note("source " + source());
          // std::exchange gives the old value and sets true, so atCommit runs at the first
          // SourceChanged only; the second document's SourceChanged, raised after it, finds acted
          // set and starts nothing.
          if (!std::exchange(acted, true)) c.atCommit(webView);
          return S_OK;
        });
    auto loading = MakeCallback<ICoreWebView2ContentLoadingEventHandler>(
        [&](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs* args) {
          UINT64 id = 0;
          args->get_NavigationId(&id);
          return note("loading " + std::to_string(id) + " " + source());
        });
    auto history = MakeCallback<ICoreWebView2HistoryChangedEventHandler>(
        [&](ICoreWebView2*, IUnknown*) { return note("history"); });
    auto title = MakeCallback<ICoreWebView2DocumentTitleChangedEventHandler>(
        [&](ICoreWebView2*, IUnknown*) { return note("title"); });
    auto loaded = MakeCallback<ICoreWebView2DOMContentLoadedEventHandler>(
        [&](ICoreWebView2*, ICoreWebView2DOMContentLoadedEventArgs* args) {
          UINT64 id = 0;
          args->get_NavigationId(&id);
          return note("loaded " + std::to_string(id));
        });
    auto completed = MakeCallback<ICoreWebView2NavigationCompletedEventHandler>(
        [&](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
          UINT64 id = 0;
          BOOL success = FALSE;
          args->get_NavigationId(&id);
          args->get_IsSuccess(&success);
          // A navigation that did not succeed is noted as cancelled, which for these cases is the
          // only way a load fails.
          return note((success ? "completed " : "cancelled ") + std::to_string(id));
        });
    EventRegistrationToken token{};
    webView->add_NavigationStarting(starting.get(), &token);
    webView->add_SourceChanged(sourceChanged.get(), &token);
    webView->add_ContentLoading(loading.get(), &token);
    webView->add_HistoryChanged(history.get(), &token);
    webView->add_DocumentTitleChanged(title.get(), &token);
    session->webView.query<ICoreWebView2_2>()->add_DOMContentLoaded(loaded.get(), &token);
    webView->add_NavigationCompleted(completed.get(), &token);

    ASSERT_EQ(S_OK, webView->Navigate(L"file:///first.html"));
    // Waits for the case's last expected entry; the result is ignored, as the comparison below
    // reports any mismatch.
    PumpUntil([&] { return !seen.empty() && seen.back() == c.expected.back(); });
    // Draining afterwards lets any extra event arrive before the comparison, so one raised after
    // the expected end also fails the case.
    ASSERT_TRUE(PumpUntilDelivered());
    EXPECT_EQ(seen, c.expected);
  }
}

// The engine answers only the thread that made it; the stand-in refuses a
// call from another to any member of any of its objects, and work put on its
// queue, and records it, so that a host call from a worker fails its test.
TEST_F(StandinEngine, RefusesAndRecordsACallFromAnotherThread) {
  const std::filesystem::path record = scratch_.path() / L"record.jsonl";
  ScopedEnvironment recording(L"QUILLHAVEN_STANDIN_RECORD", record.c_str());
  auto session = NewSession();
  ASSERT_TRUE(session->ready());
  ICoreWebView2* webView = session->webView.get();
  ICoreWebView2Environment* environment = session->environment.get();
  // Made directly rather than through an event, so that their setters can be called from a worker
  // thread.
  auto request = standin::Make<standin::WebResourceRequest>(L"file:///asked.html", L"GET", nullptr,
                                                            standin::HeaderList{});
  auto resourceArgs = standin::Make<standin::WebResourceRequestedArgs>(request, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT);
  auto windowArgs = standin::Make<standin::NewWindowRequestedArgs>(L"https://elsewhere.example/", L"", true,
                                                                   standin::WindowFeatureValues{});
  // Status 200 with reason "OK" and content, which the unchanged checks for the response setters
  // compare against.
  ComPtr<ICoreWebView2WebResourceResponse> response = MakeResponse(environment, kPage, 200, L"OK", L"");
  ComPtr<ICoreWebView2HttpRequestHeaders> requestHeaders;
  // The headers and the deferral are taken on the engine's own thread before any worker runs.
  ASSERT_EQ(S_OK, request->get_Headers(requestHeaders.put()));
  ComPtr<ICoreWebView2Deferral> deferral;
  ASSERT_EQ(S_OK, resourceArgs->GetDeferral(deferral.put()));
  auto exited = MakeCallback<ICoreWebView2BrowserProcessExitedEventHandler>(
      [](ICoreWebView2Environment*, ICoreWebView2BrowserProcessExitedEventArgs*) { return S_OK; });
  auto versions = MakeCallback<ICoreWebView2NewBrowserVersionAvailableEventHandler>(
      [](ICoreWebView2Environment*, IUnknown*) { return S_OK; });
  auto environment5 = session->environment.query<ICoreWebView2Environment5>();
  ASSERT_TRUE(environment5);
  ComPtr<IStream> otherContent = standin::MemoryStream("other");
  control_->Reset();

  struct Case {
    const char* member;
    std::function<HRESULT()> call;
    std::function<bool()> unchanged;  // what the call would have changed is as it was
  };
  auto uri = [&] {
    LPWSTR text = nullptr;
    request->get_Uri(&text);
    return TakeString(text);
  };
  auto status = [&] { int code = 0; response->get_StatusCode(&code); return code; };
  auto reason = [&] { LPWSTR text = nullptr; response->get_ReasonPhrase(&text); return TakeString(text); };
  auto subscriptions = [&] { LONG count = 0; control_->GetLiveSubscriptionCount(&count); return count; };
  // Subscription count before any case; the refused add calls must leave it as it is.
  const LONG subscribed = subscriptions();
  // Shared by the add and remove cases; the refused add leaves it at its zero start, which the
  // remove case then passes.
  EventRegistrationToken token{};
  const Case cases[] = {
      {"ICoreWebView2::Navigate", [&] { return webView->Navigate(L"file:///index.html"); },
       [&] { return State()["source"].GetString() == std::string("about:blank"); }},
      {"ICoreWebView2::get_Source",
       [&] { LPWSTR source = nullptr; HRESULT read = webView->get_Source(&source); CoTaskMemFree(source); return read; },
       nullptr},
      {"ICoreWebView2Controller::put_ZoomFactor", [&] { return session->controller->put_ZoomFactor(2.0); },
       [&] { double factor = 0; session->controller->get_ZoomFactor(&factor); return factor == 1.0; }},
      {"ICoreWebView2WebResourceRequestedEventArgs::put_Response",
       [&] { return resourceArgs->put_Response(response.get()); }, [&] { return !resourceArgs->response(); }},
      {"ICoreWebView2NewWindowRequestedEventArgs::put_NewWindow", [&] { return windowArgs->put_NewWindow(webView); },
       [&] { return !windowArgs->newWindow(); }},
      {"ICoreWebView2WebResourceRequest::put_Uri", [&] { return request->put_Uri(L"file:///other.html"); },
       [&] { return uri() == L"file:///asked.html"; }},
      {"ICoreWebView2WebResourceRequest::put_Method", [&] { return request->put_Method(L"POST"); },
       [&] { LPWSTR text = nullptr; request->get_Method(&text); return TakeString(text) == L"GET"; }},
      {"ICoreWebView2WebResourceRequest::put_Content", [&] { return request->put_Content(otherContent.get()); },
       [&] { ComPtr<IStream> content; request->get_Content(content.put()); return !content; }},
      {"ICoreWebView2HttpRequestHeaders::SetHeader", [&] { return requestHeaders->SetHeader(L"X-Other", L"1"); },
       [&] { BOOL has = TRUE; requestHeaders->Contains(L"X-Other", &has); return !has; }},
      {"ICoreWebView2WebResourceResponse::put_StatusCode", [&] { return response->put_StatusCode(404); },
       [&] { return status() == 200; }},
      {"ICoreWebView2WebResourceResponse::put_ReasonPhrase", [&] { return response->put_ReasonPhrase(L"Gone"); },
       [&] { return reason() == L"OK"; }},
      {"ICoreWebView2WebResourceResponse::put_Content", [&] { return response->put_Content(nullptr); },
       [&] { ComPtr<IStream> content; response->get_Content(content.put()); return static_cast<bool>(content); }},
      {"ICoreWebView2Environment::add_NewBrowserVersionAvailable",
       [&] { return environment->add_NewBrowserVersionAvailable(versions.get(), &token); },
       [&] { return subscriptions() == subscribed; }},
      {"ICoreWebView2Environment::remove_NewBrowserVersionAvailable",
       [&] { return environment->remove_NewBrowserVersionAvailable(token); }, nullptr},
      {"ICoreWebView2Environment5::add_BrowserProcessExited",
       [&] { return environment5->add_BrowserProcessExited(exited.get(), &token); },
       [&] { return subscriptions() == subscribed; }},
      {"ICoreWebView2Deferral::Complete", [&] { return deferral->Complete(); }, nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.member);
    HRESULT result = S_OK;
    // Each call runs on a new thread that is joined at once, so `result` holds the worker's answer
    // before it is checked.
    std::thread([&] { result = test.call(); }).join();
    // Every member listed answers a call from another thread with RPC_E_WRONG_THREAD.
    EXPECT_EQ(result, RPC_E_WRONG_THREAD);
    if (test.unchanged) {
      EXPECT_TRUE(test.unchanged());
    }
  }
  bool queued = false;
  // Work posted from a worker is refused too; `queued` is captured by reference, but the work must
  // never run.
  std::thread([&] { standin::Dispatcher::Post([&] { queued = true; }); }).join();
  // After everything pending is delivered, the refused work still has not run.
  ASSERT_TRUE(PumpUntilDelivered());
  EXPECT_FALSE(queued) << "work queued from another thread never runs";

  LPWSTR calls = nullptr;
  ASSERT_EQ(S_OK, control_->GetCalls(&calls));
  const std::wstring text = TakeString(calls);
  std::vector<std::string> recorded;
  // Only wrongThread lines count, in the order written, so the record must hold one line per
  // refusal in the order the calls were made.
  for (const auto& line : ReadRecord(record))
    if (Member(line, "event") == "wrongThread") recorded.push_back(Member(line, "member"));
  std::vector<std::string> refused;
  for (const Case& test : cases) refused.push_back(test.member);
  // The refused post is recorded under this name, after all the members.
  refused.push_back("the dispatcher queue");
  EXPECT_EQ(recorded, refused);
  for (const std::string& member : refused) {
    // Each refusal also appears in the control's call log as the member's name followed by this
    // text.
    const std::wstring line = Utf8ToWide(member) + L" refused: called from another thread";
    EXPECT_NE(text.find(line), std::wstring::npos) << member << " in\n" << WideToUtf8(text);
  }

  // The engine's own thread goes on as before.
  EXPECT_EQ(S_OK, webView->Navigate(L"file:///index.html"));
  EXPECT_EQ(S_OK, request->put_Uri(L"file:///other.html"));
  EXPECT_EQ(L"file:///other.html", uri());
}

// A deferral completed from another thread is refused and keeps what it
// continues: completing it on the engine's thread then still opens the window.
TEST_F(StandinEngine, KeepsADeferralsContinuationWhenItsCompletionIsRefused) {
  auto opener = NewSession();
  ASSERT_TRUE(opener->ready());
  // The engine index of the opener's web view, taken from the state before the popup session
  // exists.
  int openerIndex = State()["index"].GetInt();
  auto [request, deferral] =
      RequestWindowDeferred(*opener, openerIndex, L"{\"uri\": \"https://elsewhere.example/popup\"}");
  ASSERT_TRUE(deferral);
  auto popup = NewSession();
  ASSERT_TRUE(popup->ready());
  // The popup is given to the request before any completion, so the deferral is all that holds the
  // window back.
  ASSERT_EQ(S_OK, request->put_NewWindow(popup->webView.get()));
  auto source = [&] {
    LPWSTR text = nullptr;
    popup->webView->get_Source(&text);
    return TakeString(text);
  };

  HRESULT fromWorker = S_OK;
  // Completing from a worker is refused.
  std::thread([&] { fromWorker = deferral->Complete(); }).join();
  EXPECT_EQ(fromWorker, RPC_E_WRONG_THREAD);
  // Draining first shows that the refused completion did not start the popup's navigation.
  ASSERT_TRUE(PumpUntilDelivered());
  EXPECT_EQ(L"about:blank", source());

  // The same deferral completed on the engine's thread still runs what it holds, and the popup
  // navigates to the requested address.
  EXPECT_EQ(S_OK, deferral->Complete());
  EXPECT_TRUE(PumpUntil([&] { return source() == L"https://elsewhere.example/popup"; }));
}

// Run as a program by the test below: a host that calls the engine from a
// worker, and one that calls it from its own thread.
TEST_F(StandinEngine, DISABLED_ProgramCallingFromAWorker) {
  // DISABLED_ keeps this out of ordinary runs; the test below runs it alone in a child process
  // with --gtest_also_run_disabled_tests.
  auto session = NewSession();
  ASSERT_TRUE(session->ready());
  std::thread([&] { session->webView->Navigate(L"file:///index.html"); }).join();
}

TEST_F(StandinEngine, DISABLED_ProgramCallingFromItsThread) {
  auto session = NewSession();
  ASSERT_TRUE(session->ready());
  // The same call from the engine's thread, which must leave no wrongThread line in the record.
  EXPECT_EQ(S_OK, session->webView->Navigate(L"file:///index.html"));
}

// A whole-program test fails, with the line shown, when its program wrote a
// wrongThread line, and only on a line that program wrote.
TEST_F(StandinEngine, FailsTheTestWhoseProgramCalledTheEngineFromAWorker) {
  struct Case {
    const char* program;
    const char* earlierLine;  // left in the record by an earlier run
    bool fails;
  };
  const Case cases[] = {
      {"ProgramCallingFromAWorker", nullptr, true},
      {"ProgramCallingFromItsThread", nullptr, false},
      {"ProgramCallingFromItsThread", R"({"event":"wrongThread","member":"ICoreWebView2::Stop"})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + (c.earlierLine ? " after an earlier run's line" : ""));
    // One record path for every case, removed first so that no line from an earlier case is left
    // behind except the one a case plants.
    const std::filesystem::path record = scratch_.path() / L"program-record.jsonl";
    std::filesystem::remove(record);
    // The planted line is in the record before the child starts, so the child's run must not fail
    // on a line it did not write.
    if (c.earlierLine) scratch_.Write(L"program-record.jsonl", std::string(c.earlierLine) + "\n");
    testing::TestPartResultArray failures;
    std::optional<unsigned long> exit;
    {
      // Failures reported on this thread while the child runs land in `failures` instead of
      // failing this test; the scope closes before the checks below, so those count for real.
      testing::ScopedFakeTestPartResultReporter reporter(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      // Runs this same executable filtered to the one disabled test, with the record variable
      // pointing at this case's file and the output kept in the scratch folder.
      ChildProcess program(RunningExecutablePath(),
                           {L"--gtest_also_run_disabled_tests", L"--gtest_filter=StandinEngine.DISABLED_" +
                                                                    Utf8ToWide(c.program)},
                           {{L"QUILLHAVEN_STANDIN_RECORD", record.wstring()}}, scratch_.path() / L"program-output.txt");
      // The child is expected to exit with 0 in every case: the failure sought is the one reported
      // in this process, not the child's own.
      exit = program.WaitForExit(std::chrono::seconds(60));
    }
    EXPECT_EQ(exit, std::optional<unsigned long>(0));
    // Exactly one failure when the child called from a worker, none otherwise, including the case
    // with a planted line.
    ASSERT_EQ(failures.size(), c.fails ? 1 : 0);
    if (c.fails) {
      const std::string message = failures.GetTestPartResult(0).message();
      // The failure's message must show the recorded line and the member called.
      EXPECT_NE(message.find(R"("event":"wrongThread")"), std::string::npos) << message;
      EXPECT_NE(message.find("ICoreWebView2::Navigate"), std::string::npos) << message;
    }
  }
}

TEST_F(StandinEngine, ReadsTheHostsAnswerOrServesAMappedFolder) {
  auto session = NewSession();
  ASSERT_TRUE(session->ready());
  // page.html lies inside the folder about to be mapped, secret.txt one level above it.
  scratch_.Write(L"site\\page.html", kPage);
  scratch_.Write(L"secret.txt", "not for the page");
  auto webView3 = session->webView.query<ICoreWebView2_3>();
  ASSERT_EQ(S_OK, webView3->SetVirtualHostNameToFolderMapping(L"app.example", (scratch_.path() / L"site").c_str(),
                                                              COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_ALLOW));
  ComPtr<ICoreWebView2Deferral> deferral;
  bool defer = false;
  ICoreWebView2Environment* environment = session->environment.get();
  // Answers missing.html with an empty 404 and anything else with kPage; when `defer` is set it
  // takes a deferral first and still puts the response at once.
  ServeFiles(*session, [&](ICoreWebView2WebResourceRequestedEventArgs* args) {
    bool missing = RequestedUri(args) == L"file:///missing.html";
    if (defer) args->GetDeferral(deferral.put());
    return args->put_Response(missing ? MakeResponse(environment, "", 404, L"Not Found", L"").get()
                                      : MakeResponse(environment, kPage, 200, L"OK", L"Content-Type: text/html").get());
  });

  struct Case {
    const wchar_t* uri;
    bool deferred;
    bool success;
    int status;
  };
  // The escape with ../ to secret.txt, outside the mapped folder, gets 404; elsewhere.example is
  // neither mapped nor filtered in, so its navigation fails with status 0.
  const Case cases[] = {
      {L"file:///index.html", false, true, 200},
      {L"file:///index.html", true, true, 200},
      {L"file:///missing.html", false, false, 404},
      {L"https://app.example/page.html", false, true, 200},
      {L"https://app.example/missing.html", false, false, 404},
      {L"https://app.example/../secret.txt", false, false, 404},
      {L"https://elsewhere.example/", false, false, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << WideToUtf8(test.uri) << (test.deferred ? " deferred" : ""));
    defer = test.deferred;
    // A fresh watch per case, so it sees only this navigation's completion.
    NavigationWatch watch(session->webView.get());
    ASSERT_EQ(S_OK, session->webView->Navigate(test.uri));
    if (test.deferred) {
      // The answer is read only once the host completes its deferral.
      ASSERT_TRUE(PumpUntil([&] { return static_cast<bool>(deferral); }));
      // With the deferral still open, draining shows the navigation has not completed.
      ASSERT_TRUE(PumpUntilDelivered());
      EXPECT_FALSE(watch.completed);
      deferral->Complete();
      // Cleared so that the next deferred case waits for a deferral of its own.
      deferral = nullptr;
    }
    ASSERT_TRUE(watch.Wait());
    ComPtr<ICoreWebView2NavigationCompletedEventArgs>& completed = watch.completed;
    BOOL success = FALSE;
    completed->get_IsSuccess(&success);
    EXPECT_EQ(test.success, success != FALSE);
    int status = -1;
    // The HTTP status comes from the second version of the completion args.
    completed.query<ICoreWebView2NavigationCompletedEventArgs2>()->get_HttpStatusCode(&status);
    EXPECT_EQ(test.status, status);
  }
  rapidjson::Document state = State();
  ASSERT_TRUE(state.IsObject());
  const auto& answers = state["answers"];
  // Six answers for seven navigations, as elsewhere.example got none; the fourth is the mapped
  // page.
  ASSERT_EQ(6u, answers.Size());
  EXPECT_EQ("virtualHost", Member(answers[3], "source"));
  EXPECT_EQ(kPage, Member(answers[3], "body"));
  EXPECT_EQ("text/html", Member(answers[3]["headers"], "Content-Type"));
}

// A script sent while a navigation is pending runs where the engine would run
// it: in the document the navigation brings, else in the one still shown once
// it has ended; the record names that document.
TEST_F(StandinEngine, RunsAScriptSentWhileANavigationIsPendingInTheDocumentThatFollows) {
  const std::filesystem::path record = scratch_.path() / L"record.jsonl";
  ScopedEnvironment recording(L"QUILLHAVEN_STANDIN_RECORD", record.c_str());
  auto session = NewSession();
  ASSERT_TRUE(session->ready());
  ICoreWebView2Environment* environment = session->environment.get();
  ServeFiles(*session, [&](ICoreWebView2WebResourceRequestedEventArgs* args) {
    bool empty = RequestedUri(args) == L"file:///empty";
    return args->put_Response(empty ? MakeResponse(environment, "", 204, L"No Content", L"").get()
                                    : MakeResponse(environment, kPage, 200, L"OK", L"Content-Type: text/html").get());
  });
  ASSERT_TRUE(session->NavigateAndWait(L"file:///index.html"));
  // Finds the record's script line with this exact text and returns the document named there, or
  // "<not run>" when there is none.
  auto ranIn = [&](const std::wstring& text) {
    for (const json::Value& line : RecordLines(record, "script"))
      if (RecordMember(line, "text") == text) return RecordMember(line, "document");
    return std::wstring(L"<not run>");
  };

  struct Case {
    const char* name;
    const wchar_t* uri;
    bool stop;
    const wchar_t* document;
  };
  // The cases run in order and each starts from the document the previous one left: the fragment
  // navigation brings second.html#part, and the 204 and the stopped navigation both leave it
  // shown.
  const Case cases[] = {
      {"a new document", L"file:///second.html", false, L"file:///second.html"},
      {"a link to a part of the page", L"file:///second.html#part", false, L"file:///second.html#part"},
      {"an answer 204", L"file:///empty", false, L"file:///second.html#part"},
      {"a navigation stopped", L"file:///third.html", true, L"file:///second.html#part"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The case's name goes into the script text, so each script can be told apart in the record.
    const std::wstring script = L"window.sent(\"" + Utf8ToWide(test.name) + L"\");";
    NavigationWatch watch(session->webView.get());
    ASSERT_EQ(S_OK, session->webView->Navigate(test.uri));
    ASSERT_EQ(S_OK, session->webView->ExecuteScript(script.c_str(), nullptr));
    // Checked straight after the call, with no pumping: a script sent while a navigation is
    // pending has not run yet.
    EXPECT_EQ(ranIn(script), L"<not run>");
    // Stopping leaves the pending script to run in the document still shown.
    if (test.stop) ASSERT_EQ(S_OK, session->webView->Stop());
    ASSERT_TRUE(watch.Wait());
    EXPECT_EQ(ranIn(script), test.document);
  }
  // One executed script per case shows that none ran twice, once held and once again later.
  EXPECT_EQ(State()["executedScripts"].Size(), std::size(cases)) << "each ran once";

  // With no navigation pending it runs at once.
  ASSERT_EQ(S_OK, session->webView->ExecuteScript(L"window.now();", nullptr));
  // Checked without pumping: with no navigation pending the script runs inside the call.
  EXPECT_EQ(ranIn(L"window.now();"), L"file:///second.html#part");
}

// A page whose pictures load slowly: its load ends well after its content is
// loaded, its document takes scripts meanwhile, and a navigation that starts
// meanwhile ends it as cancelled.
TEST_F(StandinEngine, EndsTheLoadOfAPageLaterUnderTheLoadDelay) {
  // Applied before the session is made: each load ends about 700 ms after its content is loaded.
  ApplyLimitsJson(R"({"loadDelayMs": 700})");
  auto session = NewSession();
  ASSERT_TRUE(session->ready());
  ServeFiles(*session);
  // Event name and tick count, so the gap between content loaded and load end can be measured.
  std::vector<std::pair<std::string, ULONGLONG>> seen;
  EventRegistrationToken token{};
  auto loaded = MakeCallback<ICoreWebView2DOMContentLoadedEventHandler>(
      [&](ICoreWebView2*, ICoreWebView2DOMContentLoadedEventArgs*) {
        seen.emplace_back("DOMContentLoaded", GetTickCount64());
        return S_OK;
      });
  auto completed = MakeCallback<ICoreWebView2NavigationCompletedEventHandler>(
      [&](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
        COREWEBVIEW2_WEB_ERROR_STATUS status{};
        args->get_WebErrorStatus(&status);
        seen.emplace_back(status == COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED ? "cancelled" : "completed",
                          GetTickCount64());
        return S_OK;
      });
  session->webView.query<ICoreWebView2_2>()->add_DOMContentLoaded(loaded.get(), &token);
  session->webView->add_NavigationCompleted(completed.get(), &token);

  ASSERT_TRUE(session->NavigateAndWait(L"file:///index.html"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].first, "completed");
  // 650 rather than 700 leaves 50 ms for the coarse resolution of GetTickCount64.
  EXPECT_GE(seen[1].second - seen[0].second, 650u);

  // Meanwhile the document shown takes a script at once; the next navigation
  // ends the slow load as cancelled, and itself loads as slowly.
  seen.clear();
  ASSERT_EQ(S_OK, session->webView->Navigate(L"file:///second.html"));
  // The second page's DOMContentLoaded has come while its load's end is still held by the delay.
  ASSERT_TRUE(PumpUntil([&] { return seen.size() == 1; }));
  ASSERT_EQ(S_OK, session->webView->ExecuteScript(L"window.meanwhile();", nullptr));
  // Checked without pumping: the document shown takes the script at once even though its load has
  // not ended.
  EXPECT_EQ(State()["executedScripts"].Size(), 1u);
  // Starting a third navigation ends the second's slow load as cancelled, and then loads the third
  // as slowly.
  ASSERT_EQ(S_OK, session->webView->Navigate(L"file:///third.html"));
  ASSERT_TRUE(PumpUntil([&] { return seen.size() == 4; }));
  EXPECT_EQ((std::vector<std::string>{seen[0].first, seen[1].first, seen[2].first, seen[3].first}),
            (std::vector<std::string>{"DOMContentLoaded", "cancelled", "DOMContentLoaded", "completed"}));
  ASSERT_TRUE(PumpUntilDelivered());
  // Draining shows that the cancelled load's delayed end does not arrive again later.
  EXPECT_EQ(seen.size(), 4u) << "the cancelled load ends only once";
}

TEST_F(StandinEngine, OpensARequestedWindowOnlyWhenTheHostCompletesItsDeferral) {
  auto opener = NewSession();
  ASSERT_TRUE(opener->ready());
  int openerIndex = State()["index"].GetInt();
  // The width and height given in the raise come back as the request's window features.
  auto [request, deferral] = RequestWindowDeferred(
      *opener, openerIndex, L"{\"uri\": \"https://elsewhere.example/popup\", \"width\": 300, \"height\": 200}");
  ASSERT_TRUE(request);
  ComPtr<ICoreWebView2WindowFeatures> features;
  request->get_WindowFeatures(features.put());
  UINT32 width = 0;
  BOOL hasSize = FALSE;
  // Both dimensions were given, so the features report a size.
  features->get_HasSize(&hasSize);
  features->get_Width(&width);
  EXPECT_TRUE(hasSize);
  EXPECT_EQ(300u, width);

  auto popup = NewSession();
  ASSERT_TRUE(popup->ready());
  ASSERT_EQ(S_OK, request->put_NewWindow(popup->webView.get()));
  ASSERT_EQ(S_OK, request->put_Handled(TRUE));
  // Even with the popup given and the request handled, draining leaves the popup blank while the
  // deferral is open.
  ASSERT_TRUE(PumpUntilDelivered());
  auto source = [&] {
    LPWSTR text = nullptr;
    popup->webView->get_Source(&text);
    return TakeString(text);
  };
  EXPECT_EQ(L"about:blank", source());
  ASSERT_EQ(S_OK, deferral->Complete());
  EXPECT_TRUE(PumpUntil([&] { return source() == L"https://elsewhere.example/popup"; }));
}

TEST_F(StandinEngine, PlaysThePageScriptAfterANavigationCompletes) {
  // Matched to index.html: the script posts "first", waits until the page is sent a call to
  // window.reply, and then posts the JSON {"n": 2}.
  std::filesystem::path script = scratch_.Write(
      L"script.json",
      R"([{"match": "index.html", "steps": [
            {"post": "first"},
            {"waitScript": "window.reply"},
            {"postJson": {"n": 2}}]}])");
  ScopedEnvironment variable(L"QUILLHAVEN_STANDIN_SCRIPT", script.c_str());
  auto session = NewSession();
  ASSERT_TRUE(session->ready());
  ServeFiles(*session);
  struct Message {
    std::wstring json;
    HRESULT asString;
    std::wstring text;
  };
  std::vector<Message> messages;
  EventRegistrationToken token{};
  auto received = MakeCallback<ICoreWebView2WebMessageReceivedEventHandler>(
      [&](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        LPWSTR json = nullptr;
        LPWSTR text = nullptr;
        args->get_WebMessageAsJson(&json);
        // Its result is kept, so the test can tell a string message from a JSON one.
        HRESULT asString = args->TryGetWebMessageAsString(&text);
        messages.push_back({TakeString(json), asString, TakeString(text)});
        return S_OK;
      });
  session->webView->add_WebMessageReceived(received.get(), &token);

  ASSERT_TRUE(session->NavigateAndWait(L"file:///index.html"));
  ASSERT_TRUE(PumpUntil([&] { return messages.size() == 1; }));
  // The JSON form of a string message is the string in quotes.
  EXPECT_EQ(L"\"first\"", messages[0].json);
  EXPECT_EQ(S_OK, messages[0].asString);
  EXPECT_EQ(L"first", messages[0].text);
  // Everything delivered but the script's own time-out, which waits for the answer.
  ASSERT_TRUE(PumpUntil([] { return standin::PendingCount() == 1; }));
  EXPECT_EQ(1u, messages.size()) << "the script went on before the host's answer";

  // The call the script's waitScript step waits for; once it runs, the script goes on to its last
  // step.
  ASSERT_EQ(S_OK, session->webView->ExecuteScript(L"window.reply(\"ok\");", nullptr));
  ASSERT_TRUE(PumpUntil([&] { return messages.size() == 2; }));
  EXPECT_EQ(L"{\"n\":2}", messages[1].json);
  // A JSON object is not a string, so TryGetWebMessageAsString answers E_INVALIDARG.
  EXPECT_EQ(E_INVALIDARG, messages[1].asString) << "a JSON message is not a string";

  ASSERT_EQ(S_OK, session->webView->PostWebMessageAsString(L"to the page"));
  rapidjson::Document state = State();
  // The host's message to the page appears in the state as the only entry of messagesToPage.
  ASSERT_EQ(1u, state["messagesToPage"].Size());
  EXPECT_EQ(std::string("to the page"), state["messagesToPage"][0].GetString());
}

TEST_F(StandinEngine, RunsADocumentScriptOnlyInDocumentsCreatedAfterItsRegistrationCompleted) {
  std::filesystem::path record = scratch_.path() / L"record.jsonl";
  ScopedEnvironment recordVariable(L"QUILLHAVEN_STANDIN_RECORD", record.c_str());
  // Holds back the completion of each script registration by 1000 ms, so a navigation can finish
  // before it.
  standin::ApplyLimits(R"({"completionDelayMs": {"AddScriptToExecuteOnDocumentCreated": 1000}})");
  auto session = NewSession();
  ASSERT_TRUE(session->ready());
  ServeFiles(*session);
  std::vector<HRESULT> registrations;
  auto registered = MakeCallback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
      [&](HRESULT result, LPCWSTR) {
        registrations.push_back(result);
        return S_OK;
      });

  ASSERT_EQ(S_OK, session->webView->AddScriptToExecuteOnDocumentCreated(L"window.early = 1;", registered.get()));
  ASSERT_TRUE(session->NavigateAndWait(L"file:///before.html"));
  // before.html was created while the registration was still pending, so its script does not run
  // there.
  EXPECT_TRUE(registrations.empty()) << "the registration completed before the navigation";
  ASSERT_TRUE(PumpUntil([&] { return registrations.size() == 1; }));
  ASSERT_TRUE(session->NavigateAndWait(L"file:///after.html"));

  // A registration that fails never takes effect.
  control_->FailCompletion(L"AddScriptToExecuteOnDocumentCreated", E_FAIL);
  ASSERT_EQ(S_OK, session->webView->AddScriptToExecuteOnDocumentCreated(L"window.failed = 1;", registered.get()));
  ASSERT_TRUE(PumpUntil([&] { return registrations.size() == 2; }));
  EXPECT_EQ((std::vector<HRESULT>{S_OK, E_FAIL}), registrations);
  ASSERT_TRUE(session->NavigateAndWait(L"file:///failed.html"));

  std::vector<std::string> documents;
  for (const auto& line : ReadRecord(record)) {
    // Each created document is recorded with its address and the number of document scripts that
    // ran in it.
    if (Member(line, "event") == "documentCreated") documents.push_back(Member(line, "uri") + " " + Member(line, "scripts"));
  }
  // after.html runs the one registered script, and failed.html still runs only that one, as the
  // failed registration never took effect.
  EXPECT_EQ((std::vector<std::string>{"file:///before.html 0", "file:///after.html 1", "file:///failed.html 1"}),
            documents);
  rapidjson::Document state = State();
  // Only the registration that completed is kept in the state.
  ASSERT_EQ(1u, state["documentScripts"].Size());
  EXPECT_EQ(std::string("window.early = 1;"), state["documentScripts"][0].GetString());
}

TEST_F(StandinEngine, CapturesItsWindowAsPngAndAnswersUnsupportedMembersAlike) {
  auto session = NewSession();
  ASSERT_TRUE(session->ready());
  // An empty memory stream that the capture writes into.
  ComPtr<IStream> image = ComPtr<IStream>::Adopt(SHCreateMemStream(nullptr, 0));
  // E_PENDING stands for no answer yet, until the completion handler replaces it.
  HRESULT captured = E_PENDING;
  auto done = MakeCallback<ICoreWebView2CapturePreviewCompletedHandler>([&](HRESULT result) {
    captured = result;
    return S_OK;
  });
  ASSERT_EQ(S_OK, session->webView->CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_PNG, image.get(),
                                                   done.get()));
  ASSERT_TRUE(PumpUntil([&] { return captured != E_PENDING; }));
  EXPECT_EQ(S_OK, captured);
  LARGE_INTEGER start{};
  // Rewinds the stream, as the capture's writes leave its position at the end.
  image->Seek(start, STREAM_SEEK_SET, nullptr);
  unsigned char signature[4] = {};
  ULONG read = 0;
  image->Read(signature, 4, &read);
  // A PNG file begins with these four bytes.
  EXPECT_EQ(0, memcmp(signature, "\x89PNG", 4));

  auto webView21 = session->webView.query<ICoreWebView2_21>();
  EXPECT_EQ(E_NOTIMPL, webView21->ExecuteScriptWithResult(L"1", nullptr));
  EXPECT_EQ(E_NOTIMPL, session->webView.query<ICoreWebView2_7>()->PrintToPdf(L"x.pdf", nullptr, nullptr));
  LPWSTR calls = nullptr;
  control_->GetCalls(&calls);
  // The call log keeps the member's name with its arguments, a null handler written as null.
  EXPECT_NE(std::wstring::npos, TakeString(calls).find(L"ICoreWebView2_21::ExecuteScriptWithResult(\"1\", null)"));

  // FailCall makes the call itself return the given code.
  control_->FailCall(L"ICoreWebView2::Navigate", E_ACCESSDENIED);
  EXPECT_EQ(E_ACCESSDENIED, session->webView->Navigate(L"file:///index.html"));
  // FailCompletion leaves the call returning S_OK and hands the given code to its completion
  // handler instead.
  control_->FailCompletion(L"ExecuteScript", E_FAIL);
  HRESULT scriptResult = E_PENDING;
  auto scriptDone = MakeCallback<ICoreWebView2ExecuteScriptCompletedHandler>([&](HRESULT result, LPCWSTR) {
    scriptResult = result;
    return S_OK;
  });
  ASSERT_EQ(S_OK, session->webView->ExecuteScript(L"1", scriptDone.get()));
  ASSERT_TRUE(PumpUntil([&] { return scriptResult != E_PENDING; }));
  EXPECT_EQ(E_FAIL, scriptResult);

  // A failed capture writes nothing.
  control_->FailCompletion(L"CapturePreview", E_ABORT);
  ComPtr<IStream> failedImage = ComPtr<IStream>::Adopt(SHCreateMemStream(nullptr, 0));
  captured = E_PENDING;
  ASSERT_EQ(S_OK, session->webView->CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_PNG, failedImage.get(),
                                                   done.get()));
  ASSERT_TRUE(PumpUntil([&] { return captured != E_PENDING; }));
  EXPECT_EQ(E_ABORT, captured);
  STATSTG stat{};
  failedImage->Stat(&stat, STATFLAG_NONAME);
  // The failed capture leaves its stream at zero bytes.
  EXPECT_EQ(0u, stat.cbSize.QuadPart);
}

TEST_F(StandinEngine, HoldsTheModifiersOfAnAcceleratorKeyWhileItsEventRuns) {
  auto session = NewSession();
  ASSERT_TRUE(session->ready());
  struct Seen {
    bool ctrl, shift, alt, wasDown;
    COREWEBVIEW2_KEY_EVENT_KIND kind;
  };
  std::vector<Seen> seen;
  EventRegistrationToken token{};
  auto handler = MakeCallback<ICoreWebView2AcceleratorKeyPressedEventHandler>(
      [&](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
        COREWEBVIEW2_PHYSICAL_KEY_STATUS status{};
        args->get_PhysicalKeyStatus(&status);
        // GetKeyState is read inside the handler: a negative value means the key is held at the
        // moment the event runs.
        Seen s{GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_MENU) < 0,
               status.WasKeyDown != FALSE, COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN};
        args->get_KeyEventKind(&s.kind);
        seen.push_back(s);
        return S_OK;
      });
  session->controller->add_AcceleratorKeyPressed(handler.get(), &token);
  // The engine index of the only web view, so the control raises the event on this session's
  // controller.
  int index = State()["index"].GetInt();
  // Kind 2 with ctrl+alt held and repeat set; the first event must show ctrl and alt down, shift
  // up, WasKeyDown set and the kind SYSTEM_KEY_DOWN.
  ASSERT_EQ(S_OK, control_->RaiseEvent(index, L"AcceleratorKeyPressed",
                                       L"{\"kind\": 2, \"virtualKey\": 87, \"modifiers\": \"ctrl+alt\", \"repeat\": true}"));
  ASSERT_TRUE(PumpUntil([&] { return seen.size() == 1; }));
  // No modifiers and no repeat, so the second event must see no modifier held and WasKeyDown
  // clear.
  ASSERT_EQ(S_OK, control_->RaiseEvent(index, L"AcceleratorKeyPressed", L"{\"kind\": 0, \"virtualKey\": 112}"));
  ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }));
  EXPECT_TRUE(seen[0].ctrl && seen[0].alt && seen[0].wasDown);
  EXPECT_FALSE(seen[0].shift);
  EXPECT_EQ(COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN, seen[0].kind);
  EXPECT_FALSE(seen[1].ctrl || seen[1].shift || seen[1].alt || seen[1].wasDown);
  // Once the events have ended, the modifiers held for the first are no longer held.
  EXPECT_FALSE(GetKeyState(VK_CONTROL) < 0);
  session->controller->remove_AcceleratorKeyPressed(token);
}

}  // namespace
}  // namespace qh::test
