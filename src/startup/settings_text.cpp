/*
 * Sorts a deciphered settings text into empty, JSON, the older Key=value record, or unrecognised.
 * Only the first line decides JSON. Any other text must pass a character scan and then contain a
 * line whose key IsLegacyKey accepts. The accepted keys are the five extras plus every field name
 * from ProjectTextFields without its "F", so adding a table row widens the legacy key set.
 */
#include "startup/settings_text.h"

#include <array>

#include "common/text.h"
#include "startup/project_record.h"

namespace qh {
namespace {

// Keys of the older record that do not name a field ("F" + key) of the record.
constexpr std::array<std::wstring_view, 5> kExtraLegacyKeys = {
    L"AppProject", L"RequireInternet", L"ProjectRoot", L"SourceZipFile", L"OutputExeFile"};

bool IsLegacyKey(std::wstring_view key) {
  for (std::wstring_view extra : kExtraLegacyKeys)
    if (EqualsIgnoreAsciiCase(key, extra)) return true;
  // Dropping the leading "F" lets "WinWidth" or "winwidth" match FWinWidth.
  for (const ProjectTextField& field : ProjectTextFields())
    if (EqualsIgnoreAsciiCase(key, std::wstring_view(field.name).substr(1))) return true;
  return false;
}

}  // namespace

bool IsJsonFirstLine(std::wstring_view trimmedLine) {
  return trimmedLine == L"{" || StartsWith(trimmedLine, L"{\"");
}

bool LooksLikeLegacyProjectText(std::wstring_view text) {
  // Rejects control characters other than tab, CR and LF, and DEL. Characters above DEL all pass.
  for (wchar_t c : text)
    if ((c < L' ' && c != L'\t' && c != L'\r' && c != L'\n') || c == 0x7F) return false;
  bool keyFound = false;
  ForEachLine(text, [&](std::wstring_view line) {
    size_t equals = line.find(L'=');
    // The key is the trimmed text before the first '='. Once a key is found, later lines are still
    // visited but no longer tested.
    if (!keyFound && equals != std::wstring_view::npos) keyFound = IsLegacyKey(TrimView(line.substr(0, equals)));
  });
  return keyFound;
}

SettingsTextForm ClassifySettingsText(std::wstring_view text) {
  if (text.empty()) return SettingsTextForm::Empty;
  // With no line end, npos makes the whole text the first line.
  std::wstring_view first = text.substr(0, text.find_first_of(L"\r\n"));
  if (IsJsonFirstLine(TrimView(first))) return SettingsTextForm::Json;
  return LooksLikeLegacyProjectText(text) ? SettingsTextForm::Legacy : SettingsTextForm::Unrecognised;
}

}  // namespace qh
