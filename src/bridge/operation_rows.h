#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "bridge/bridge_call.h"
#include "bridge/escaping.h"
#include "bridge/script_rows.h"

namespace qh::bridge {

using Operation = void (*)(BridgeCall& call);

// The reply an operation's failure gets: fixed arguments, or the failure's message
// between `before` and `after` as a quoted literal, or none at all.
struct FailureReply {
  enum class Kind : uint8_t { None, Fixed, Message };
  Kind kind = Kind::None;
  std::wstring_view before;
  std::wstring_view after;
  Escaping escaping = Escaping::String;
  ReplyForm form = ReplyForm::Plain;
};

// ("") or (false) or (null): the arguments, whatever went wrong.
constexpr FailureReply FailWith(std::wstring_view arguments, ReplyForm form = ReplyForm::Plain) {
  return {FailureReply::Kind::Fixed, arguments, {}, Escaping::String, form};
}
// (false, "message"): FailWithMessage(L"false, "); ({success: false, error: "message"}):
// FailWithMessage(L"{success: false, error: ", L"}").
constexpr FailureReply FailWithMessage(std::wstring_view before, std::wstring_view after = {},
                                       Escaping escaping = Escaping::String, ReplyForm form = ReplyForm::Plain) {
  return {FailureReply::Kind::Message, before, after, escaping, form};
}
constexpr FailureReply kNoFailureReply{};

// When an operation runs, by its request's callbackId.
enum class CallbackRule : uint8_t {
  Required,          // missing or empty: the operation does not run, nothing is sent
  RunsWhenEmpty,     // missing: does not run; present but empty: runs, its replies go nowhere
  FixedWhenMissing,  // missing: replies go to the row's fixed function; empty: runs, replies go nowhere
};

// One JSON request type and the operation that answers it.
struct OperationRow {
  std::wstring_view type;
  Operation operation;
  FailureReply failure;
  CallbackRule callback = CallbackRule::Required;
  std::wstring_view fixedCallback = {};
};

// One plain command: the whole message text, compared exactly. The call carries no
// request and no callbackId.
struct CommandRow {
  std::wstring_view text;
  Operation run;
};

// What a namespace file contributes: its request types, its plain commands and
// its rows of the page script.
struct NamespaceFile {
  std::wstring_view name;
  std::span<const OperationRow> operations;
  std::span<const CommandRow> commands;
  std::span<const ScriptBlock> script;
};

}  // namespace qh::bridge
