#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/dispatcher.h"
#include "common/failure.h"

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

std::vector<std::wstring> Dispatch(std::wstring_view message) {
  std::vector<std::wstring> statements;
  DispatchWebMessage(message, BridgeTables{kFiles, kPairs}, nullptr,
                     [&](const std::wstring& statement) { statements.push_back(statement); });
  return statements;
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

}  // namespace
}  // namespace qh::bridge
