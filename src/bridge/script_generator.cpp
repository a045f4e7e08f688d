/*
 * Builds the page script text of window.web. It first makes sure each namespace object exists,
 * then, section by section in order, writes the heading and every item the namespace files place
 * there, in file order. A template function becomes a promise, a one-shot global callback named
 * from CallbackPrefix plus a time and random suffix, and a request posted as JSON text; other
 * items are copied line by line. Lines collects the text with two spaces per indent level and CR
 * LF after each line.
 */
#include "bridge/script_generator.h"

#include <vector>

namespace qh::bridge {
namespace {

// Each object is set with "|| {}" so members a page script already added survive; this list does
// not depend on which files are passed.
constexpr std::wstring_view kNamespaces[] = {
    L"dialogs", L"files", L"directory", L"shell",  L"system",  L"window",    L"variables", L"registry", L"appMenu",
    L"trayMenu", L"app",  L"browser",   L"events", L"styles",  L"clipboard", L"hotkey",    L"storage",
};

struct SectionHeading {
  ScriptSection section;
  std::wstring_view comment;  // empty: the section continues the one before
};

// The order in which sections appear in the output; AppControlClosing has no heading, so its items
// run on under the app-control one.
constexpr SectionHeading kSections[] = {
    {ScriptSection::Dialogs, L"// Dialog API Functions"},
    {ScriptSection::Files, L"// File API Functions"},
    {ScriptSection::Directory, L"// Directory API Functions"},
    {ScriptSection::System, L"// System API Functions"},
    {ScriptSection::Window, L"// Window API Functions"},
    {ScriptSection::Variables, L"// Variable API Functions"},
    {ScriptSection::Registry, L"// Registry API Functions"},
    {ScriptSection::AppMenu, L"// App Menu API Functions"},
    {ScriptSection::TrayMenu, L"// Tray Menu API Functions"},
    {ScriptSection::AppControl, L"// App Control API Functions"},
    {ScriptSection::AppControlClosing, L""},
    {ScriptSection::Styles, L"// Style Management API Functions"},
    {ScriptSection::Hotkey, L"// Global Hotkey API Functions"},
    {ScriptSection::Storage, L"// Storage API Functions"},
};

class Lines {
public:
  void Add(std::wstring_view line, int level = 0) {
    text_.append(static_cast<size_t>(level) * 2, L' ');
    text_ += line;
    text_ += L"\r\n";
  }
  void AddAll(std::span<const std::wstring_view> lines, int level) {
    for (std::wstring_view line : lines) Add(line, level);
  }
  // Take hands over the collected text; call it once, at the end.
  std::wstring Take() { return std::move(text_); }

private:
  std::wstring text_;
};

// Splits on commas and trims spaces only: "value, errorMessage" gives "value" and "errorMessage",
// an empty text gives no names, and a comma at the very end adds none.
std::vector<std::wstring_view> SplitParameters(std::wstring_view parameters) {
  std::vector<std::wstring_view> names;
  while (!parameters.empty()) {
    const size_t comma = parameters.find(L',');
    std::wstring_view name = parameters.substr(0, comma);
    while (!name.empty() && name.front() == L' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == L' ') name.remove_suffix(1);
    names.push_back(name);
    if (comma == parameters.npos) break;
    parameters.remove_prefix(comma + 1);
  }
  return names;
}

std::wstring_view Parameter(const std::vector<std::wstring_view>& names, size_t index) {
  // A missing name becomes the literal undefined, so SecondValue with one parameter resolves
  // undefined.
  return index < names.size() ? names[index] : std::wstring_view(L"undefined");
}

// The body of a callback, one level inside it, after it has deleted itself.
void AddSettlement(Lines& out, const Settlement& settlement, int level) {
  const std::vector<std::wstring_view> names = SplitParameters(settlement.parameters);
  const std::wstring first(Parameter(names, 0));
  const std::wstring second(Parameter(names, 1));
  switch (settlement.pattern) {
    case Settlement::Pattern::Value: out.Add(L"resolve(" + first + L");", level); break;
    case Settlement::Pattern::SecondValue: out.Add(L"resolve(" + second + L");", level); break;
    // With "value, errorMessage": rejects when errorMessage is a non-empty string, and resolves
    // value otherwise, including when errorMessage is null.
    case Settlement::Pattern::ValueOrError:
      out.Add(L"if (typeof " + second + L" === \"string\" && " + second + L" !== \"\") {", level);
      out.Add(L"reject(new Error(" + second + L"));", level + 1);
      out.Add(L"} else {", level);
      out.Add(L"resolve(" + first + L");", level + 1);
      out.Add(L"}", level);
      break;
    case Settlement::Pattern::ResultObject:
      out.Add(L"if (" + first + L" && " + first + L".success) {", level);
      out.Add(L"resolve(" + first + L");", level + 1);
      out.Add(L"} else {", level);
      out.Add(L"reject(new Error(" + first + L" ? " + first + L".error : \"Unknown error occurred\"));", level + 1);
      out.Add(L"}", level);
      break;
    case Settlement::Pattern::Custom: out.AddAll(settlement.body, level); break;
  }
}

void AddMembers(Lines& out, const ScriptFunction& function, int level) {
  out.Add(L"type: \"web." + std::wstring(function.name) + L"\",", level);
  // callbackId takes a comma only when members follow, since it may be the last member.
  out.Add(function.members.empty() ? L"callbackId: callbackId" : L"callbackId: callbackId,", level);
  for (size_t i = 0; i < function.members.size(); ++i) {
    const ScriptMember& member = function.members[i];
    const bool last = i + 1 == function.members.size();
    out.Add(std::wstring(member.name) + L": " + std::wstring(member.value) + (last ? L"" : L","), level);
  }
}

// The one template every page function follows.
void AddFunction(Lines& out, const ScriptFunction& function) {
  out.Add(L"window.web." + std::wstring(function.name) + L" = function(" + std::wstring(function.parameters) + L") {");
  out.Add(L"return new Promise((resolve, reject) => {", 1);
  out.AddAll(function.prelude, 2);
  // For "files.fileExists" the id is "webFilesFileExistsCallback_" plus milliseconds, "_" and up
  // to nine base-36 characters, so calls in the same millisecond are unlikely to share a global.
  out.Add(L"const callbackId = \"" + CallbackPrefix(function.name) +
              L"\" + Date.now() + \"_\" + Math.random().toString(36).substr(2, 9);",
          2);
  out.Add(L"window[callbackId] = function(" + std::wstring(function.settlement.parameters) + L") {", 2);
  // Deleted before the settlement runs, so the global is gone even if the body throws.
  out.Add(L"delete window[callbackId];", 3);
  AddSettlement(out, function.settlement, 3);
  out.Add(L"};", 2);
  out.AddAll(function.beforeMessage, 2);
  if (function.inlineMessage) {
    out.Add(L"window.chrome.webview.postMessage(JSON.stringify({", 2);
    AddMembers(out, function, 3);
    out.Add(L"}));", 2);
  } else {
    out.Add(L"const message = {", 2);
    AddMembers(out, function, 3);
    out.Add(L"};", 2);
    out.Add(L"window.chrome.webview.postMessage(JSON.stringify(message));", 2);
  }
  out.Add(L"});", 1);
  out.Add(L"};");
  out.Add(L"");
}

void AddItem(Lines& out, const ScriptItem& item) {
  if (const auto* function = std::get_if<ScriptFunction>(&item))
    AddFunction(out, *function);
  else
    out.AddAll(std::get<ScriptLines>(item).lines, 0);
}

// Raises ASCII letters only; any other character stays as it is.
wchar_t Upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

}  // namespace

std::wstring CallbackPrefix(std::wstring_view name) {
  // startOfWord begins true, so the first letter is raised too: "window.getTitle" gives
  // "webWindowGetTitleCallback_"; each dot is dropped and raises the letter after it.
  std::wstring prefix = L"web";
  bool startOfWord = true;
  for (wchar_t c : name) {
    if (c == L'.') {
      startOfWord = true;
      continue;
    }
    prefix += startOfWord ? Upper(c) : c;
    startOfWord = false;
  }
  return prefix + L"Callback_";
}

std::wstring GenerateScript(std::span<const NamespaceFile* const> files) {
  Lines out;
  out.Add(L"window.web = window.web || {};");
  for (std::wstring_view name : kNamespaces)
    out.Add(L"window.web." + std::wstring(name) + L" = window.web." + std::wstring(name) + L" || {};");
  out.Add(L"");
  // Every file is searched once per section, so a file's blocks can land in several sections, and
  // within a section they follow the order of files.
  for (const SectionHeading& heading : kSections) {
    if (!heading.comment.empty()) out.Add(heading.comment);
    for (const NamespaceFile* file : files)
      for (const ScriptBlock& block : file->script)
        if (block.section == heading.section)
          for (const ScriptItem& item : block.items) AddItem(out, item);
  }
  return out.Take();
}

}  // namespace qh::bridge
