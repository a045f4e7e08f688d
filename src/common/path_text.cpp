/*
 * Path helpers that mostly work on text alone: joining, full and normalized forms, taking names
 * apart and changing extensions, case-insensitive comparison and checks on single file names. Only
 * the full-path functions, the existence checks and the comparison ask the system. Unlike
 * path_parts, the name functions here split only at "\" and ":", so a "/" stays part of the name.
 */
#include "common/path_text.h"

#include <windows.h>

#include <array>
#include <optional>

#include "common/failure.h"
#include "common/text.h"

namespace qh {

std::wstring CombinePath(std::wstring_view first, std::wstring_view second) {
  // A second part starting with a separator or a drive ("D:b") replaces the first entirely.
  bool rooted = !second.empty() &&
                (second[0] == L'\\' || second[0] == L'/' || (second.size() > 1 && second[1] == L':'));
  if (rooted || first.empty()) return std::wstring(second);
  std::wstring joined(first);
  if (second.empty()) return joined;
  // A separator is added only when none ends the first part: ("C:\a", "b") gives "C:\a\b", while
  // ("C:", "b") gives "C:b", which stays relative to that drive's current folder.
  if (joined.back() != L'\\' && joined.back() != L'/' && joined.back() != L':') joined += L'\\';
  joined += second;
  return joined;
}

namespace {

std::optional<std::wstring> FullPathBySystem(const std::wstring& path) {
  // The first call only asks for the size needed, terminator included; the second call returns the
  // length without it, so a result as large as the buffer means it no longer fits.
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::nullopt;
  std::wstring full(size, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return std::nullopt;
  full.resize(length);
  return full;
}

}  // namespace

std::wstring ExpandFullPath(std::wstring_view path) {
  std::wstring text(path);
  if (text.empty()) throw Failure(L"The path is empty");
  // These characters are refused in paths, and an embedded null would silently cut the path passed
  // to the system.
  if (text.find_first_of(L"<>\"|?*") != std::wstring::npos || text.find(L'\0') != std::wstring::npos)
    throw Failure(L"Illegal characters in path.");
  std::optional<std::wstring> full = FullPathBySystem(text);
  if (!full) throw Failure(L"Invalid path: " + text);
  return std::move(*full);
}

std::filesystem::path AbsolutePath(const std::filesystem::path& path) {
  // When the system cannot expand the path, it comes back unchanged rather than failing.
  return FullPathBySystem(path.wstring()).value_or(path.wstring());
}

std::filesystem::path LexicallyNormal(const std::filesystem::path& path) {
  const std::wstring& text = path.native();
  const auto separator = [&](size_t at) { return at < text.size() && (text[at] == L'\\' || text[at] == L'/'); };
  // A path that does not begin with two separators is normalized as a whole; otherwise its prefix
  // is set aside and rebuilt with backslashes, and only the rest is normalized:
  // "//server/share/a/../b" gives "\\server\share\b".
  if (!separator(0) || !separator(1)) return path.lexically_normal();
  // "\\?\" and "\\.\" lead with their own separator; a share's "\\" alone.
  const bool device = text.size() > 2 && (text[2] == L'?' || text[2] == L'.') && separator(3);
  const size_t lead = device ? 4 : 2;
  const std::wstring kept = device ? std::wstring(L"\\\\") + text[2] + L'\\' : L"\\\\";
  return kept + std::filesystem::path(text.substr(lead)).lexically_normal().native();
}

std::wstring_view FolderPartOf(std::wstring_view path) {
  size_t cut = path.find_last_of(L"\\:");
  return cut == std::wstring_view::npos ? std::wstring_view() : path.substr(0, cut + 1);
}

std::wstring_view FileNameOf(std::wstring_view path) {
  size_t cut = path.find_last_of(L"\\:");
  return cut == std::wstring_view::npos ? path : path.substr(cut + 1);
}

std::wstring_view FileNameWithoutExtension(std::wstring_view path) {
  std::wstring_view name = FileNameOf(path);
  size_t dot = name.find_last_of(L'.');
  // Only the last dot counts: "archive.tar.gz" gives "archive.tar", and ".profile" gives an empty
  // name.
  return dot == std::wstring_view::npos ? name : name.substr(0, dot);
}

std::wstring_view FileExtensionOf(std::wstring_view path) {
  std::wstring_view name = FileNameOf(path);
  size_t dot = name.find_last_of(L'.');
  return dot == std::wstring_view::npos ? std::wstring_view() : name.substr(dot);
}

std::wstring ChangeFileExtension(std::wstring_view path, std::wstring_view extension) {
  std::wstring_view name = FileNameOf(path);
  size_t dot = name.find_last_of(L'.');
  // For "C:\a\b.txt" and ".md": the name "b.txt" has its dot at 1, so keep = 10 - 5 + 1 = 6, and
  // the result is "C:\a\b.md".
  size_t keep = path.size() - name.size() + (dot == std::wstring_view::npos ? name.size() : dot);
  return std::wstring(path.substr(0, keep)) + std::wstring(extension);
}

bool FileExists(std::wstring_view path) {
  DWORD attributes = GetFileAttributesW(std::wstring(path).c_str());
  // A path whose attributes cannot be read counts as absent, for files and folders alike.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(std::wstring_view path) {
  DWORD attributes = GetFileAttributesW(std::wstring(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool SameTextIgnoreCase(std::wstring_view a, std::wstring_view b) {
  // Ordinal comparison with case folding, the same in every locale.
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                              TRUE) == CSTR_EQUAL;
}

bool StartsWithIgnoreCase(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && SameTextIgnoreCase(text.substr(0, prefix.size()), prefix);
}

namespace {

// Counted in UTF-16 units.
constexpr size_t kMaxNameLength = 255;
constexpr std::wstring_view kForbidden = L"<>:\"/\\|?*";

constexpr std::array<std::wstring_view, 6> kDevices = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
constexpr std::array<std::wstring_view, 2> kNumberedDevices = {L"COM", L"LPT"};

}  // namespace

bool IsDeviceName(std::wstring_view name) {
  // Only the part before the first dot counts, less its trailing spaces: "nul .txt" is taken as
  // "nul", a device.
  std::wstring_view stem = name.substr(0, name.find(L'.'));
  while (!stem.empty() && stem.back() == L' ') stem.remove_suffix(1);
  for (std::wstring_view device : kDevices)
    if (EqualsIgnoreAsciiCase(stem, device)) return true;
  for (std::wstring_view device : kNumberedDevices) {
    // The digit may also be a superscript 1, 2 or 3, so "COM¹" is a device as well.
    if (stem.size() == 4 && EqualsIgnoreAsciiCase(stem.substr(0, 3), device) &&
        ((stem[3] >= L'0' && stem[3] <= L'9') || stem[3] == L'\u00B9' || stem[3] == L'\u00B2' ||
         stem[3] == L'\u00B3'))
      return true;
  }
  return false;
}

bool IsPlainFileName(std::wstring_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  for (wchar_t c : name)
    if (c < 0x20 || kForbidden.find(c) != std::wstring_view::npos) return false;
  // Also refuses "." and "..".
  if (name.back() == L'.' || name.back() == L' ') return false;
  return !IsDeviceName(name);
}

}  // namespace qh
