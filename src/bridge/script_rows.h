#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

namespace qh::bridge {

// Where a block of page script goes. The sections follow one another in this
// order; AppControlClosing continues the app-control section without a heading of
// its own (the app functions that stand after the browser's).
enum class ScriptSection : uint8_t {
  Dialogs, Files, Directory, System, Window, Variables, Registry, AppMenu, TrayMenu,
  AppControl, AppControlClosing, Styles, Hotkey, Storage,
};

// One member of a request object: its name and the page-side expression that
// gives its value, such as {L"filePath", L"options.filePath || \"\""}.
struct ScriptMember {
  std::wstring_view name;
  std::wstring_view value;
};

// How a callback settles its promise. The common patterns build their own body
// from the parameter names; Custom takes the body lines as they are.
struct Settlement {
  enum class Pattern : uint8_t {
    Value,         // resolve(first)
    SecondValue,   // resolve(second), whatever the first says
    ValueOrError,  // reject(new Error(second)) when second is a non-empty text, else resolve(first)
    ResultObject,  // resolve(result) when result.success, else reject with result.error
    Custom,
  };
  Pattern pattern = Pattern::Value;
  std::wstring_view parameters;              // "exists" or "value, errorMessage"
  std::span<const std::wstring_view> body;   // Custom only, one line each, unindented
};

constexpr Settlement SettleValue(std::wstring_view parameter) { return {Settlement::Pattern::Value, parameter, {}}; }
constexpr Settlement SettleSecondValue(std::wstring_view parameters) {
  return {Settlement::Pattern::SecondValue, parameters, {}};
}
constexpr Settlement SettleValueOrError(std::wstring_view parameters) {
  return {Settlement::Pattern::ValueOrError, parameters, {}};
}
constexpr Settlement SettleResultObject(std::wstring_view parameter) {
  return {Settlement::Pattern::ResultObject, parameter, {}};
}
constexpr Settlement SettleCustom(std::wstring_view parameters, std::span<const std::wstring_view> body) {
  return {Settlement::Pattern::Custom, parameters, body};
}

// One page function of the common template: a promise, a one-shot global
// callback, a request posted as JSON text.
struct ScriptFunction {
  std::wstring_view name;        // namespace and operation: "files.fileExists"
  std::wstring_view parameters;  // "options", "name, value" or empty
  std::span<const ScriptMember> members;  // after type and callbackId, in order
  Settlement settlement;
  // Lines (unindented) after the promise opens, such as "options = options || {};".
  std::span<const std::wstring_view> prelude = {};
  // Lines (unindented) between the callback and the posting.
  std::span<const std::wstring_view> beforeMessage = {};
  // Inline: the request object written inside the postMessage call, not as a
  // `message` constant first.
  bool inlineMessage = false;
};

// Lines written as they are (hooks, listeners, comments, functions outside the
// template), each unindented relative to the script's top level.
struct ScriptLines {
  std::span<const std::wstring_view> lines;
};

using ScriptItem = std::variant<ScriptFunction, ScriptLines>;

struct ScriptBlock {
  ScriptSection section;
  std::span<const ScriptItem> items;
};

}  // namespace qh::bridge
