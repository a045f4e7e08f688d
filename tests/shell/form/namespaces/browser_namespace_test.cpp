// window.web.browser on the stand-in engine, through the dispatcher.
#include <gtest/gtest.h>

#include "shell/form/namespaces/namespace_form_fixture.h"

namespace qh {
namespace {

using BrowserNamespace = test::NamespaceFormTest;
using Statements = std::vector<std::wstring>;

// The one statement expected when the request's callback "cb" answers true or false.
const Statements kTrue{L"window.cb(true);"};
const Statements kFalse{L"window.cb(false);"};

// The engine state keeps zoom as text, so it is parsed here as a double.
double Zoom(const json::Value& state) { return std::stod(std::string(state.Find("zoom")->Text())); }

TEST_F(BrowserNamespace, SetZoomTakesOnlyAPositiveFiniteNumber) {
  struct Case {
    const wchar_t* members;
    bool accepted;
  };
  // Quoted numerals such as "1.25" count as numbers. Zero, negatives, non-numeric text, "1e400"
  // (beyond a double), NaN, Infinity, a comma decimal, null and an absent member are all refused.
  const Case cases[] = {
      {L",\"zoomFactor\":1.5", true},     {L",\"zoomFactor\":\"1.25\"", true},
      {L",\"zoomFactor\":0", false},      {L",\"zoomFactor\":-1", false},
      {L",\"zoomFactor\":\"abc\"", false}, {L",\"zoomFactor\":\"1e400\"", false},
      {L",\"zoomFactor\":\"NaN\"", false},
      {L",\"zoomFactor\":\"Infinity\"", false}, {L",\"zoomFactor\":\"1,5\"", false},
      {L",\"zoomFactor\":null", false},   {L"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.members)));
    // Zoom is reset to 1 before each case, so the check below can tell whether the case changed
    // it; both accepted values differ from 1.0.
    ASSERT_EQ(Request(L"web.browser.setZoom", L",\"zoomFactor\":1"), kTrue);
    EXPECT_EQ(Request(L"web.browser.setZoom", c.members), c.accepted ? kTrue : kFalse);
    EXPECT_EQ(Zoom(State()) != 1.0, c.accepted);
  }
  ASSERT_EQ(Request(L"web.browser.setZoom", L",\"zoomFactor\":1.5"), kTrue);
  // getZoom answers the factor as a JSON string rather than a number.
  EXPECT_EQ(Request(L"web.browser.getZoom"), Statements{L"window.cb(\"1.5\");"});
  EXPECT_EQ(Zoom(State()), 1.5);
}

TEST_F(BrowserNamespace, NavigationHistoryAndAddresses) {
  form->FContentStore->Store(L"second.html", "<title>Second</title>");
  EXPECT_EQ(Request(L"web.browser.canGoBack"), kFalse);
  EXPECT_EQ(Request(L"web.browser.getPageTitle"), Statements{L"window.cb(\"Start\");"});

  EXPECT_EQ(Request(L"web.browser.navigate", L",\"url\":\"file:///second.html\""), kTrue);
  // Navigation finishes asynchronously, so the queue is pumped until the new title appears before
  // history is queried.
  ASSERT_TRUE(test::PumpUntil([&] { return State().Find("title")->WideText() == L"Second"; }));
  EXPECT_EQ(Request(L"web.browser.canGoBack"), kTrue);
  EXPECT_EQ(Request(L"web.browser.canGoForward"), kFalse);
  EXPECT_EQ(Request(L"web.browser.getPageTitle"), Statements{L"window.cb(\"Second\");"});

  EXPECT_EQ(Request(L"web.browser.back"), kTrue);
  ASSERT_TRUE(test::PumpUntil([&] { return State().Find("title")->WideText() == L"Start"; }));
  EXPECT_EQ(Request(L"web.browser.canGoForward"), kTrue);
  EXPECT_EQ(Request(L"web.browser.forward"), kTrue);
  ASSERT_TRUE(test::PumpUntil([&] { return State().Find("title")->WideText() == L"Second"; }));

  // An address with a quote and a backslash comes back to the page unchanged.
  EXPECT_EQ(Request(L"web.browser.navigate", L",\"url\":\"about:blank#\\\"q\\\"\\\\x\""), kTrue);
  // The escapes in the request decode to about:blank#"q"\x, and getCurrentUrl must encode that
  // value back the same way.
  ASSERT_TRUE(test::PumpUntil([&] { return State().Find("source")->WideText() == L"about:blank#\"q\"\\x"; }));
  EXPECT_EQ(Request(L"web.browser.getCurrentUrl"), Statements{L"window.cb(\"about:blank#\\\"q\\\"\\\\x\");"});

  EXPECT_EQ(Request(L"web.browser.home"), kTrue);
  ASSERT_TRUE(test::PumpUntil([&] { return State().Find("source")->WideText() == L"file:///index.html"; }));
  // Each of these need only answer true. The call log checked below must then hold a Reload, a
  // Stop and a DevTools Page.reload.
  for (const wchar_t* type : {L"web.browser.reload", L"web.browser.reloadNoCache", L"web.browser.stop"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(type)));
    EXPECT_EQ(Request(type), kTrue);
  }
  const std::wstring calls = Calls();
  EXPECT_NE(calls.find(L"ICoreWebView2::Reload("), std::wstring::npos);
  EXPECT_NE(calls.find(L"ICoreWebView2::Stop("), std::wstring::npos);
  EXPECT_NE(calls.find(L"Page.reload"), std::wstring::npos);
}

TEST_F(BrowserNamespace, NavigateAnswersWhatTheEngineDidAndRefusesBadRequests) {
  // With Navigate failing, both navigate and home answer false, so home's answer also depends on
  // the result of Navigate. Setting S_OK afterwards restores normal calls.
  control->FailCall(L"ICoreWebView2::Navigate", E_INVALIDARG);
  EXPECT_EQ(Request(L"web.browser.navigate", L",\"url\":\"file:///second.html\""), kFalse);
  EXPECT_EQ(Request(L"web.browser.home"), kFalse);
  control->FailCall(L"ICoreWebView2::Navigate", S_OK);

  // Snapshot of the call log: none of the refused requests below may add an engine call.
  const std::wstring before = Calls();
  EXPECT_EQ(Request(L"web.browser.navigate"), kFalse);
  EXPECT_EQ(Request(L"web.browser.navigate", L",\"url\":\"\""), kFalse);
  // A URL holding an escaped NUL character is refused.
  EXPECT_EQ(Request(L"web.browser.navigate", L",\"url\":\"file:///a\\u0000.html\""), kFalse);
  // Without a callback nothing is done and nothing answered.
  EXPECT_EQ(Send(L"{\"type\":\"web.browser.navigate\",\"url\":\"file:///second.html\"}"), Statements{});
  // An empty callbackId counts as no callback, so the zoom of 2 is never applied and zoom stays
  // 1.0.
  EXPECT_EQ(Send(L"{\"type\":\"web.browser.setZoom\",\"callbackId\":\"\",\"zoomFactor\":2}"), Statements{});
  EXPECT_EQ(Calls(), before);
  EXPECT_EQ(Zoom(State()), 1.0);
}

TEST_F(BrowserNamespace, UserAgentIsReadAndSetAsGiven) {
  // Reads the engine's starting agent, so the expectation does not hard-code it.
  const std::wstring engines = State().Find("settings")->Find("userAgent")->WideText();
  EXPECT_EQ(Request(L"web.browser.getUserAgent"), Statements{L"window.cb(\"" + engines + L"\");"});

  EXPECT_EQ(Request(L"web.browser.setUserAgent", L",\"userAgent\":\"Agent \\\"7\\\" \\\\ x\""), kTrue);
  EXPECT_EQ(State().Find("settings")->Find("userAgent")->WideText(), L"Agent \"7\" \\ x");
  EXPECT_EQ(Request(L"web.browser.getUserAgent"), Statements{L"window.cb(\"Agent \\\"7\\\" \\\\ x\");"});

  EXPECT_EQ(Request(L"web.browser.setUserAgent"), kFalse);
  // An agent holding NUL is refused, and the previously set agent stays in place.
  EXPECT_EQ(Request(L"web.browser.setUserAgent", L",\"userAgent\":\"A\\u0000B\""), kFalse);
  EXPECT_EQ(State().Find("settings")->Find("userAgent")->WideText(), L"Agent \"7\" \\ x");
}

TEST_F(BrowserNamespace, PrintSendsTheEditingCommandAndAnswersAtOnce) {
  EXPECT_EQ(Request(L"web.browser.print"), kTrue);
  // print answers true at once. The Print editing command appears later among devToolsCalls, so
  // the test polls for it and prints the call log on timeout.
  ASSERT_TRUE(test::PumpUntil([&] {
    const json::Value state = State();
    for (const json::Value& call : state.Find("devToolsCalls")->Items())
      if (call.WideText().find(L"\"commands\": [\"Print\"]") != std::wstring::npos) return true;
    return false;
  })) << WideToUtf8(Calls());
}

}  // namespace
}  // namespace qh
