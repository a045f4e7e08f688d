#include "bridge/dispatcher.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "common/failure.h"
#include "common/file_url.h"
#include "common/json.h"
#include "common/log.h"
#include "common/text.h"

namespace qh::bridge {
namespace {

// Members whose text the host writes into a statement as a function's name.
constexpr std::string_view kNamesRunAsCode[] = {"callbackId", "progressCallbackId"};

// A name that is no plain identifier would run as code of the page's choosing
// in the reply; such a request does nothing, as one without a callback.
bool NamesAreIdentifiers(const json::Value& request) {
  for (std::string_view name : kNamesRunAsCode) {
    const json::Value* member = request.Find(name);
    if (!member) continue;
    const std::wstring text = member->WideText();
    if (text.empty() || IsScriptIdentifier(text)) continue;
    DebugLog(L"Bridge: request ignored, " + Utf8ToWide(name) + L" is no identifier: " + PageTextForLog(text));
    return false;
  }
  return true;
}

// The shape every operation shares: which callback it answers, whether it runs at
// all, and its failure reply for anything that escapes it. With `refusal`, the
// operation does not run and answers that as its failure.
void RunOperation(const OperationRow& row, const json::Value& request, TfrmMain* form, const RunInPage& runInPage,
                  const std::shared_ptr<void>& finishing, const std::wstring* refusal) {
  if (!NamesAreIdentifiers(request)) return;
  const json::Value* member = request.Find("callbackId");
  std::wstring callbackId = member ? member->WideText() : std::wstring();
  switch (row.callback) {
    case CallbackRule::Required:
      if (callbackId.empty()) return;
      break;
    case CallbackRule::RunsWhenEmpty:
      if (!member) return;
      break;
    case CallbackRule::FixedWhenMissing:
      if (!member) callbackId = row.fixedCallback;
      break;
  }
  BridgeCall call(&request, std::move(callbackId), form, runInPage, &row.failure, finishing);
  if (refusal) return call.ReplyFailure(*refusal);
  try {
    row.operation(call);
  } catch (const std::exception& error) {
    call.ReplyFailure(FailureMessageOf(error));
  } catch (...) {
    call.ReplyFailure(L"Unknown error");
  }
}

const OperationRow* FindOperation(const BridgeTables& tables, std::wstring_view type) {
  for (const NamespaceFile* file : tables.files)
    for (const OperationRow& row : file->operations)
      if (row.type == type) return &row;
  return nullptr;
}

const CommandRow* FindCommand(const BridgeTables& tables, std::wstring_view text) {
  for (const NamespaceFile* file : tables.files)
    for (const CommandRow& row : file->commands)
      if (row.text == text) return &row;
  return nullptr;
}

// The two texts either side of the one "|", or nothing when the message has
// none or more: the search stops at the second bar, so a message of a million
// bars costs no more than its length.
std::optional<std::pair<std::wstring_view, std::wstring_view>> SplitPair(std::wstring_view text) {
  const size_t bar = text.find(L'|');
  if (bar == text.npos || text.find(L'|', bar + 1) != text.npos) return std::nullopt;
  return std::pair(text.substr(0, bar), text.substr(bar + 1));
}

void RunPairCommand(std::wstring_view message, const BridgeTables& tables, TfrmMain* form,
                    const RunInPage& runInPage, const std::shared_ptr<void>& finishing) {
  const std::optional<std::pair<std::wstring_view, std::wstring_view>> pieces = SplitPair(message);
  if (!pieces) return;
  for (const PairCommandRow& row : tables.pairCommands) {
    if (row.name != pieces->first) continue;
    const std::optional<std::wstring> address = DecodePairAddress(pieces->second);
    if (!address) return;
    BridgeCall call(nullptr, {}, form, runInPage, nullptr, finishing);
    row.open(call, L"https://" + *address);
    return;
  }
}

void Dispatch(std::wstring_view message, const BridgeTables& tables, TfrmMain* form, const RunInPage& runInPage,
              const std::shared_ptr<void>& finishing, const std::wstring* refusal = nullptr) {
  // A name the page was given may hold half a surrogate pair; its request must
  // still be read, or the page's promise would never settle.
  const std::optional<json::Value> parsed = json::Parse(WideToUtf8(message), json::LoneSurrogates::Kept);
  if (parsed) {
    if (!parsed->IsObject()) return;
    const json::Value* type = parsed->Find("type");
    if (!type) return;
    if (const OperationRow* row = FindOperation(tables, type->WideText()))
      RunOperation(*row, *parsed, form, runInPage, finishing, refusal);
    return;
  }
  // A command has no reply to carry a refusal: it is dropped.
  if (refusal) return;
  if (const CommandRow* row = FindCommand(tables, message)) {
    try {
      BridgeCall call(nullptr, {}, form, runInPage, nullptr, finishing);
      row->run(call);
    } catch (const std::exception&) {
      // A failing command is dropped: nothing is shown and nothing is logged.
    }
  }
  try {
    RunPairCommand(message, tables, form, runInPage, finishing);
  } catch (const std::exception&) {
  }
}

}  // namespace

std::optional<std::wstring> DecodePairAddress(std::wstring_view piece) {
  std::wstring text(piece);
  std::replace(text.begin(), text.end(), L'+', L' ');
  return PercentDecodeStrict(text);
}

void DispatchWebMessage(const WebMessage& message, const BridgeTables& tables, TfrmMain* form,
                        const RunInPage& runInPage, RequestFinished finished) noexcept {
  // Released when this returns, unless an operation deferred its reply.
  std::shared_ptr<void> finishing;
  try {
    finishing = NoticeWhenFinished(std::move(finished));
  } catch (...) {
    return;
  }
  try {
    Dispatch(message.text, tables, form, runInPage, finishing);
  } catch (...) {
    // Nothing crosses the engine's event: a failure here is as silent as the
    // commands' own.
  }
}

void RefuseWebMessage(const WebMessage& message, const BridgeTables& tables, const std::wstring& reason,
                      TfrmMain* form, const RunInPage& runInPage) noexcept {
  try {
    Dispatch(message.text, tables, form, runInPage, {}, &reason);
  } catch (...) {
  }
}

void DispatchWebMessage(const WebMessage& message, const PageTrust& trust, const BridgeTables& tables,
                        TfrmMain* form, const RunInPage& runInPage, RequestFinished finished) noexcept {
  bool trusted = false;
  try {
    trusted = trust.Trusts(message.source);
    if (!trusted)
      DebugLog(L"Bridge: message dropped, its document is not one of the application's pages: " +
               PageTextForLog(message.source));
  } catch (...) {
  }
  if (!trusted) {
    try {
      if (finished) finished();
    } catch (...) {
    }
    return;
  }
  DispatchWebMessage(message, tables, form, runInPage, std::move(finished));
}

}  // namespace qh::bridge
