// window.web.variables: named texts held by the host.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "shell/form/namespaces/namespace_files.h"
#include "bridge/file_operations.h"
#include "bridge/member_text.h"
#include "bridge/page_data_limit.h"
#include "common/failure.h"
#include "bridge/path_resolution.h"
#include "bridge/variables_file.h"
#include "common/path_text.h"
#include "common/text.h"
#include "common/text_file.h"
#include "shell/form/main_form.h"
#include "shell/form/namespaces/worker_reply.h"

namespace qh::bridge {
namespace {

// A test's own table (ScopedVariableTable), in place of the main form's.
VariableTable* replacement = nullptr;

void HandleVariablesSetVar(BridgeCall& call) {
  const std::wstring name = call.Text("varName");
  if (name.empty()) return call.ReplyFailure(kMissingRequiredParameters);
  VariablesOf(call)[name] = call.Text("varValue");
  call.Reply(L"true");
}

void HandleVariablesGetVar(BridgeCall& call) {
  const std::wstring name = call.Text("varName");
  if (name.empty()) return call.ReplyFailure(kMissingRequiredParameters);
  const VariableTable& table = VariablesOf(call);
  const auto found = table.find(name);
  call.Reply(found == table.end() ? L"null" : Quoted(found->second));
}

void HandleVariablesGetAllVars(BridgeCall& call) {
  json::Value list = json::Value::Array();
  for (const auto& [name, value] : VariablesOf(call)) {
    json::Value entry = json::Value::Object();
    entry.Add("key", json::Value::String(std::wstring_view(name)));
    entry.Add("value", json::Value::String(std::wstring_view(value)));
    list.Push(std::move(entry));
  }
  call.Reply(Quoted(Utf8ToWide(json::Write(list)), Escaping::LineFolding));
}

// The file a request names, made full from the executable's folder.
std::wstring VariablesFilePath(const BridgeCall& call) {
  const std::wstring fileName = call.Text("fileName");
  RefuseNul(fileName, "fileName");
  return fileName.empty() ? std::wstring() : ResolveBridgePath(fileName);
}

// The table is written out on the window's thread, the file on a worker: the
// page names the place, and a share that does not answer would hold the window
// through the folders made, the write, the flush and the rename.
void HandleVariablesSaveVariables(BridgeCall& call) {
  const std::wstring path = VariablesFilePath(call);
  if (path.empty()) return call.ReplyFailure(kMissingRequiredParameters);
  const VariableTable& table = VariablesOf(call);
  // A variable that would come back as something else (or as several) is not
  // written at all, rather than lost quietly at the next load.
  if (const auto name = UnsaveableVariable(table)) throw Failure(L"Variable cannot be saved: " + *name);
  AnswerFromWorker(call, [path, bytes = VariablesFileBytes(table, LocalDateTimeText()),
                          count = table.size()](const PagePoster&, const WorkCancel& cancel) -> WorkerAnswer {
    // The close's cancel stops it between pieces, the old file left whole.
    WriteWholeFile(path, bytes, StopOn(cancel));
    return [count](BridgeCall& later) {
      later.Reply(L"true, " + Quoted(std::to_wstring(count) + L" variables saved"));
    };
  });
}

// The file is read on a worker, with the page's limit, so that neither a large
// file nor one on a share that does not answer holds the window; only the
// table is touched on the window's thread, its entries moved, not copied.
void HandleVariablesLoadVariables(BridgeCall& call) {
  const std::wstring path = VariablesFilePath(call);
  if (path.empty()) return call.ReplyFailure(kMissingRequiredParameters);
  AnswerFromWorker(call, [path](const PagePoster&, const WorkCancel& cancel) -> WorkerAnswer {
    if (!FileExists(path)) throw Failure(L"Variable file not found: " + path);
    const std::string bytes = ReadWholeFile(path, StopOn(cancel), kLongestBodyForPage);
    std::string_view text = bytes;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return [lines = ReadVariableLines(Utf8ToWide(text))](BridgeCall& later) mutable {
      VariableTable& table = VariablesOf(later);
      for (auto& [name, value] : lines) table.insert_or_assign(std::move(name), std::move(value));
      later.Reply(L"true, " + Quoted(std::to_wstring(lines.size()) + L" variables loaded"));
    };
  });
}

// The names a request lists: a text of names split at "," and "|", or an array
// of names. Nothing means every variable. Any other value fails the request:
// clearing everything because of a value nobody meant as "all" would lose data.
std::optional<std::vector<std::wstring>> NamesToClear(const BridgeCall& call) {
  const Failure notNames(L"The member \"variableNames\" is not a text or a list of names");
  const json::Value* member = call.request().Find("variableNames");
  std::vector<std::wstring> names;
  if (member && member->IsArray()) {
    for (const json::Value& item : member->Items()) {
      if (!item.IsString() && !item.IsNumber()) throw notNames;
      names.push_back(item.WideText());
    }
    return names;
  }
  if (member && !member->IsString() && !member->IsNumber()) throw notNames;
  std::wstring text = member ? member->WideText() : std::wstring();
  if (TrimView(text).empty()) return std::nullopt;
  for (wchar_t& c : text)
    if (c == L'|') c = L',';
  for (size_t start = 0; start <= text.size();) {
    const size_t comma = std::min(text.find(L',', start), text.size());
    names.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return names;
}

void HandleVariablesClearVariables(BridgeCall& call) {
  const auto names = NamesToClear(call);
  VariableTable& table = VariablesOf(call);
  if (!names) {
    const size_t count = table.size();
    table.clear();
    return call.Reply(L"true, " + Quoted(L"All " + std::to_wstring(count) + L" variables cleared"));
  }
  size_t removed = 0;
  for (const std::wstring& piece : *names) {
    const std::wstring name = Trim(piece);
    if (!name.empty()) removed += table.erase(name);
  }
  call.Reply(L"true, " + Quoted(std::to_wstring(removed) + L" variables cleared"));
}

constexpr OperationRow kOperations[] = {
    {L"web.variables.setVar", HandleVariablesSetVar, FailWithMessage(L"false, ")},
    {L"web.variables.getVar", HandleVariablesGetVar, FailWithMessage(L"null, ")},
    {L"web.variables.getAllVars", HandleVariablesGetAllVars, FailWithMessage(L"null, ")},
    {L"web.variables.saveVariables", HandleVariablesSaveVariables, FailWithMessage(L"false, ")},
    {L"web.variables.loadVariables", HandleVariablesLoadVariables, FailWithMessage(L"false, ")},
    {L"web.variables.clearVariables", HandleVariablesClearVariables, FailWithMessage(L"false, ")},
};

constexpr ScriptMember kSetVar[] = {
    {L"varName", L"name || \"\""},
    // 0 and false are sent as their text, not dropped for "".
    {L"varValue", L"(value === undefined || value === null) ? \"\" : String(value)"},
};
constexpr ScriptMember kGetVar[] = {{L"varName", L"name || \"\""}};
constexpr ScriptMember kFileName[] = {{L"fileName", L"fileName || \"\""}};
constexpr ScriptMember kNames[] = {{L"variableNames", L"variableNames || \"\""}};

constexpr std::wstring_view kSuccessFlag[] = {
    L"if (success) {",
    L"  resolve(true);",
    L"} else {",
    L"  reject(new Error(errorMessage || \"Failed to set variable\"));",
    L"}",
};
constexpr std::wstring_view kParseList[] = {
    L"if (typeof errorMessage === \"string\" && errorMessage !== \"\") {",
    L"  reject(new Error(errorMessage));",
    L"  return;",
    L"}",
    L"try {",
    L"  resolve(JSON.parse(jsonText || \"[]\"));",
    L"} catch (e) {",
    L"  reject(new Error(\"Failed to parse variables JSON: \" + e.message));",
    L"}",
};

constexpr ScriptItem kScript[] = {
    ScriptFunction{.name = L"variables.setVar", .parameters = L"name, value", .members = kSetVar,
                   .settlement = SettleCustom(L"success, errorMessage", kSuccessFlag)},
    ScriptFunction{.name = L"variables.getVar", .parameters = L"name", .members = kGetVar,
                   .settlement = SettleValue(L"value")},
    ScriptFunction{.name = L"variables.getAllVars", .parameters = L"", .members = {},
                   .settlement = SettleCustom(L"jsonText, errorMessage", kParseList)},
    ScriptFunction{.name = L"variables.saveVariables", .parameters = L"fileName", .members = kFileName,
                   .settlement = SettleValue(L"success")},
    ScriptFunction{.name = L"variables.loadVariables", .parameters = L"fileName", .members = kFileName,
                   .settlement = SettleValue(L"success")},
    ScriptFunction{.name = L"variables.clearVariables", .parameters = L"variableNames", .members = kNames,
                   .settlement = SettleValue(L"success")},
};

constexpr ScriptBlock kBlocks[] = {{ScriptSection::Variables, kScript}};

}  // namespace

VariableTable& VariablesOf(const BridgeCall& call) {
  if (replacement) return *replacement;
  if (!call.form()) throw Failure(L"The main window is not available");
  return call.form()->FGlobalVariables;
}

ScopedVariableTable::ScopedVariableTable(VariableTable& table) : previous_(std::exchange(replacement, &table)) {}
ScopedVariableTable::~ScopedVariableTable() { replacement = previous_; }

extern const NamespaceFile kVariablesNamespace{L"variables", kOperations, {}, kBlocks};

}  // namespace qh::bridge
