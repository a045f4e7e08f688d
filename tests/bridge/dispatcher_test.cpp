#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/dispatcher.h"
#include "common/failure.h"
#include "common/json.h"
#include "common/log.h"
#include "common/text.h"
#include "content/content_store.h"

namespace qh::bridge {
namespace {

void Echo(BridgeCall& call) { call.Reply(Quoted(call.Text("value"))); }
void Throws(BridgeCall&) { throw Failure(L"C:\\temp\\new\nline"); }
void Marks(BridgeCall& call) {
  call.Run(L"ran");
  call.Reply(L"true");
}
void Command(BridgeCall& call) { call.Run(L"command ran"); }
void FailingCommand(BridgeCall&) { throw Failure(L"lost"); }
void Open(BridgeCall& call, const std::wstring& address) { call.Run(L"open " + address); }

constexpr OperationRow kOperations[] = {
    {L"web.test.echo", Echo, FailWith(L"\"\"")},
    {L"web.test.throws", Throws, FailWithMessage(L"false, ")},
    {L"web.test.fixed", Marks, FailWith(L"false"), CallbackRule::FixedWhenMissing, L"webTestFixedCallback"},
    {L"web.test.whenEmpty", Marks, FailWith(L"false"), CallbackRule::RunsWhenEmpty},
};
constexpr CommandRow kCommands[] = {
    {L"web.test.command", Command},
    {L"web.test.failingCommand", FailingCommand},
};
constexpr NamespaceFile kTestFile{L"test", kOperations, kCommands, {}};
constexpr const NamespaceFile* kFiles[] = {&kTestFile};
constexpr PairCommandRow kPairs[] = {{L"Test.Open", Open}};

std::vector<std::wstring> DispatchFrom(std::wstring_view message, std::wstring_view source, const PageTrust& trust) {
  std::vector<std::wstring> statements;
  DispatchWebMessage({std::wstring(message), std::wstring(source)}, trust, BridgeTables{kFiles, kPairs}, nullptr,
                     [&](const std::wstring& statement) { statements.push_back(statement); });
  return statements;
}

// From the application's own index.html.
std::vector<std::wstring> Dispatch(std::wstring_view message) {
  static const ContentStore store = [] {
    ContentStore pages;
    pages.Store(L"index.html", "<p>home</p>");
    return pages;
  }();
  return DispatchFrom(message, L"file:///index.html", PageTrust(&store, L"index.html"));
}

TEST(DispatcherTest, MessageToStatements) {
  struct Case {
    const wchar_t* message;
    std::vector<std::wstring> statements;
  };
  const Case cases[] = {
      {LR"({"type":"web.test.echo","callbackId":"cb","value":"a\"b\\c"})", {L"window.cb(\"a\\\"b\\\\c\");"}},
      {LR"({"type":"web.test.echo","callbackId":"cb","type":"web.test.throws"})", {L"window.cb(\"\");"}},
      // Not requests: a JSON string holding a request, other JSON values, no type,
      // an unknown or mis-cased type, no or an empty callbackId.
      {LR"("{\"type\":\"web.test.echo\",\"callbackId\":\"cb\"}")", {}},
      {LR"([{"type":"web.test.echo","callbackId":"cb"}])", {}},
      {L"12", {}},
      {L"null", {}},
      {L"", {}},
      {LR"({"callbackId":"cb"})", {}},
      {LR"({"type":"web.test.nothing","callbackId":"cb"})", {}},
      {LR"({"type":"web.test.Echo","callbackId":"cb"})", {}},
      {LR"({"type":"web.test.echo"})", {}},
      {LR"({"type":"web.test.echo","callbackId":""})", {}},
      // A name that ends up as code must be a plain identifier, or nothing runs.
      {LR"({"type":"web.test.echo","callbackId":"$_a1"})", {L"window.$_a1(\"\");"}},
      {LR"({"type":"web.test.echo","callbackId":"x;fetch(1)//"})", {}},
      {LR"({"type":"web.test.echo","callbackId":"a.b"})", {}},
      {LR"({"type":"web.test.echo","callbackId":"1a"})", {}},
      {LR"({"type":"web.test.echo","callbackId":"caf\u00e9"})", {}},
      {LR"({"type":"web.test.echo","callbackId":5})", {}},
      {LR"({"type":"web.test.fixed","callbackId":"a b"})", {}},
      {LR"({"type":"web.test.echo","callbackId":"cb","progressCallbackId":"p-1"})", {}},
      {LR"({"type":"web.test.echo","callbackId":"cb","progressCallbackId":"p_1"})", {L"window.cb(\"\");"}},
      {LR"({"type":"web.test.echo","callbackId":"cb","progressCallbackId":""})", {L"window.cb(\"\");"}},
      // A number past a double's range is valid JSON: the request is answered.
      {LR"({"type":"web.test.echo","callbackId":"cb","value":"v","n":1e400})", {L"window.cb(\"v\");"}},
      // A failure becomes the row's failure reply, only with a callback.
      {LR"({"type":"web.test.throws","callbackId":"cb"})", {L"window.cb(false, \"C:\\\\temp\\\\new\\nline\");"}},
      {LR"({"type":"web.test.throws"})", {}},
      // Callback rules.
      {LR"({"type":"web.test.fixed"})", {L"ran", L"window.webTestFixedCallback(true);"}},
      {LR"({"type":"web.test.fixed","callbackId":""})", {L"ran"}},
      {LR"({"type":"web.test.fixed","callbackId":"cb"})", {L"ran", L"window.cb(true);"}},
      {LR"({"type":"web.test.whenEmpty"})", {}},
      {LR"({"type":"web.test.whenEmpty","callbackId":""})", {L"ran"}},
      {LR"({"type":"web.test.whenEmpty","callbackId":"cb"})", {L"ran", L"window.cb(true);"}},
      // Plain commands: the whole text, exactly; not as a request's type.
      {L"web.test.command", {L"command ran"}},
      {L"web.test.command ", {}},
      {L"Web.test.command", {}},
      {LR"({"type":"web.test.command","callbackId":"cb"})", {}},
      {L"web.test.failingCommand", {}},
      // Pair commands: two pieces exactly, the address decoded behind "https://".
      {L"Test.Open|a%20b", {L"open https://a b"}},
      {L"Test.Open|a+b%2B", {L"open https://a b+"}},
      {L"Test.Open|%E2%82%AC/x", {L"open https://\u20AC/x"}},
      {L"Test.Open|", {L"open https://"}},
      {L"Test.Open|a|b", {}},
      {L"Test.Open|a|b|c|d", {}},
      {L"Test.Open", {}},
      {L"Test.Open|bad%zz", {}},
      {L"Test.Open|cut%C3", {}},
      {L"test.open|a", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.message)));
    EXPECT_EQ(Dispatch(c.message), c.statements);
  }
}

