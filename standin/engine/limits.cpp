/*
 * Turns a JSON limits object into settings on the shared ControlState: version caps per family,
 * refused interfaces, completion delays per operation, the order of a cancelled completion, and
 * the load delay. The text is read once from QUILLHAVEN_STANDIN_LIMITS and kept, so
 * ReapplyLoadedLimits can put the same limits back after a reset without writing the limit lines
 * again. A member with a bad value is logged and skipped while the rest still apply.
 * PostCompletion and LoadDelay later read the stored delays back.
 */
#include "standin/engine/limits.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "common/log.h"
#include "common/text.h"
#include "standin/engine/control_state.h"
#include "standin/engine/dispatcher.h"
#include "standin/engine/record.h"

namespace qh::standin {
namespace {

// A version cap of 0 would lift the cap instead of setting one; a delay beyond
// a timer's range would be cut short.
constexpr int64_t kLargestLimit = 0x7FFFFFFF;

// The operations whose completion PostCompletion delivers; a delay of any other
// would be recorded as applied and then change nothing.
constexpr std::wstring_view kDelayableOperations[] = {
    L"CreateCoreWebView2Environment", L"CreateCoreWebView2Controller", L"AddScriptToExecuteOnDocumentCreated"};

// The load's end, NavigationCompleted, kept among the delays under its own
// name: no completion delay names it.
constexpr std::wstring_view kLoadCompletion = L"NavigationCompleted";

// An exact match against the list. For example completionDelayMs {"NavigationCompleted": 500} is
// refused here, because that delay is set only through loadDelayMs.
bool Delayable(const std::wstring& operation) {
  return std::find(std::begin(kDelayableOperations), std::end(kDelayableOperations), operation) !=
         std::end(kDelayableOperations);
}

// Writes one limit record line; refuse and cancelledCompletion lines carry no value member.
void RecordLimit(const char* kind, const std::wstring& name, std::optional<int64_t> value) {
  RecordLine line("limit");
  line.Add("kind", Utf8ToWide(kind)).Add("name", name);
  if (value) line.Add("value", *value);
  line.Write();
}

// A whole number from 1 up, else a debug line.
std::optional<int64_t> CountOf(const rapidjson::Value& value, const char* kind, const std::wstring& name) {
  // Only JSON integers pass. Zero, a negative number, a fraction such as 1.5, a string, or
  // anything above kLargestLimit falls through to the debug line.
  if (value.IsInt64() && value.GetInt64() >= 1 && value.GetInt64() <= kLargestLimit) return value.GetInt64();
  DebugLog(L"Stand-in: the limit " + Utf8ToWide(kind) + L" of " + name + L" is no whole number from 1 up");
  return std::nullopt;
}

// Applies each member of `object` whose value is a positive whole number; `apply`
// answers whether it took it.
template <class Apply>
void ForEachCount(const rapidjson::Value& object, const char* kind, bool record, Apply apply) {
  // A member that fails CountOf, or that apply refuses, is neither applied nor recorded; the
  // remaining members are still tried.
  for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
    std::wstring name = Utf8ToWide(member->name.GetString());
    std::optional<int64_t> count = CountOf(member->value, kind, name);
    if (count && apply(name, *count) && record) RecordLimit(kind, name, *count);
  }
}

// A function-local static, so the startup text survives between ApplyLimitsFromEnvironment and
// every later ReapplyLoadedLimits.
std::string& LoadedLimits() {
  static std::string text;
  return text;
}

// An absent member is ignored silently. One of the wrong type, such as refuse given as a string
// instead of an array, is logged and then ignored the same way.
const rapidjson::Value* MemberOf(const rapidjson::Value& object, const char* name, rapidjson::Type type) {
  auto member = object.FindMember(name);
  if (member == object.MemberEnd()) return nullptr;
  if (member->value.GetType() != type) {
    DebugLog(L"Stand-in: the limits' " + Utf8ToWide(name) + L" has the wrong type");
    return nullptr;
  }
  return &member->value;
}

}  // namespace

