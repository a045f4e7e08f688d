#include "common/file_url.h"

#include <optional>
#include <string>

#include "common/text.h"

namespace qh {
namespace {

int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Escapes become bytes; other characters their UTF-8 bytes; so a character split
// over several escapes comes back whole once all of it is read as UTF-8. Strict:
// nothing when a "%" starts no escape.
std::optional<std::string> PercentBytes(std::wstring_view text, bool strict) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
      continue;
    }
    if (text[i] == L'%' && strict) return std::nullopt;
    size_t run = i;
    while (run < text.size() && text[run] != L'%') ++run;
    if (run == i) run = i + 1;
    bytes += WideToUtf8(text.substr(i, run - i));
    i = run - 1;
  }
  return bytes;
}

}  // namespace

std::wstring PercentDecode(std::wstring_view text) {
  if (text.find(L'%') == std::wstring_view::npos) return std::wstring(text);
  return Utf8ToWide(*PercentBytes(text, false));
}

std::optional<std::wstring> PercentDecodeStrict(std::wstring_view text) {
  const std::optional<std::string> bytes = PercentBytes(text, true);
  if (!bytes) return std::nullopt;
  return Utf8ToWideStrict(*bytes);
}

std::wstring FileUrlToPath(std::wstring_view url) {
  constexpr std::wstring_view kThreeSlashes = L"file:///";
  constexpr std::wstring_view kTwoSlashes = L"file://";
  if (url.size() >= kThreeSlashes.size() && EqualsIgnoreAsciiCase(url.substr(0, kThreeSlashes.size()), kThreeSlashes))
    url.remove_prefix(kThreeSlashes.size());
  else if (url.size() >= kTwoSlashes.size() && EqualsIgnoreAsciiCase(url.substr(0, kTwoSlashes.size()), kTwoSlashes))
    url.remove_prefix(kTwoSlashes.size());
  std::wstring path = PercentDecode(url);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

bool IsWebUrl(std::wstring_view text) {
  // The schemes are plain ASCII, so an ASCII fold answers as the locale's would.
  for (std::wstring_view scheme : {L"http://", L"https://", L"ftp://"})
    if (text.size() >= scheme.size() && EqualsIgnoreAsciiCase(text.substr(0, scheme.size()), scheme))
      return true;
  return false;
}

std::wstring_view HomePageFileName(std::wstring_view homePage) {
  size_t separator = homePage.find_last_of(L"\\/:");
  return separator == std::wstring_view::npos ? homePage : homePage.substr(separator + 1);
}

}  // namespace qh