// A request the window's queue has no room for never runs; it answers as its
// operation fails, with the reason, by the same callback rules.
TEST(DispatcherTest, ARefusedRequestAnswersAsItsOperationFails) {
  struct Case {
    const wchar_t* message;
    std::vector<std::wstring> statements;
  };
  const Case cases[] = {
      {LR"({"type":"web.test.throws","callbackId":"cb"})", {L"window.cb(false, \"full \\\\ queue\");"}},
      {LR"({"type":"web.test.echo","callbackId":"cb","value":"v"})", {L"window.cb(\"\");"}},
      {LR"({"type":"web.test.fixed"})", {L"window.webTestFixedCallback(false);"}},
      {LR"({"type":"web.test.whenEmpty","callbackId":""})", {}},
      {LR"({"type":"web.test.echo"})", {}},
      {LR"({"type":"web.test.echo","callbackId":"x;y"})", {}},
      {L"web.test.command", {}},
      {L"Test.Open|a", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.message)));
    std::vector<std::wstring> statements;
    RefuseWebMessage({c.message, L"file:///index.html"}, BridgeTables{kFiles, kPairs}, L"full \\ queue", nullptr,
                     [&](const std::wstring& statement) { statements.push_back(statement); });
    EXPECT_EQ(statements, c.statements);
  }
}

TEST(DispatcherTest, CallbackNamesUpTo128Characters) {
  const std::wstring longest = L"c" + std::wstring(127, L'9');
  EXPECT_EQ(Dispatch(L"{\"type\":\"web.test.echo\",\"callbackId\":\"" + longest + L"\"}"),
            std::vector<std::wstring>{L"window." + longest + L"(\"\");"});
  EXPECT_EQ(Dispatch(L"{\"type\":\"web.test.echo\",\"callbackId\":\"" + longest + L"9\"}"),
            std::vector<std::wstring>{});
}

