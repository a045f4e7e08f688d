/*
 * Builds the JSON text a page posts and runs it through the main bridge dispatcher, collecting
 * every script statement sent back. Request writes the type, then the optional callbackId, then
 * each member in order. Text members are escaped as JSON strings and raw members are inserted as
 * written. Dispatch hands the message to DispatchWebMessage with one callback that records
 * statements and one that marks the reply finished, then pumps the window queue until that mark is
 * set. Answer, Escaped and Reply build the values the tests compare against.
 */
#include "bridge_requests.h"

#include <gtest/gtest.h>

#include <memory>

#include "bridge/dispatcher.h"
#include "shell/form/namespaces/namespace_list.h"
#include "common/text.h"
#include "support/pump.h"

namespace qh::bridge::test {

// Copies the list into a vector so both overloads share one writer.
std::wstring Request(std::string_view type, std::initializer_list<Member> members, const char* callbackId) {
  return Request(type, std::vector<Member>(members), callbackId);
}

std::wstring Request(std::string_view type, const std::vector<Member>& members, const char* callbackId) {
  std::string text = "{\"type\":";
  text.append(json::Write(json::Value::String(std::string(type))));
  // A null callbackId leaves the member out, while an empty string still writes "callbackId":"".
  // For example, Request("t", {{"a", L"x"}, Raw("n", L"5")}) gives
  // {"type":"t","callbackId":"cb","a":"x","n":5}.
  if (callbackId) text.append(",\"callbackId\":").append(json::Write(json::Value::String(std::string(callbackId))));
  for (const Member& member : members) {
    text.append(",").append(json::Write(json::Value::String(member.name))).append(":");
    // Raw text is only converted to UTF-8, never checked, so the dispatcher receives it exactly as
    // given.
    text.append(member.raw ? WideToUtf8(member.value) : json::Write(json::Value::String(std::wstring_view(member.value))));
  }
  text.append("}");
  return Utf8ToWide(text);
}

std::vector<std::wstring> Dispatch(std::wstring_view message) { return Dispatch(message, nullptr); }

std::vector<std::wstring> Dispatch(std::wstring_view message, TfrmMain* form) {
  // Both values sit behind shared pointers, so the callbacks copied into the dispatcher hold their
  // own references to them.
  auto statements = std::make_shared<std::vector<std::wstring>>();
  auto finished = std::make_shared<bool>(false);
  DispatchWebMessage(
      message, MainBridgeTables(), form,
      [statements](const std::wstring& statement) { statements->push_back(statement); },
      [finished] { *finished = true; });
  // Commands and transfers reply from a worker, through the window's queue.
  if (!*finished && !qh::test::PumpUntil([&] { return *finished; }, std::chrono::seconds(60)))
    ADD_FAILURE() << "no reply in time";
  // After a timeout this still returns whatever statements arrived, alongside the recorded
  // failure.
  return *statements;
}

std::wstring Answer(std::wstring_view message) {
  const std::vector<std::wstring> statements = Dispatch(message);
  if (statements.empty()) return L"(none)";
  return statements.size() == 1 ? statements.front() : L"(several)";
}

std::wstring Escaped(const std::filesystem::path& path) {
  std::wstring text;
  // Only backslashes change: C:\a\b becomes C:\\a\\b, and quotes pass through untouched.
  for (wchar_t c : path.wstring()) text += c == L'\\' ? std::wstring(L"\\\\") : std::wstring(1, c);
  return text;
}

// For example, Reply(L"true") gives window.cb(true);.
std::wstring Reply(std::wstring_view arguments) { return L"window.cb(" + std::wstring(arguments) + L");"; }

}  // namespace qh::bridge::test
