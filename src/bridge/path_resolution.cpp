#include "bridge/path_resolution.h"

#include <windows.h>

#include <tuple>
#include <utility>

#include "common/failure.h"
#include "common/path_text.h"
#include "common/text.h"
#include "startup/data_folder.h"

namespace qh::bridge {
namespace {

constexpr size_t kLongestPath = 32767;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool HasDevicePrefix(std::wstring_view path) {
  if (path.size() < 4) return false;
  return IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == L'.' || path[2] == L'?') &&
         IsSeparator(path[3]);
}

// The name that begins at `start` and where the next one begins.
std::pair<std::wstring_view, size_t> NameAt(std::wstring_view path, size_t start) {
  size_t end = start;
  while (end < path.size() && !IsSeparator(path[end])) ++end;
  size_t next = end;
  while (next < path.size() && IsSeparator(path[next])) ++next;
  return {path.substr(start, end - start), next};
}

// \\host\pipe\name and \\host\mailslot\name reach another machine's pipes
// and mailslots, devices rather than files, like \\.\pipe on this one. A
// first name that begins with ";" (\\;LanmanRedirector\host\pipe\name) names
// the redirector that reaches the host, and the host follows it.
bool IsNetworkDevicePath(std::wstring_view path) {
  if (path.size() < 3 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return false;
  auto [host, next] = NameAt(path, 2);
  while (host.starts_with(L';') && next < path.size()) std::tie(host, next) = NameAt(path, next);
  std::wstring_view share = NameAt(path, next).first;
  // The system drops trailing dots and blanks: "pipe." is "pipe".
  while (!share.empty() && (share.back() == L'.' || share.back() == L' ')) share.remove_suffix(1);
  return EqualsIgnoreAsciiCase(share, L"pipe") || EqualsIgnoreAsciiCase(share, L"mailslot");
}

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

void RefuseDevicePath(std::wstring_view path) {
  bool refused = HasDevicePrefix(path) || IsNetworkDevicePath(path);
  for (size_t i = 0; i < path.size() && !refused; ++i) refused = path[i] == L':' && i != 1;
  for (size_t start = 0; start <= path.size() && !refused;) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    refused = IsDeviceName(path.substr(start, end - start));
    start = end + 1;
  }
  if (refused) throw Failure(L"Path not allowed: " + std::wstring(path));
}

std::wstring ResolveBridgePath(std::wstring_view path, std::wstring_view exeFolder) {
  RefuseDevicePath(path);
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
  // "." and ".." may have led there: \\host\x\..\pipe\name.
  if (IsNetworkDevicePath(full)) throw Failure(L"Path not allowed: " + std::wstring(path));
  return full;
}

std::wstring ResolveBridgePath(std::wstring_view path) {
  return ResolveBridgePath(path, GetExeFolder());
}

}  // namespace qh::bridge
