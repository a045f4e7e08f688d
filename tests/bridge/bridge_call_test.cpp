/*
 * Tests BridgeCall against one fixed parsed request: reading members as text, reading them as
 * typed values with defaults, and the statements that its replies and failure replies send to the
 * page. Every call is built through the fixture, whose run function records each statement in
 * order instead of running it, so a test compares that recorded list with the list it expects.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "bridge/bridge_call.h"
#include "bridge/operation_rows.h"
#include "common/failure.h"
#include "common/json.h"

namespace qh::bridge {
namespace {

// The request covers each JSON kind, strings that look like booleans or numbers, an integer past
// the int64 range, a duplicated name and an empty string; the case tables below pick their members
// from here.
const char kRequest[] = R"({"s":"abc","n":12,"neg":-3,"f":1.5,"t":true,"fa":false,"nul":null,"o":{"x":1},"a":[1],
  "bs":"TRUE","bf":"False","b0":"0","b2":"2.5","bx":"yes","ds":"42","dneg":"-4","big":"99999999999999999999",
  "dup":"first","dup":"second","empty":""})";

class BridgeCallTest : public testing::Test {
protected:
  // An empty callbackId makes a call with no callback; failure, when given, is the reply that
  // ReplyFailure sends.
  BridgeCall Call(std::wstring callbackId = L"cb", const FailureReply* failure = nullptr) {
    return BridgeCall(&request_, std::move(callbackId), nullptr, run_, failure);
  }

  // Parsed anew for each test; the dereference relies on kRequest being valid JSON.
  json::Value request_ = *json::Parse(kRequest);
  std::vector<std::wstring> statements_;
  // Stands in for running script in the page: each statement is appended to statements_ for the
  // test to read afterwards.
  RunInPage run_ = [this](const std::wstring& statement) { statements_.push_back(statement); };
};

TEST_F(BridgeCallTest, MemberText) {
  const BridgeCall call = Call();
  struct Case {
    const char* name;
    const wchar_t* text;
  };
  // Text renders scalars as their JSON text, objects and arrays as empty text, and a duplicated
  // member as its first value; only a missing member gives the default, while null gives "null".
  const Case cases[] = {
      {"s", L"abc"}, {"n", L"12"},  {"f", L"1.5"}, {"t", L"true"},   {"fa", L"false"},
      {"nul", L"null"}, {"o", L""}, {"a", L""},    {"dup", L"first"}, {"missing", L"default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(call.Text(c.name, L"default"), c.text);
  }
  // A member whose value is an empty string still counts as present, and names match
  // case-sensitively, so "S" does not find "s".
  EXPECT_TRUE(call.Has("empty"));
  EXPECT_FALSE(call.Has("S"));
}

TEST_F(BridgeCallTest, TypedReads) {
  const BridgeCall call = Call();
  struct TextCase {
    const char* name;
    std::optional<std::wstring> value;  // nothing: the read fails
  };
  // TextOr gives the default for null as well as for a missing member, accepts a number as its
  // text, and throws Failure for a boolean, an object or an array.
  const TextCase texts[] = {{"s", L"abc"}, {"n", L"12"}, {"nul", L"dflt"}, {"missing", L"dflt"},
                            {"t", std::nullopt}, {"o", std::nullopt}, {"a", std::nullopt}};
  for (const TextCase& c : texts) {
    SCOPED_TRACE(c.name);
    if (c.value) EXPECT_EQ(call.TextOr(c.name, L"dflt"), *c.value);
    else EXPECT_THROW(call.TextOr(c.name, L"dflt"), Failure);
  }

  struct BooleanCase {
    const char* name;
    std::optional<bool> value;
  };
  // BooleanOr accepts booleans and the strings "TRUE" and "False", reads "0" as false and "2.5" as
  // true, and throws for "yes", an empty string, a number or an object; null and missing give the
  // default true.
  const BooleanCase booleans[] = {{"t", true},   {"fa", false},       {"bs", true},         {"bf", false},
                                  {"b0", false}, {"b2", true},        {"nul", true},        {"missing", true},
                                  {"bx", std::nullopt}, {"empty", std::nullopt}, {"n", std::nullopt}, {"o", std::nullopt}};
  for (const BooleanCase& c : booleans) {
    SCOPED_TRACE(c.name);
    if (c.value) EXPECT_EQ(call.BooleanOr(c.name, true), *c.value);
    else EXPECT_THROW(call.BooleanOr(c.name, true), Failure);
  }

  struct IntegerCase {
    const char* name;
    std::optional<int64_t> value;
  };
  // IntegerOr accepts whole numbers and the digit string "42", but throws for a fraction, the
  // string "-4", a string past the int64 range, other text, an empty string and a boolean; null
  // and missing give 7.
  const IntegerCase integers[] = {{"n", 12}, {"neg", -3}, {"ds", 42}, {"nul", 7}, {"missing", 7},
                                  {"f", std::nullopt}, {"dneg", std::nullopt}, {"big", std::nullopt},
                                  {"s", std::nullopt}, {"empty", std::nullopt}, {"t", std::nullopt}};
  for (const IntegerCase& c : integers) {
    SCOPED_TRACE(c.name);
    if (c.value) EXPECT_EQ(call.IntegerOr(c.name, 7), *c.value);
    else EXPECT_THROW(call.IntegerOr(c.name, 7), Failure);
  }
}

TEST_F(BridgeCallTest, ReplyForms) {
  Call().Reply(L"true");
  Call().Reply(L"\"x\", null", ReplyForm::Guarded);
  Call().ReplyTo(L"webDirectoryGetTempDirCallback", L"null");
  Call(L"").Reply(L"true");  // no callback: nothing is sent
  Call(L"").Reply(L"true", ReplyForm::Guarded);
  // The two calls without a callback add nothing, so five replies yield only three statements.
  const std::vector<std::wstring> expected = {
      L"window.cb(true);",
      L"if (window.cb) {   window.cb(\"x\", null); }",
      L"window.webDirectoryGetTempDirCallback(null);",
  };
  EXPECT_EQ(statements_, expected);
}

TEST_F(BridgeCallTest, FailureReplies) {
  // The message holds backslashes, a CR LF pair and quotes, so each case shows how its escaping
  // treats them.
  const std::wstring message = L"C:\\temp\\new\r\nsecond \"line\"";
  struct Case {
    FailureReply failure;
    std::vector<std::wstring> statements;
  };
  // kNoFailureReply sends nothing; FailWith sends its fixed arguments and drops the message;
  // FailWithMessage places its prefix, the quoted escaped message and its suffix inside the
  // parentheses, and SingleLineMessage turns the CR LF into one space.
  const Case cases[] = {
      {kNoFailureReply, {}},
      {FailWith(L"\"\""), {L"window.cb(\"\");"}},
      {FailWithMessage(L"false, "), {L"window.cb(false, \"C:\\\\temp\\\\new\\r\\nsecond \\\"line\\\"\");"}},
      {FailWithMessage(L"{success: false, error: ", L"}"),
       {L"window.cb({success: false, error: \"C:\\\\temp\\\\new\\r\\nsecond \\\"line\\\"\"});"}},
      {FailWithMessage(L"null, ", L"", Escaping::SingleLineMessage, ReplyForm::Guarded),
       {L"if (window.cb) {   window.cb(null, \"C:\\\\temp\\\\new second \\\"line\\\"\"); }"}},
  };
  for (const Case& c : cases) {
    statements_.clear();
    Call(L"cb", &c.failure).ReplyFailure(message);
    EXPECT_EQ(statements_, c.statements);
  }
  // Even with a failure reply set, a call without a callback sends nothing.
  const FailureReply failure = FailWith(L"false");
  statements_.clear();
  Call(L"", &failure).ReplyFailure(message);
  EXPECT_TRUE(statements_.empty());
}

}  // namespace
}  // namespace qh::bridge
