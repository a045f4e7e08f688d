#include "support/standin_run.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "common/text_file.h"

namespace qh::test {
namespace {

constexpr const wchar_t* kLogName = L"program.log";

}  // namespace

std::vector<std::pair<std::wstring, std::wstring>> StandinProgramEnvironment(const std::filesystem::path& folder) {
  // The script path comes from PageScriptOf, so WritePageScript writes the very file the program
  // is told to read.
  return {
      {L"QH_LOG_FILE", (folder / kLogName).wstring()},
      {L"QH_TEST_DIALOGS", L"1"},
      {L"QH_TEST_LAUNCH", L"1"},
      {L"LOCALAPPDATA", folder.wstring()},
      {L"QUILLHAVEN_STANDIN_RECORD", (folder / L"record.jsonl").wstring()},
      {L"QUILLHAVEN_STANDIN_SCRIPT", PageScriptOf(folder).wstring()},
  };
}

std::filesystem::path StandinRecordIn(const std::vector<std::pair<std::wstring, std::wstring>>& environment) {
  // The first entry of that name wins.
  for (const auto& [name, value] : environment)
    if (name == L"QUILLHAVEN_STANDIN_RECORD") return value;
  return {};
}

void ExpectNoWrongThreadLines(const std::filesystem::path& record, uintmax_t from) {
  std::error_code error;
  // A test that removed the record meanwhile began it again.
  if (const uintmax_t size = std::filesystem::file_size(record, error); error || size < from) from = 0;
  std::ifstream file(record, std::ios::binary);
  file.seekg(static_cast<std::streamoff>(from));
  for (std::string line; std::getline(file, line);) {
    const std::optional<json::Value> value = json::Parse(line);
    // Lines that do not parse, or have no "event", are passed over rather than failed.
    if (value && value->Find("event") && value->Find("event")->Text() == "wrongThread")
      ADD_FAILURE() << "the program called the engine from a thread other than the one that made it: " << line;
  }
}

std::wstring ProgramLog(const std::filesystem::path& folder) {
  return ReadTextFile(folder / kLogName).value_or(std::wstring());
}

std::filesystem::path PageScriptOf(const std::filesystem::path& folder) { return folder / L"page.json"; }

void WritePageScript(const std::filesystem::path& folder, std::string_view script) {
  // The script is written over, not added to.
  std::ofstream(PageScriptOf(folder), std::ios::binary) << script;
}

std::vector<json::Value> RecordLines(const std::filesystem::path& record, std::string_view event) {
  std::vector<json::Value> lines;
  std::ifstream file(record);
  for (std::string line; std::getline(file, line);) {
    auto value = json::Parse(line);
    if (value && value->Find("event") && value->Find("event")->Text() == event) lines.push_back(*value);
  }
  return lines;
}

std::vector<json::Value> RecordLinesOf(const std::filesystem::path& record, std::string_view event, int webView) {
  std::vector<json::Value> lines = RecordLines(record, event);
  // The member is compared as text against std::to_wstring(webView). A line without it reads
  // "<missing>", never matches, and is dropped.
  std::erase_if(lines,
                [&](const json::Value& line) { return RecordMember(line, "webView") != std::to_wstring(webView); });
  return lines;
}

std::wstring RecordMember(const json::Value& line, const char* name) {
  const json::Value* member = line.Find(name);
  return member ? member->WideText() : L"<missing>";
}

std::vector<std::wstring> RecordScripts(const std::filesystem::path& record) {
  std::vector<std::wstring> scripts;
  for (const json::Value& line : RecordLines(record, "script")) scripts.push_back(RecordMember(line, "text"));
  return scripts;
}

size_t ScriptsHolding(const std::vector<std::wstring>& scripts, std::wstring_view fragment, std::wstring_view holding) {
  // An empty `holding` is found at position 0, never npos, so only `fragment` decides.
  return std::count_if(scripts.begin(), scripts.end(), [&](const std::wstring& text) {
    return text.find(fragment) != std::wstring::npos && text.find(holding) != std::wstring::npos;
  });
}

bool HasScript(const std::vector<std::wstring>& scripts, std::wstring_view statement) {
  // Whole-string equality: a statement that merely contains `statement` does not count.
  return std::find(scripts.begin(), scripts.end(), statement) != scripts.end();
}

}  // namespace qh::test
