#include "standin/engine/control_state.h"

#include <cwchar>

#include "standin/engine/dispatcher.h"

namespace qh::standin {

// Strings are logged in double quotes and null as null, so an empty string and a null stay
// distinct in the log.
CallArgument::CallArgument(const wchar_t* text)
    : text_(text ? L"\"" + std::wstring(text) + L"\"" : L"null") {}

// Objects are logged only as present or null, never by address, so log lines compare equal across
// runs.
CallArgument::CallArgument(const void* pointer) : text_(pointer ? L"<object>" : L"null") {}

CallArgument::CallArgument(RECT rect)
    : text_(L"(" + std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top) + L"," +
            std::to_wstring(rect.right) + L"," + std::to_wstring(rect.bottom) + L")") {}

CallArgument::CallArgument(POINT point)
    : text_(L"(" + std::to_wstring(point.x) + L"," + std::to_wstring(point.y) + L")") {}

// Alpha comes first, then red, green and blue, two hex digits each: A 255, R 0, G 128, B 0 gives
// #FF008000.
CallArgument::CallArgument(COREWEBVIEW2_COLOR color) {
  wchar_t text[16];
  swprintf(text, 16, L"#%02X%02X%02X%02X", color.A, color.R, color.G, color.B);
  text_ = text;
}

CallArgument::CallArgument(EventRegistrationToken token) : text_(std::to_wstring(token.value)) {}

// A function-local static, built on first use and shared by every object in the process.
ControlState& ControlState::Get() {
  static ControlState state;
  return state;
}

// A refusal by exact interface name wins over any cap. Caps apply per chain family: capping a
// family at 2 offers depths 1 and 2 and refuses depth 3 and beyond.
bool ControlState::Offers(std::wstring_view name, std::wstring_view family, unsigned version) {
  std::lock_guard guard(lock_);
  if (refused_.count(std::wstring(name))) return false;
  auto cap = caps_.find(std::wstring(family));
  return cap == caps_.end() || version <= cap->second;
}

// Looks up a failure the same way Enter does, but records nothing.
HRESULT ControlState::PropertyFailure(std::wstring_view member) {
  std::lock_guard guard(lock_);
  auto failure = failedCalls_.find(std::wstring(member));
  return failure == failedCalls_.end() ? S_OK : failure->second;
}

// The line is built before the lock is taken, so formatting holds no lock. The call is recorded
// even when the configured result is a failure, giving a line such as Foo("a", null).
HRESULT ControlState::Enter(std::wstring_view member, CallArguments arguments) {
  std::wstring line(member);
  line += L'(';
  bool first = true;
  for (const CallArgument& argument : arguments) {
    if (!first) line += L", ";
    line += argument.text();
    first = false;
  }
  line += L')';
  std::lock_guard guard(lock_);
  calls_.push_back(std::move(line));
  auto failure = failedCalls_.find(std::wstring(member));
  return failure == failedCalls_.end() ? S_OK : failure->second;
}

// Adds a finished line to the log without looking up any failure.
void ControlState::RecordRefusal(std::wstring line) {
  std::lock_guard guard(lock_);
  calls_.push_back(std::move(line));
}

HRESULT ControlState::CompletionResult(std::wstring_view operation) {
  std::lock_guard guard(lock_);
  auto failure = failedCompletions_.find(std::wstring(operation));
  return failure == failedCompletions_.end() ? S_OK : failure->second;
}

std::chrono::milliseconds ControlState::CompletionDelay(std::wstring_view operation) {
  std::lock_guard guard(lock_);
  auto delay = delayedCompletions_.find(std::wstring(operation));
  return delay == delayedCompletions_.end() ? std::chrono::milliseconds{0} : delay->second;
}

