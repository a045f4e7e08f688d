/*
 * Lists the language tables a runtime executable carries by loading it as a data file and
 * enumerating its RCDATA names; each "language_" name other than the index becomes a display name,
 * and the sorted names are joined with commas and returned as UTF-8.
 */
#include "tools/language_index.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "common/text.h"

namespace qh {
namespace {

constexpr std::wstring_view kTablePrefix = L"language_";

// Resource names come back in upper case; the runtime looks a table up by the
// lower-cased name, so only the reading matters: "SPANISH" offers "Spanish".
std::wstring DisplayName(std::wstring_view stored) {
  std::wstring name(stored);
  bool wordStart = true;
  for (wchar_t& c : name) {
    c = AsciiLower(c);
    // Upper-cases only the first letter of each space-separated word: "NEW ZEALAND" becomes "New
    // Zealand"; a non-letter at a word's start leaves that word lower-case.
    if (wordStart && c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    wordStart = c == L' ';
  }
  return name;
}

BOOL CALLBACK CollectTable(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) noexcept {
  if (IS_INTRESOURCE(name)) return TRUE;
  std::wstring_view text(name);
  if (text.size() <= kTablePrefix.size() || !EqualsIgnoreAsciiCase(text.substr(0, kTablePrefix.size()), kTablePrefix))
    return TRUE;
  std::wstring_view language = text.substr(kTablePrefix.size());
  if (EqualsIgnoreAsciiCase(language, L"index")) return TRUE;  // the list itself, not a table
  try {
    reinterpret_cast<std::vector<std::wstring>*>(names)->push_back(DisplayName(language));
  } catch (...) {
    return FALSE;
  }
  return TRUE;
}

}  // namespace

bool OffersAllLanguages(const TProjectItem& record) { return EqualsIgnoreAsciiCase(record.FAllLanguages, L"True"); }

std::string LanguageIndexOf(const std::filesystem::path& runtime) {
  HMODULE module =
      LoadLibraryExW(runtime.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return {};
  std::vector<std::wstring> names;
  EnumResourceNamesW(module, RT_RCDATA, CollectTable, reinterpret_cast<LONG_PTR>(&names));
  FreeLibrary(module);
  // An ordinal sort, so the order does not depend on the enumeration.
  std::sort(names.begin(), names.end());
  std::wstring index;
  for (const std::wstring& name : names) index += (index.empty() ? L"" : L",") + name;
  return WideToUtf8(index);
}

}  // namespace qh
