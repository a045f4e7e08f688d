#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/form/namespaces/web_message.h"
#include "browser/component/browser.h"
#include "shell/form/main_form_fixture.h"
#include "shell/form/main_form_internal.h"
#include "shell/form/request_queue.h"
#include "support/standin_deliveries.h"

namespace qh {
namespace {

// The page's browser requests against the main form's browser on the stand-in.
class BrowserNamespaceTest : public test::MainFormTest {
protected:
  void SetUp() override {
    Create();
    form->FContentStore->Store(L"index.html", "<title>Start</title>");
    ASSERT_TRUE(ShowAndCreateBrowser());
  }

  std::vector<std::wstring> Post(const std::wstring& message) {
    std::vector<std::wstring> statements;
    bridge::HandleWebMessage(*form, {message, L"file:///index.html"},
                             [&](const std::wstring& statement) { statements.push_back(statement); });
    return statements;
  }
  std::wstring Reply(const std::wstring& type, const std::wstring& members = L"") {
    std::vector<std::wstring> statements =
        Post(L"{\"type\":\"web.browser." + type + L"\",\"callbackId\":\"cb\"" + members + L"}");
    // When there is not exactly one statement, it returns "<n replies>", so a failed comparison
    // shows the count.
    return statements.size() == 1 ? statements[0] : L"<" + std::to_wstring(statements.size()) + L" replies>";
  }
};

TEST_F(BrowserNamespaceTest, ZoomOnlyForFactorsThePageCanBeShownAt) {
  struct Case {
    const wchar_t* member;
    const wchar_t* reply;
    double zoom;
  } cases[] = {
      {L",\"zoomFactor\":1.5", L"window.cb(true);", 1.5},
      {L",\"zoomFactor\":\"1.25\"", L"window.cb(true);", 1.25},
      {L",\"zoomFactor\":0", L"window.cb(false);", 1.25},
      {L",\"zoomFactor\":-1", L"window.cb(false);", 1.25},
      {L",\"zoomFactor\":\"abc\"", L"window.cb(false);", 1.25},
      {L",\"zoomFactor\":\"1e400\"", L"window.cb(false);", 1.25},
      {L"", L"window.cb(false);", 1.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.member)));
    EXPECT_EQ(Reply(L"setZoom", c.member), c.reply);
    // The zoom change lands asynchronously, so the test pumps until the browser reports it.
    test::PumpUntil([&] { return form->WVBrowser1->ZoomFactor() == c.zoom; });
    EXPECT_EQ(form->WVBrowser1->ZoomFactor(), c.zoom);
  }
  EXPECT_EQ(Reply(L"getZoom"), L"window.cb(\"1.25\");");
}

TEST_F(BrowserNamespaceTest, AddressTitleHistoryAndUserAgent) {
  EXPECT_EQ(Reply(L"canGoBack"), L"window.cb(false);");
  // The URL contains an escaped quote and backslash; getCurrentUrl must return it escaped the same
  // way. A URL containing a NUL is refused.
  EXPECT_EQ(Reply(L"navigate", L",\"url\":\"file:///a\\\"b\\\\c.html\""), L"window.cb(true);");
  ASSERT_TRUE(test::PumpUntil([&] { return form->WVBrowser1->CanGoBack(); }));
  EXPECT_EQ(Reply(L"canGoBack"), L"window.cb(true);");
  EXPECT_EQ(Reply(L"getCurrentUrl"), L"window.cb(\"" + std::wstring(L"file:///a\\\"b\\\\c.html") + L"\");");
  EXPECT_EQ(Reply(L"navigate"), L"window.cb(false);");  // no url: answered, not left pending
  EXPECT_EQ(Reply(L"navigate", L",\"url\":\"a\\u0000b\""), L"window.cb(false);");

  EXPECT_EQ(Reply(L"setUserAgent", L",\"userAgent\":\"Agent \\\"7\\\"\""), L"window.cb(true);");
  EXPECT_EQ(form->WVBrowser1->UserAgent(), L"Agent \"7\"");
  EXPECT_EQ(Reply(L"getUserAgent"), L"window.cb(\"Agent \\\"7\\\"\");");
  // A setUserAgent without a value answers false and keeps the previous agent.
  EXPECT_EQ(Reply(L"setUserAgent"), L"window.cb(false);");
  EXPECT_EQ(form->WVBrowser1->UserAgent(), L"Agent \"7\"");

  for (const wchar_t* type : {L"back", L"forward", L"reload", L"reloadNoCache", L"stop", L"print"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(type)));
    EXPECT_EQ(Reply(type), L"window.cb(true);");
  }
  // A message without a callbackId produces no reply statement.
  EXPECT_TRUE(Post(L"{\"type\":\"web.browser.getZoom\"}").empty());
}