// Matches by substring of the script, newest entry first: with "foo" and then "fooBar" configured,
// a script containing fooBar gets the second result, and one containing only foo gets the first.
// With no match, the answer is the JSON null.
std::wstring ControlState::ScriptResult(std::wstring_view script) {
  std::lock_guard guard(lock_);
  // The latest configuration that matches wins, so a test can override an earlier one.
  for (auto entry = scriptResults_.rbegin(); entry != scriptResults_.rend(); ++entry) {
    if (script.find(entry->first) != std::wstring_view::npos) return entry->second;
  }
  return L"null";
}

std::wstring ControlState::DevToolsResult(std::wstring_view method) {
  std::lock_guard guard(lock_);
  auto result = devToolsResults_.find(std::wstring(method));
  return result == devToolsResults_.end() ? L"{}" : result->second;
}

// Zero lifts the cap instead of refusing the whole family.
void ControlState::SetVersionCap(std::wstring family, unsigned maxVersion) {
  std::lock_guard guard(lock_);
  if (maxVersion == 0) {
    caps_.erase(family);
  } else {
    caps_[std::move(family)] = maxVersion;
  }
}

// Refusals accumulate; only Reset clears them.
void ControlState::RefuseInterface(std::wstring name) {
  std::lock_guard guard(lock_);
  refused_.insert(std::move(name));
}

// S_OK clears the entry. Any other value, success codes such as S_FALSE included, is stored and
// then returned by Enter.
void ControlState::FailCall(std::wstring member, HRESULT result) {
  std::lock_guard guard(lock_);
  if (result == S_OK) {
    failedCalls_.erase(member);
  } else {
    failedCalls_[std::move(member)] = result;
  }
}

void ControlState::FailCompletion(std::wstring operation, HRESULT result) {
  std::lock_guard guard(lock_);
  if (result == S_OK) {
    failedCompletions_.erase(operation);
  } else {
    failedCompletions_[std::move(operation)] = result;
  }
}

// A zero or negative delay clears the entry.
void ControlState::DelayCompletion(std::wstring operation, std::chrono::milliseconds delay) {
  std::lock_guard guard(lock_);
  if (delay.count() <= 0) {
    delayedCompletions_.erase(operation);
  } else {
    delayedCompletions_[std::move(operation)] = delay;
  }
}

// Entries are appended, never replaced, so later ones come first in ScriptResult's newest-first
// scan.
void ControlState::SetScriptResult(std::wstring fragment, std::wstring resultJson) {
  std::lock_guard guard(lock_);
  scriptResults_.emplace_back(std::move(fragment), std::move(resultJson));
}

// One result per method name; setting it again replaces the earlier one.
void ControlState::SetDevToolsResult(std::wstring method, std::wstring resultJson) {
  std::lock_guard guard(lock_);
  devToolsResults_[std::move(method)] = std::move(resultJson);
}

// Returns a copy, so the caller reads it without holding the lock.
std::vector<std::wstring> ControlState::Calls() {
  std::lock_guard guard(lock_);
  return calls_;
}

void ControlState::ClearCalls() {
  std::lock_guard guard(lock_);
  calls_.clear();
}

// The call log is cleared along with the settings, so after a Reset, GetCalls shows only later
// calls.
void ControlState::Reset() {
  std::lock_guard guard(lock_);
  caps_.clear();
  refused_.clear();
  failedCalls_.clear();
  failedCompletions_.clear();
  delayedCompletions_.clear();
  scriptResults_.clear();
  devToolsResults_.clear();
  calls_.clear();
  cancelledAfterStart_ = false;
}

void ControlState::SetCancelledCompletionAfterStart(bool after) {
  std::lock_guard guard(lock_);
  cancelledAfterStart_ = after;
}

bool ControlState::CancelledCompletionAfterStart() {
  std::lock_guard guard(lock_);
  return cancelledAfterStart_;
}

// Records the call first. A configured failure wins; otherwise the result is E_NOTIMPL.
HRESULT UnsupportedCall(const wchar_t* member, CallArguments arguments) {
  HRESULT result = ControlState::Get().Enter(member, arguments);
  return FAILED(result) ? result : E_NOTIMPL;
}

}  // namespace qh::standin
