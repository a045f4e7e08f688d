#include "bridge/path_resolution.h"

#include <windows.h>

#include "common/failure.h"
#include "common/text.h"
#include "startup/data_folder.h"

namespace qh::bridge {
namespace {

constexpr size_t kLongestPath = 32767;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

void RefuseInvalid(std::wstring_view path) {
  if (TrimView(path).empty()) throw Failure(L"Path is empty");
  for (size_t i = 0; i < path.size(); ++i) {
    const wchar_t c = path[i];
    const bool driveColon = c == L':' && i == 1;
    if (c < 32 || (c == L':' && !driveColon) || std::wstring_view(L"<>\"|?*").find(c) != std::wstring_view::npos)
      throw Failure(L"Illegal characters in path: " + std::wstring(path));
  }
  if (path.size() >= kLongestPath) throw Failure(L"Path is too long");
}

}  // namespace

std::wstring ResolveBridgePath(std::wstring_view path, std::wstring_view exeFolder) {
  RefuseInvalid(path);
  // A one-character name counts from the executable's folder like any other
  // relative name, not from the process's current folder.
  const bool relative = !IsSeparator(path[0]) && !(path.size() >= 2 && path[1] == L':');
  std::wstring joined = relative ? std::wstring(exeFolder) + std::wstring(path) : std::wstring(path);
  RefuseInvalid(joined);

  std::wstring full(MAX_PATH, L'\0');
  DWORD length = GetFullPathNameW(joined.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length);
    length = GetFullPathNameW(joined.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) throw Failure(L"Path could not be made full: " + joined);
  full.resize(length);
  if (full.size() >= kLongestPath) throw Failure(L"Path is too long");
  return full;
}

std::wstring ResolveBridgePath(std::wstring_view path) {
  return ResolveBridgePath(path, GetExeFolder());
}

}  // namespace qh::bridge
