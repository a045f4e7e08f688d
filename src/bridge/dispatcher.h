#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bridge/bridge_call.h"
#include "bridge/operation_rows.h"

namespace qh::bridge {

// A command of two texts joined by "|": the first names it, the second is an
// address without its scheme, URL-decoded and given "https://" in front.
struct PairCommandRow {
  std::wstring_view name;
  void (*open)(BridgeCall& call, const std::wstring& address);
};

struct BridgeTables {
  std::span<const NamespaceFile* const> files;
  std::span<const PairCommandRow> pairCommands;
};

// One message from the page, read as a string. A JSON object is a request for the
// operation its `type` names; any other JSON value is ignored; other text is a
// plain command, then (independently) a pair command. Nothing escapes: a failure
// inside an operation becomes its failure reply, one inside a command is dropped.
// `finished` is told once the message has sent its last reply: before this
// returns, or later for an operation whose work goes on (BridgeCall::Defer).
void DispatchWebMessage(std::wstring_view message, const BridgeTables& tables, TfrmMain* form,
                        const RunInPage& runInPage, RequestFinished finished = {}) noexcept;

// The second piece of a pair command as an address, or nothing when it is no
// valid URL encoding ("+" is a blank, escapes are UTF-8 bytes).
std::optional<std::wstring> DecodePairAddress(std::wstring_view piece);

}  // namespace qh::bridge
