/*
 * Builds request messages the way the page posts them and dispatches them through the main
 * window's bridge tables, collecting the statements that would run in the page.
 */
#include "bridge/bridge_requests.h"

#include <stdexcept>

#include "bridge/namespace_list.h"
#include "common/text.h"

namespace qh::bridge::test {

Request::Request(std::wstring_view type, std::wstring_view callbackId) {
  object_.Add("type", json::Value::String(type));
  // An empty callbackId leaves the member out, which models a request without a callback.
  if (!callbackId.empty()) object_.Add("callbackId", json::Value::String(callbackId));
}

Request& Request::Set(std::string name, std::wstring_view text) {
  object_.Add(std::move(name), json::Value::String(text));
  return *this;
}

Request& Request::Raw(std::string name, std::string_view jsonText) {
  std::optional<json::Value> value = json::Parse(jsonText);
  // Text that does not parse as JSON throws invalid_argument instead of adding a member.
  if (!value) throw std::invalid_argument("not JSON");
  object_.Add(std::move(name), std::move(*value));
  return *this;
}

Request& Request::Set(std::string name, json::Value value) {
  object_.Add(std::move(name), std::move(value));
  return *this;
}

std::wstring Request::Text() const { return Utf8ToWide(json::Write(object_)); }

std::vector<std::wstring> Post(std::wstring_view message) {
  std::vector<std::wstring> statements;
  // No form is passed, and each statement is collected in order instead of being run.
  DispatchWebMessage(message, MainBridgeTables(), nullptr,
                     [&](const std::wstring& statement) { statements.push_back(statement); });
  return statements;
}

std::wstring Reply(std::wstring_view arguments) { return L"window.cb(" + std::wstring(arguments) + L");"; }

}  // namespace qh::bridge::test
