#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json.h"

namespace qh::test {

// The environment of a packaged program that a test runs on the stand-in
// engine, all in `folder`: its log "program.log", dialogs that never block, the
// launch seam, per-user data, the engine's record "record.jsonl" and its page
// script "page.json".
std::vector<std::pair<std::wstring, std::wstring>> StandinProgramEnvironment(const std::filesystem::path& folder);

// The stand-in engine's record that a program started with `environment`
// writes: the one QUILLHAVEN_STANDIN_RECORD names there; empty for none.
std::filesystem::path StandinRecordIn(const std::vector<std::pair<std::wstring, std::wstring>>& environment);
// Fails the current test, showing the line, on every `wrongThread` line of the
// record from byte `from` on: the program called the engine from a thread
// other than the one that made it, which the engine refuses.
void ExpectNoWrongThreadLines(const std::filesystem::path& record, uintmax_t from);

// The program's log of a run in `folder`; empty while there is none.
std::wstring ProgramLog(const std::filesystem::path& folder);

// The page script of a run in `folder`, and its writing: what the stand-in's
// pages play, read as each page loads.
std::filesystem::path PageScriptOf(const std::filesystem::path& folder);
void WritePageScript(const std::filesystem::path& folder, std::string_view script);

// The stand-in engine's record (QUILLHAVEN_STANDIN_RECORD): its lines of one
// event, in the order written; none while the file is missing.
std::vector<json::Value> RecordLines(const std::filesystem::path& record, std::string_view event);
// Only those about one web view (0 the main window's, then in creation order).
std::vector<json::Value> RecordLinesOf(const std::filesystem::path& record, std::string_view event, int webView);

// A member of a record line as text; "<missing>" when the line has none.
std::wstring RecordMember(const json::Value& line, const char* name);

// The statements the host ran in the page (the record's "script" lines), in order.
std::vector<std::wstring> RecordScripts(const std::filesystem::path& record);
// How many of these statements hold `fragment`, and `holding` too when given.
size_t ScriptsHolding(const std::vector<std::wstring>& scripts, std::wstring_view fragment,
                      std::wstring_view holding = {});
// Whether one of them is `statement` to the letter.
bool HasScript(const std::vector<std::wstring>& scripts, std::wstring_view statement);

}  // namespace qh::test
