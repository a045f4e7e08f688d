/*
 * Keeps one process-wide language table and the module whose RCDATA resources feed it.
 * LoadLanguage tries a per-language resource, then a combined one, and installs a table only when
 * parsing succeeds. Translate reads whatever table is installed, and the index functions read a
 * comma list resource. ScopedLanguageModule swaps the module and clears the table for tests.
 */
#include "startup/language_table.h"

#include <optional>
#include <string_view>

#include "common/log.h"
#include "common/text.h"
#include "startup/language_json.h"

namespace qh {
namespace {

struct LanguageState {
  HMODULE module = nullptr;  // nullptr: the executable
  std::optional<LanguageTexts> table;
};

LanguageState& State() {
  static LanguageState state;
  return state;
}

// The resource's bytes where the module maps them, without a UTF-8 byte-order
// mark; nothing when the module has no such resource.
std::optional<std::string_view> TextResource(const std::wstring& name) {
  HMODULE module = State().module;
  HRSRC found = FindResourceW(module, name.c_str(), RT_RCDATA);
  if (!found) return std::nullopt;
  HGLOBAL loaded = LoadResource(module, found);
  const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  if (!data) return std::nullopt;
  std::string_view bytes(data, SizeofResource(module, found));
  // The three-byte UTF-8 byte-order mark is dropped before the bytes are parsed or decoded.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return bytes;
}

std::wstring LowerAscii(std::wstring_view text) {
  std::wstring lower(text);
  for (wchar_t& c : lower) c = AsciiLower(c);
  return lower;
}

// An empty optional leaves the installed table untouched, which is how every failed load keeps the
// previous table.
bool Install(std::optional<LanguageTexts> table) {
  if (!table) return false;
  State().table = std::move(table);
  return true;
}

}  // namespace

bool LoadLanguage(const std::wstring& Name) {
  // The name is lower-cased in ASCII only, e.g. "German" looks for "Language_german".
  if (auto own = TextResource(L"Language_" + LowerAscii(Name))) {
    // A broken table must not blank every menu and message: the one loaded before stays.
    if (Install(ParseLanguageTable(*own))) return true;
    DebugLog(L"LoadLanguage: the table of \"" + Name + L"\" is not a JSON object; the loaded table is kept");
    return false;
  }
  // Tables added by packaging may come as one combined resource instead.
  if (auto combined = TextResource(L"Language")) {
    // A combined resource without a member for Name falls through to the log below.
    if (Install(ParseCombinedLanguageTable(*combined, Name))) return true;
  }
  DebugLog(L"LoadLanguage: no table for \"" + Name + L"\"; the loaded table is kept");
  return false;
}

std::wstring Translate(const std::wstring& Key) {
  const auto& table = State().table;
  if (!table) return {};
  auto found = table->find(Key);
  if (found == table->end()) return {};
  std::wstring text;
  std::wstring_view stored = found->second;
  // Each backslash-n pair is replaced, e.g. stored "a\nb" becomes "a", CR LF, "b". The view then
  // skips past the two characters, so the next search starts after them.
  for (size_t at; (at = stored.find(L"\\n")) != std::wstring_view::npos; stored.remove_prefix(at + 2))
    text.append(stored.substr(0, at)).append(L"\r\n");
  return text.append(stored);
}

std::wstring ReadLanguageIndex() {
  auto index = TextResource(L"Language_index");
  return index ? Utf8ToWide(*index) : std::wstring();
}

std::vector<std::wstring> OfferedLanguages() {
  std::wstring index = ReadLanguageIndex();
  std::vector<std::wstring> names;
  for (std::wstring_view rest = index; !rest.empty();) {
    size_t comma = rest.find(L',');
    std::wstring name = Trim(rest.substr(0, comma));
    // With no comma left, the rest becomes empty and the loop ends, e.g. "en, ,de," gives {"en",
    // "de"}.
    rest = comma == std::wstring_view::npos ? std::wstring_view() : rest.substr(comma + 1);
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

// The table is reset along with the module, so no text from the executable's table leaks into the
// test.
ScopedLanguageModule::ScopedLanguageModule(HMODULE Module) { State() = LanguageState{Module, std::nullopt}; }

ScopedLanguageModule::~ScopedLanguageModule() { State() = LanguageState{}; }

}  // namespace qh
