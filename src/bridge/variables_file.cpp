/*
 * Writes the variables file and reads it back. UnsaveableVariable checks beforehand that each pair
 * VariablesFileBytes would write comes back unchanged through ReadVariableLines, and
 * LocalDateTimeText gives the header's time stamp.
 */
#include "bridge/variables_file.h"

#include <windows.h>

#include "common/failure.h"
#include "common/text.h"

namespace qh::bridge {
namespace {

bool IsTrimmed(wchar_t c) { return c <= L' '; }
bool IsLineBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

bool ReadsBack(const std::wstring& name, const std::wstring& value) {
  // The reader trims lines and names, skips "#" lines and needs a name before "=", so an empty
  // name, one blank at an end or one starting with "#" would not come back.
  if (name.empty() || IsTrimmed(name.front()) || IsTrimmed(name.back()) || name.front() == L'#') return false;
  if (name.find(L'=') != name.npos) return false;
  // Only the value's end is at risk: the line's trim reaches it, while blanks just after "=" are
  // kept.
  if (!value.empty() && IsTrimmed(value.back())) return false;
  // Half a surrogate pair is written as U+FFFD and would load as another text.
  for (const std::wstring* text : {&name, &value}) {
    for (wchar_t c : *text)
      if (IsLineBreak(c)) return false;
    if (HoldsLoneSurrogate(*text)) return false;
  }
  return true;
}

}  // namespace

std::string VariablesFileBytes(const VariableTable& table, std::wstring_view generated) {
  std::wstring text = L"# Brindlecart Variables File\r\n# Generated: " + std::wstring(generated) +
                      L"\r\n# Variable Count: " + std::to_wstring(table.size()) + L"\r\n\r\n";
  // Lines follow the map's iteration order, not the order in which the variables were set.
  for (const auto& [name, value] : table) text += name + L"=" + value + L"\r\n";
  return "\xEF\xBB\xBF" + WideToUtf8(text);
}

std::optional<std::wstring> UnsaveableVariable(const VariableTable& table) {
  for (const auto& [name, value] : table)
    if (!ReadsBack(name, value)) return name;
  return std::nullopt;
}

std::vector<std::pair<std::wstring, std::wstring>> ReadVariableLines(std::wstring_view text) {
  std::vector<std::pair<std::wstring, std::wstring>> variables;
  while (!text.empty()) {
    size_t end = 0;
    while (end < text.size() && !IsLineBreak(text[end])) ++end;
    const std::wstring_view line = TrimView(text.substr(0, end));
    // A CR LF pair counts as one break, and a lone CR or LF as one each: "a=1\r\n\r\nb=2" gives
    // "a=1", an empty line and "b=2".
    if (end < text.size()) end += (text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') ? 2 : 1;
    text.remove_prefix(end);
    if (line.empty() || line.front() == L'#') continue;
    const size_t equals = line.find(L'=');
    if (equals == line.npos || equals == 0) continue;
    // Checked before adding, so exactly kMostVariablesInFile lines load and the next one throws.
    if (variables.size() == kMostVariablesInFile)
      throw Failure(L"The file holds more than " + std::to_wstring(kMostVariablesInFile) + L" variables");
    variables.emplace_back(Trim(line.substr(0, equals)), std::wstring(line.substr(equals + 1)));
  }
  return variables;
}

std::wstring LocalDateTimeText() {
  wchar_t date[128] = {};
  wchar_t time[128] = {};
  GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, 128, nullptr);
  GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, nullptr, nullptr, time, 128);
  return std::wstring(date) + L" " + time;
}

}  // namespace qh::bridge
