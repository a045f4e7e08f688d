#include "support/page_play.h"

#include <gtest/gtest.h>

#include <optional>

#include "common/json.h"
#include "support/child_process.h"
#include "support/standin_run.h"

namespace qh::test {
namespace {

std::string JsonText(std::string_view text) { return json::Write(json::Value::String(std::string(text))); }

}  // namespace

std::string RequestText(const char* type, const char* callbackId,
                        std::initializer_list<std::pair<const char*, std::wstring>> members) {
  json::Value request = json::Value::Object();
  request.Add("type", json::Value::String(std::string(type)));
  request.Add("callbackId", json::Value::String(std::string(callbackId)));
  for (const auto& [name, value] : members) request.Add(name, json::Value::String(std::wstring_view(value)));
  return json::Write(request);
}

std::string PostStep(std::string_view message, std::string_view reply) {
  // With no reply given, a message that parses as an object with a non-empty callbackId, such as
  // "cb1", waits for "window.cb1("; a plain command or a request without an id gets no wait step.
  std::string wait(reply);
  if (wait.empty())
    if (const std::optional<json::Value> request = json::Parse(message); request && request->IsObject())
      if (const json::Value* id = request->Find("callbackId"); id && !id->Text().empty())
        wait = "window." + std::string(id->Text()) + "(";
  std::string steps = R"({"post": )" + JsonText(message) + "},\n";
  if (!wait.empty()) steps += WaitScriptStep(wait);
  return steps;
}

std::string WaitScriptStep(std::string_view fragment, int timeoutMs) {
  return R"({"waitScript": )" + JsonText(fragment) + R"(, "timeoutMs": )" + std::to_string(timeoutMs) + "},\n";
}

std::wstring FileAddress(const std::filesystem::path& path) {
  std::wstring address = L"file:///";
  for (wchar_t c : path.wstring()) address += c == L'\\' ? std::wstring(L"/") : c == L' ' ? L"%20" : std::wstring(1, c);
  return address;
}

std::string PageEntry(std::string_view match, std::string_view steps) {
  // Cutting at the last comma drops the final step's comma and newline; steps with no comma are
  // kept whole. The match string is inserted without escaping.
  return R"({"match": ")" + std::string(match) + R"(", "steps": [)" + std::string(steps.substr(0, steps.rfind(','))) +
         "]}";
}

std::string PageScript(const std::vector<std::string>& entries) {
  std::string script = "[";
  // A separator goes before every entry but the first, because only the first finds the script
  // still holding just its opening bracket.
  for (const std::string& entry : entries) script += (script.size() > 1 ? ",\n" : "") + entry;
  return script + "]";
}

std::string ClosingPage(std::string_view steps) {
  // The close request comes last, so the program ends once the given steps are done.
  return PageScript({PageEntry("index.html", std::string(steps) + R"({"post": "web.app.close"},)")});
}

std::vector<std::wstring> PlayPage(const std::filesystem::path& program, const std::filesystem::path& folder,
                                   const std::string& steps, std::chrono::seconds timeout) {
  const std::filesystem::path record = folder / L"record.jsonl";
  // The old record is removed, so the record read afterwards holds only this run's lines.
  std::filesystem::remove(record);
  WritePageScript(folder, ClosingPage(steps));
  {
    ChildProcess child(program, {}, StandinProgramEnvironment(folder));
    EXPECT_TRUE(child.started());
    EXPECT_EQ(child.WaitForExit(timeout), std::optional<unsigned long>(0));
  }
  std::vector<std::wstring> scripts = RecordScripts(record);
  // Each scriptTimeout line in the record is a page wait that ran out; it fails the test with that
  // line's JSON, but the scripts are still returned.
  for (const json::Value& line : RecordLines(record, "scriptTimeout")) ADD_FAILURE() << json::Write(line);
  return scripts;
}

}  // namespace qh::test
