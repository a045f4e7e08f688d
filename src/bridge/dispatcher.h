#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bridge/bridge_call.h"
#include "bridge/operation_rows.h"
#include "content/page_trust.h"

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

// One message as it arrived: what a request carries from the engine's event
// until it is answered.
struct WebMessage {
  std::wstring text;      // read as a string; a value posted as anything else reads as empty
  std::wstring source;    // the address of the document that posted it
  uint64_t document = 0;  // which of the main browser's documents that was, by the form's count
};

// One message from a document already known to be one of the application's
// pages. A JSON object is a request for the operation its `type` names; any
// other JSON value is ignored; other text is a plain command, then
// (independently) a pair command. Nothing escapes: a failure inside an
// operation becomes its failure reply, one inside a command is dropped.
// `finished` is told once the message has sent its last reply: before this
// returns, or later for an operation whose work goes on (BridgeCall::Defer).
void DispatchWebMessage(const WebMessage& message, const BridgeTables& tables, TfrmMain* form,
                        const RunInPage& runInPage, RequestFinished finished = {}) noexcept;
// The same for a caller that knows no document: only a message whose address
// `trust` trusts is heard; any other is dropped with one debug line and has
// sent its last reply at once.
void DispatchWebMessage(const WebMessage& message, const PageTrust& trust, const BridgeTables& tables,
                        TfrmMain* form, const RunInPage& runInPage, RequestFinished finished = {}) noexcept;

// Answers a request that will not run (the window's queue is full) with its
// operation's failure reply carrying `reason`, as though the operation had
// failed so: the same callback rules, nothing acted on. A plain command, which
// has no reply, is dropped.
void RefuseWebMessage(const WebMessage& message, const BridgeTables& tables, const std::wstring& reason,
                      TfrmMain* form, const RunInPage& runInPage) noexcept;

// The second piece of a pair command as an address, or nothing when it is no
// valid URL encoding ("+" is a blank, escapes are UTF-8 bytes).
std::optional<std::wstring> DecodePairAddress(std::wstring_view piece);

}  // namespace qh::bridge
