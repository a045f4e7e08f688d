#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qh {

// UTF-8 <-> UTF-16. Invalid UTF-8 becomes U+FFFD in the lenient form; the strict
// form refuses it.
std::wstring Utf8ToWide(std::string_view bytes);
std::optional<std::wstring> Utf8ToWideStrict(std::string_view bytes);
std::string WideToUtf8(std::wstring_view text);
std::wstring AnsiToWide(std::string_view bytes);

// Removes leading and trailing blanks and control characters (every code unit up
// to U+0020), the trimming that the record's readers use throughout.
std::wstring_view TrimView(std::wstring_view text);
std::wstring Trim(std::wstring_view text);

// At most `limit` code units of `text`, never ending between the two halves
// of a character outside the basic plane (which would show as a broken one).
std::wstring_view CutToLength(std::wstring_view text, size_t limit);

// Whether the unit at `i` is half of a surrogate pair without its other half:
// a file name may hold one, and no UTF-8 does (it becomes U+FFFD there).
bool IsLoneSurrogateAt(std::wstring_view text, size_t i);
bool HoldsLoneSurrogate(std::wstring_view text);

wchar_t AsciiLower(wchar_t c);
// Only a to z change.
std::wstring AsciiUpper(std::wstring_view text);
bool EqualsIgnoreAsciiCase(std::wstring_view a, std::wstring_view b);
bool EndsWithIgnoreAsciiCase(std::wstring_view text, std::wstring_view suffix);
bool StartsWith(std::wstring_view text, std::wstring_view prefix);

// Calls `visit` for each line; CR, LF and CR LF end a line, and a final line end
// does not start another line.
template <typename Visit>
void ForEachLine(std::wstring_view text, Visit visit) {
  while (!text.empty()) {
    size_t end = text.find_first_of(L"\r\n");
    visit(text.substr(0, end));
    if (end == std::wstring_view::npos) return;
    size_t next = end + 1;
    if (text[end] == L'\r' && next < text.size() && text[next] == L'\n') ++next;
    text.remove_prefix(next);
  }
}

// Eight upper-case hexadecimal digits.
std::wstring Hex8(uint32_t value);
// "\u" and the unit's four upper-case hexadecimal digits: how a JSON or script
// string, or a log line, writes a unit it does not show as it is.
std::wstring UnicodeEscape(wchar_t unit);

std::wstring GetEnvironmentText(const wchar_t* name);

// A size limit as the messages name it: "16 MiB" for whole mebibytes, else
// "1000 bytes".
std::wstring ByteLimitText(uint64_t bytes);

}  // namespace qh
