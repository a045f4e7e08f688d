#pragma once
// What tests configure and read back: version caps and refusals, calls made to
// fail, configured results, and the log of every call the host made.
#include <windows.h>

#include <chrono>
#include <initializer_list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine_api/types.h"

namespace qh::standin {

// One argument of a logged call, as text.
class CallArgument {
public:
  CallArgument(const wchar_t* text);
  CallArgument(const void* pointer);
  CallArgument(RECT rect);
  CallArgument(POINT point);
  CallArgument(COREWEBVIEW2_COLOR color);
  CallArgument(EventRegistrationToken token);
  template <class T>
    requires(std::is_arithmetic_v<T> || std::is_enum_v<T>)
  CallArgument(T value) : text_(FormatNumber(value)) {}

  const std::wstring& text() const { return text_; }

private:
  template <class T>
  static std::wstring FormatNumber(T value) {
    if constexpr (std::is_enum_v<T>) {
      return std::to_wstring(static_cast<std::underlying_type_t<T>>(value));
    } else {
      return std::to_wstring(value);
    }
  }
  std::wstring text_;
};

using CallArguments = std::initializer_list<CallArgument>;

class ControlState {
public:
  static ControlState& Get();

  // Whether an object answers QueryInterface for `name`, the `version`-th
  // interface of the chain that begins with `family`.
  bool Offers(std::wstring_view name, std::wstring_view family, unsigned version);

  // Logs the call; answers the failure a test asked for, else S_OK.
  HRESULT Enter(std::wstring_view member, CallArguments arguments);
  // The failure a test asked of a property read, which is not logged.
  HRESULT PropertyFailure(std::wstring_view member);
  // The result code a completion of `operation` carries (S_OK unless configured).
  HRESULT CompletionResult(std::wstring_view operation);
  // How much later than at once a completion of `operation` comes (0 unless configured).
  std::chrono::milliseconds CompletionDelay(std::wstring_view operation);
  std::wstring ScriptResult(std::wstring_view script);
  std::wstring DevToolsResult(std::wstring_view method);

  void SetVersionCap(std::wstring family, unsigned maxVersion);
  void RefuseInterface(std::wstring name);
  void FailCall(std::wstring member, HRESULT result);
  void FailCompletion(std::wstring operation, HRESULT result);
  void DelayCompletion(std::wstring operation, std::chrono::milliseconds delay);
  // A superseded navigation's cancelled completion comes after the next
  // navigation's start instead of before it: the engine leaves the order open.
  void SetCancelledCompletionAfterStart(bool after);
  bool CancelledCompletionAfterStart();
  void SetScriptResult(std::wstring fragment, std::wstring resultJson);
  void SetDevToolsResult(std::wstring method, std::wstring resultJson);
  // A call line for a call that was refused before it was made.
  void RecordRefusal(std::wstring line);
  std::vector<std::wstring> Calls();
  void ClearCalls();
  void Reset();

private:
  std::mutex lock_;
  std::map<std::wstring, unsigned> caps_;
  std::set<std::wstring> refused_;
  std::map<std::wstring, HRESULT> failedCalls_;
  std::map<std::wstring, HRESULT> failedCompletions_;
  std::map<std::wstring, std::chrono::milliseconds> delayedCompletions_;
  std::vector<std::pair<std::wstring, std::wstring>> scriptResults_;
  std::map<std::wstring, std::wstring> devToolsResults_;
  std::vector<std::wstring> calls_;
  bool cancelledAfterStart_ = false;
};

// The default of every member the stand-in does not implement: logged (so that a
// test sees the host tried), then E_NOTIMPL unless a test configured a failure.
HRESULT UnsupportedCall(const wchar_t* member, CallArguments arguments);

}  // namespace qh::standin