void ApplyLimits(std::string_view json, bool record) {
  rapidjson::Document document;
  document.Parse(json.data(), json.size());
  // On a parse error, or a top-level array or scalar, every limit stays as it was.
  if (document.HasParseError() || !document.IsObject()) {
    DebugLog(L"Stand-in: the limits are no JSON object");
    return;
  }
  ControlState& state = ControlState::Get();
  if (const auto* caps = MemberOf(document, "versionCaps", rapidjson::kObjectType)) {
    ForEachCount(*caps, "versionCap", record, [&](const std::wstring& family, int64_t max) {
      state.SetVersionCap(family, static_cast<unsigned>(max));
      return true;
    });
  }
  // Each string in refuse is applied; a non-string is logged and skipped without stopping the
  // others.
  if (const auto* refused = MemberOf(document, "refuse", rapidjson::kArrayType)) {
    for (const auto& name : refused->GetArray()) {
      if (!name.IsString()) {
        DebugLog(L"Stand-in: the limits' refuse holds a name that is no string");
        continue;
      }
      std::wstring text = Utf8ToWide(name.GetString());
      state.RefuseInterface(text);
      if (record) RecordLimit("refuse", text, std::nullopt);
    }
  }
  if (const auto* delays = MemberOf(document, "completionDelayMs", rapidjson::kObjectType)) {
    ForEachCount(*delays, "completionDelayMs", record, [&](const std::wstring& operation, int64_t delay) {
      if (!Delayable(operation)) {
        DebugLog(L"Stand-in: the completion of " + operation + L" cannot be delayed");
        return false;
      }
      state.DelayCompletion(operation, std::chrono::milliseconds(delay));
      return true;
    });
  }
  if (const auto* order = MemberOf(document, "cancelledCompletion", rapidjson::kStringType)) {
    const std::string value = order->GetString();
    // Only these two exact spellings are accepted: afterStart sets the flag to true and
    // beforeStart sets it to false.
    if (value == "afterStart" || value == "beforeStart") {
      state.SetCancelledCompletionAfterStart(value == "afterStart");
      if (record) RecordLimit("cancelledCompletion", Utf8ToWide(value), std::nullopt);
    } else {
      DebugLog(L"Stand-in: the limits' cancelledCompletion is neither afterStart nor beforeStart");
    }
  }
  // Looked up directly rather than through MemberOf, because CountOf already rejects and logs a
  // value of any wrong type.
  auto loadDelay = document.FindMember("loadDelayMs");
  if (loadDelay != document.MemberEnd()) {
    if (std::optional<int64_t> delay = CountOf(loadDelay->value, "loadDelayMs", std::wstring(kLoadCompletion))) {
      // Stored as the completion delay of NavigationCompleted, which is where LoadDelay reads it
      // back.
      state.DelayCompletion(std::wstring(kLoadCompletion), std::chrono::milliseconds(*delay));
      if (record) RecordLimit("loadDelayMs", std::wstring(kLoadCompletion), *delay);
    }
  }
}

std::chrono::milliseconds LoadDelay() { return ControlState::Get().CompletionDelay(kLoadCompletion); }

void ApplyLimitsFromEnvironment() {
  // The text is stored even when empty, and an empty text makes ReapplyLoadedLimits do nothing.
  LoadedLimits() = WideToUtf8(GetEnvironmentText(L"QUILLHAVEN_STANDIN_LIMITS"));
  if (!LoadedLimits().empty()) ApplyLimits(LoadedLimits());
}

void ReapplyLoadedLimits() {
  // record is false so that a reset does not write the startup limit lines a second time.
  if (!LoadedLimits().empty()) ApplyLimits(LoadedLimits(), false);
}

void PostCompletion(std::wstring_view operation, std::function<void()> completion) {
  std::chrono::milliseconds delay = ControlState::Get().CompletionDelay(operation);
  // A positive delay, such as 300 for CreateCoreWebView2Controller, schedules the completion 300
  // ms later through PostDelayed; zero or less posts it with no delay.
  if (delay.count() > 0) {
    Dispatcher::PostDelayed(delay, std::move(completion));
  } else {
    Dispatcher::Post(std::move(completion));
  }
}

}  // namespace qh::standin
