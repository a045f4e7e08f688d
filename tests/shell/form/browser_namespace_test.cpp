#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/dispatcher.h"
#include "shell/form/namespaces/namespace_list.h"
#include "browser/component/browser.h"
#include "shell/form/main_form_fixture.h"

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
    bridge::DispatchWebMessage(message, bridge::MainBridgeTables(), form.get(),
                               [&](const std::wstring& statement) { statements.push_back(statement); });
    return statements;
  }
  std::wstring Reply(const std::wstring& type, const std::wstring& members = L"") {
    std::vector<std::wstring> statements =
        Post(L"{\"type\":\"web.browser." + type + L"\",\"callbackId\":\"cb\"" + members + L"}");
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
    test::PumpUntil([&] { return form->WVBrowser1->ZoomFactor() == c.zoom; });
    EXPECT_EQ(form->WVBrowser1->ZoomFactor(), c.zoom);
  }
  EXPECT_EQ(Reply(L"getZoom"), L"window.cb(\"1.25\");");
}

TEST_F(BrowserNamespaceTest, AddressTitleHistoryAndUserAgent) {
  EXPECT_EQ(Reply(L"canGoBack"), L"window.cb(false);");
  EXPECT_EQ(Reply(L"navigate", L",\"url\":\"file:///a\\\"b\\\\c.html\""), L"window.cb(true);");
  ASSERT_TRUE(test::PumpUntil([&] { return form->WVBrowser1->CanGoBack(); }));
  EXPECT_EQ(Reply(L"canGoBack"), L"window.cb(true);");
  EXPECT_EQ(Reply(L"getCurrentUrl"), L"window.cb(\"" + std::wstring(L"file:///a\\\"b\\\\c.html") + L"\");");
  EXPECT_EQ(Reply(L"navigate"), L"window.cb(false);");  // no url: answered, not left pending
  EXPECT_EQ(Reply(L"navigate", L",\"url\":\"a\\u0000b\""), L"window.cb(false);");

  EXPECT_EQ(Reply(L"setUserAgent", L",\"userAgent\":\"Agent \\\"7\\\"\""), L"window.cb(true);");
  EXPECT_EQ(form->WVBrowser1->UserAgent(), L"Agent \"7\"");
  EXPECT_EQ(Reply(L"getUserAgent"), L"window.cb(\"Agent \\\"7\\\"\");");
  EXPECT_EQ(Reply(L"setUserAgent"), L"window.cb(false);");
  EXPECT_EQ(form->WVBrowser1->UserAgent(), L"Agent \"7\"");

  for (const wchar_t* type : {L"back", L"forward", L"reload", L"reloadNoCache", L"stop", L"print"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(type)));
    EXPECT_EQ(Reply(type), L"window.cb(true);");
  }
  EXPECT_TRUE(Post(L"{\"type\":\"web.browser.getZoom\"}").empty());
}

TEST_F(BrowserNamespaceTest, PrintSendsThePrintEditingCommand) {
  EXPECT_EQ(Reply(L"print"), L"window.cb(true);");
  const json::Value state = State();
  ASSERT_NE(state.Find("devToolsCalls"), nullptr);
  const std::string calls = json::Write(*state.Find("devToolsCalls"));
  EXPECT_NE(calls.find(R"(Input.dispatchKeyEvent {\"type\": \"char\", \"commands\": [\"Print\"]})"), std::string::npos)
      << calls;
}

}  // namespace
}  // namespace qh