// The page's navigations count as pending from the call, as the host's own
// do: the reply runs in the page when the navigation brings no document, and
// goes with the page when another document comes.
TEST_F(BrowserNamespaceTest, TheReplyToANavigationReachesThePageOnlyIfItStaysShown) {
  // AtOnce means the reply is already among the calls when RunQueuedRequest returns. AtItsEnd
  // means it appears after pumping. AtTheBound means it appears only once the clock passes
  // kNavigationStartBoundMs. Dropped means a new document loads and the reply never runs.
  enum class Reply { AtOnce, AtItsEnd, AtTheBound, Dropped };
  struct Row {
    const char* name;
    const wchar_t* type;
    const wchar_t* members;
    const wchar_t* answer;
    Reply reply;
  };
  const Row rows[] = {
      {"back with no history", L"back", L"", L"true", Reply::AtOnce},
      {"forward with no history", L"forward", L"", L"true", Reply::AtOnce},
      {"a part of the page shown", L"navigate", L",\"url\":\"file:///index.html#part\"", L"true", Reply::AtItsEnd},
      {"the page shown again", L"navigate", L",\"url\":\"file:///index.html\"", L"true", Reply::Dropped},
      {"home", L"home", L"", L"true", Reply::Dropped},
      {"a reload", L"reload", L"", L"true", Reply::Dropped},
      // The stand-in starts nothing for it, as the engine may not for a call it accepted.
      {"a reload without the cache", L"reloadNoCache", L"", L"true", Reply::AtTheBound},
  };
  int callback = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets its own callback id (nav1, nav2 and so on), so a late reply from an earlier
    // row cannot match this row's check.
    const std::wstring id = L"nav" + std::to_wstring(++callback);
    const std::wstring reply = L"window." + id + L"(" + row.answer + L");";
    // The request is tagged with the serial of the document shown when it was queued.
    const uint64_t document = form->FDocument.Serial();
    form->RunQueuedRequest(
        {L"{\"type\":\"web.browser." + std::wstring(row.type) + L"\",\"callbackId\":\"" + id + L"\"" + row.members +
             L"}",
         L"file:///index.html", document},
        [] {});
    // Checks whether the exact reply statement appears among the script calls recorded on the
    // control.
    const auto ran = [&] {
      CoTaskString calls;
      control->GetCalls(calls.put());
      return std::wstring(calls.str()).find(reply) != std::wstring::npos;
    };
    EXPECT_EQ(ran(), row.reply == Reply::AtOnce);
    switch (row.reply) {
      case Reply::AtOnce: break;
      case Reply::AtItsEnd: EXPECT_TRUE(test::PumpUntil(ran)); break;
      case Reply::AtTheBound:
        ASSERT_TRUE(test::PumpUntilDelivered(*control));
        EXPECT_FALSE(ran());
        clock.Advance(kNavigationStartBoundMs);
        EXPECT_TRUE(ran());
        break;
      case Reply::Dropped:
        ASSERT_TRUE(test::PumpUntil([&] { return form->FDocument.Serial() != document; }));
        ASSERT_TRUE(test::PumpUntilDelivered(*control));
        EXPECT_FALSE(ran());
        break;
    }
    ASSERT_TRUE(test::PumpUntilDelivered(*control));
    // After each row, no navigation start is still awaited, so the next row begins from a settled
    // document.
    EXPECT_FALSE(form->FDocument.StartAwaited());
  }
  // A call the engine refuses answers false at once.
  control->FailCall(L"ICoreWebView2::Navigate", E_FAIL);
  form->RunQueuedRequest({L"{\"type\":\"web.browser.navigate\",\"callbackId\":\"refused\",\"url\":\"file:///x.html\"}",
                          L"file:///index.html", form->FDocument.Serial()},
                         [] {});
  CoTaskString calls;
  control->GetCalls(calls.put());
  EXPECT_NE(std::wstring(calls.str()).find(L"window.refused(false);"), std::wstring::npos);
}

TEST_F(BrowserNamespaceTest, PrintSendsThePrintEditingCommand) {
  EXPECT_EQ(Reply(L"print"), L"window.cb(true);");
  // Print is checked through the devToolsCalls list in State(). It must contain an
  // Input.dispatchKeyEvent of type char carrying the Print command.
  const json::Value state = State();
  ASSERT_NE(state.Find("devToolsCalls"), nullptr);
  const std::string calls = json::Write(*state.Find("devToolsCalls"));
  EXPECT_NE(calls.find(R"(Input.dispatchKeyEvent {\"type\": \"char\", \"commands\": [\"Print\"]})"), std::string::npos)
      << calls;
}

}  // namespace
}  // namespace qh