// A refused name is page text in a debug line: it stays on that one line and
// short, whatever the page put in it.
TEST(DispatcherTest, ARefusedCallbackNameIsLoggedOnOneShortLine) {
  std::vector<std::wstring> lines;
  const ScopedLogSink sink([&](std::wstring_view line) { lines.emplace_back(line); });
  const std::wstring forged = L"x\r\nBridge: forged line\u2028" + std::wstring(100000, L'y');
  EXPECT_EQ(Dispatch(L"{\"type\":\"web.test.echo\",\"callbackId\":" +
                     Utf8ToWide(json::Write(json::Value::String(std::wstring_view(forged)))) + L"}"),
            std::vector<std::wstring>{});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].find_first_of(L"\r\n\u2028"), std::wstring::npos) << lines[0];
  EXPECT_NE(lines[0].find(L"callbackId is no identifier: x\\u000D\\u000ABridge: forged line\\u2028yyy"),
            std::wstring::npos)
      << lines[0];
  EXPECT_LT(lines[0].size(), 400u);
  EXPECT_TRUE(lines[0].ends_with(L"... (100023 characters)")) << lines[0];
}

// Requests, plain commands and pair commands are heard from the application's
// own pages only: a page of its store (exactly, as the resource answers read
// the address) or, for a web home page, a document of exactly its origin.
TEST(DispatcherTest, OnlyTheApplicationsOwnPagesAreHeard) {
  ContentStore store;
  store.Store(L"index.html", "<p>home</p>");
  store.Store(L"pages/sub page.html", "<p>sub</p>");
  store.Store(L"docs\\guide.html", "<p>guide</p>");
  const PageTrust localHome(&store, L"index.html");
  const PageTrust webHome(&store, L"HTTPS://App.Example.com/start.html");
  struct Case {
    const wchar_t* source;
    bool heardWithLocalHome;
    bool heardWithWebHome;
  };
  const Case cases[] = {
      {L"file:///index.html", true, true},
      {L"file:///index.html?v=3#top", true, true},
      {L"file:///INDEX.HTML", true, true},
      {L"file:///pages/sub%20page.html", true, true},
      {L"file:///index.html/pages/sub%20page.html", true, true},
      {L"file:///docs/guide.html", true, true},
      {L"file:///pages/", false, false},
      // Pages on disk, even where the lookup's partial-name fallback would
      // find a stored page of the same name.
      {L"file:///C:/app/index.html", false, false},
      {L"file:///C:/Users/me/other.html", false, false},
      {L"file:///C%3A/app/index.html", false, false},
      {L"file:///sub%20page.html", false, false},
      {L"file:///index.html%3Fv=3", false, false},
      {L"file:////server/share/index.html", false, false},
      {L"file://server/share/index.html", false, false},
      {L"FILE:///index.html", false, false},
      {L"file:///", false, false},
      // The virtual host of the executable's folder and other documents.
      {L"https://quillhaven.example/index.html", false, false},
      {L"about:blank", false, false},
      {L"data:text/html,<p>x</p>", false, false},
      {L"blob:https://other.example/5b1c", false, false},
      {L"", false, false},
      // The web home page's origin: scheme, host and port exactly.
      {L"https://app.example.com/other/page.html?q=1#f", false, true},
      {L"https://APP.example.com:443/", false, true},
      {L"blob:https://app.example.com/5b1c", false, true},
      {L"http://app.example.com/start.html", false, false},
      {L"https://app.example.com:8443/start.html", false, false},
      {L"https://app.example.com.other.example/", false, false},
      {L"https://app.example.com@other.example/", false, false},
      {L"https://other.example/?https://app.example.com/", false, false},
  };
  const std::wstring request = LR"({"type":"web.test.echo","callbackId":"cb"})";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.source)));
    EXPECT_EQ(!DispatchFrom(request, c.source, localHome).empty(), c.heardWithLocalHome);
    EXPECT_EQ(!DispatchFrom(request, c.source, webHome).empty(), c.heardWithWebHome);
  }
  for (const wchar_t* message : {L"web.test.command", L"Test.Open|a"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(message)));
    EXPECT_EQ(DispatchFrom(message, L"file:///index.html", localHome).size(), 1u);
    EXPECT_EQ(DispatchFrom(message, L"file:///C:/app/index.html", localHome), std::vector<std::wstring>{});
    EXPECT_EQ(DispatchFrom(message, L"https://other.example/", webHome), std::vector<std::wstring>{});
  }
  // Without a store no file page is the application's.
  EXPECT_EQ(DispatchFrom(request, L"file:///index.html", PageTrust(nullptr, L"index.html")),
            std::vector<std::wstring>{});
}

}  // namespace
}  // namespace qh::bridge
