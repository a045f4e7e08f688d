/*
 * Converts between UTF-8, the ANSI code page and UTF-16 with the Win32 conversion calls, and
 * provides small UTF-16 helpers: trimming, cutting at a character boundary, surrogate checks,
 * ASCII-only case handling, fixed-width hexadecimal and reading environment variables. Each
 * conversion first asks the system for the converted length, then converts into a string of
 * exactly that length, with ConvertedSize refusing sizes an int cannot hold.
 */
#include "common/text.h"

#include <windows.h>

#include <climits>
#include <cwchar>

#include "common/failure.h"

namespace qh {
namespace {

// The system's conversions count in int: a longer text came back empty, or
// past 4 GiB as a prefix of itself, and was taken for the whole.
int ConvertedSize(size_t size) {
  if (size > static_cast<size_t>(INT_MAX)) throw Failure(L"The text is too long to convert");
  return static_cast<int>(size);
}

// The first call only measures. With MB_ERR_INVALID_CHARS it returns 0 on invalid input, which
// reaches the caller as *ok false. Empty input returns an empty text with *ok true, so the strict
// form accepts it.
std::wstring Convert(UINT codePage, DWORD flags, std::string_view bytes, bool* ok) {
  if (ok) *ok = true;
  if (bytes.empty()) return {};
  const int size = ConvertedSize(bytes.size());
  int length = MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  if (length <= 0) {
    if (ok) *ok = false;
    return {};
  }
  std::wstring text(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, flags, bytes.data(), size, text.data(), length);
  return text;
}

}  // namespace

std::wstring Utf8ToWide(std::string_view bytes) { return Convert(CP_UTF8, 0, bytes, nullptr); }

std::optional<std::wstring> Utf8ToWideStrict(std::string_view bytes) {
  bool ok = false;
  std::wstring text = Convert(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, &ok);
  if (!ok) return std::nullopt;
  return text;
}

std::wstring AnsiToWide(std::string_view bytes) { return Convert(CP_ACP, 0, bytes, nullptr); }

std::string WideToUtf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = ConvertedSize(text.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  // Any text converts (a lone half of a pair as U+FFFD), unless its UTF-8
  // would not fit in an int.
  if (length <= 0) throw Failure(L"The text is too long to convert");
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

// Every unit up to U+0020 counts as blank, so an all-blank text gives an empty view. The second
// loop stops at first, so the two ends never cross.
std::wstring_view TrimView(std::wstring_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && text[first] <= L' ') ++first;
  while (last > first && text[last - 1] <= L' ') --last;
  return text.substr(first, last - first);
}

std::wstring Trim(std::wstring_view text) { return std::wstring(TrimView(text)); }

// Example: a limit of 3 on "ab" followed by a surrogate pair first cuts to "ab" plus the high
// half. That half is dropped, leaving two units, so the result can be one unit shorter than limit.
std::wstring_view CutToLength(std::wstring_view text, size_t limit) {
  if (text.size() <= limit) return text;
  std::wstring_view cut = text.substr(0, limit);
  if (!cut.empty() && IS_HIGH_SURROGATE(cut.back())) cut.remove_suffix(1);
  return cut;
}

// i must be within text. A high half at the very end counts as lone, as does a low half at the
// very start.
bool IsLoneSurrogateAt(std::wstring_view text, size_t i) {
  const wchar_t c = text[i];
  if (IS_HIGH_SURROGATE(c)) return i + 1 == text.size() || !IS_LOW_SURROGATE(text[i + 1]);
  if (IS_LOW_SURROGATE(c)) return i == 0 || !IS_HIGH_SURROGATE(text[i - 1]);
  return false;
}

bool HoldsLoneSurrogate(std::wstring_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (IsLoneSurrogateAt(text, i)) return true;
  return false;
}

wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

std::wstring AsciiUpper(std::wstring_view text) {
  std::wstring upper(text);
  for (wchar_t& c : upper)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
  return upper;
}

bool EqualsIgnoreAsciiCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool EndsWithIgnoreAsciiCase(std::wstring_view text, std::wstring_view suffix) {
  return text.size() >= suffix.size() && EqualsIgnoreAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

bool StartsWith(std::wstring_view text, std::wstring_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Nine units hold the eight digits and the terminator.
std::wstring Hex8(uint32_t value) {
  wchar_t buffer[9];
  swprintf(buffer, 9, L"%08X", value);
  return buffer;
}

// A wchar_t is 16 bits on Windows, so four digits always suffice. Seven units hold the backslash,
// the u, the digits and the terminator.
std::wstring UnicodeEscape(wchar_t unit) {
  wchar_t buffer[7];
  swprintf(buffer, 7, L"\\u%04X", static_cast<unsigned>(unit));
  return buffer;
}

// The first call returns the size including the terminator, or 0 when the variable is missing or
// empty. The second call returns the length without it. If the value grew between the calls, the
// second call returns a size not below the buffer, and the result is empty.
std::wstring GetEnvironmentText(const wchar_t* name) {
  DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  value.resize(length < size ? length : 0);
  return value;
}

// Zero is not counted as whole mebibytes and gives "0 bytes"; 16777216 gives "16 MiB", and 1048577
// gives "1048577 bytes".
std::wstring ByteLimitText(uint64_t bytes) {
  constexpr uint64_t kMiB = 1024 * 1024;
  if (bytes != 0 && bytes % kMiB == 0) return std::to_wstring(bytes / kMiB) + L" MiB";
  return std::to_wstring(bytes) + L" bytes";
}

}  // namespace qh
