// The shell routines that touch files, the running image and windows.
#include <shlwapi.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/file_deletion.h"
#include "common/log.h"
#include "common/pe_image.h"
#include "shell/services/shell_routines.h"

namespace qh {
namespace {

class FindHandle {
public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  HANDLE get() const { return handle_; }

private:
  HANDLE handle_;
};

// A link (symbolic link or junction) is removed as an entry of its folder and
// never entered: what it points to belongs to someone else.
void RemoveContent(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  FindHandle find(FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &entry,
                                   FindExSearchNameMatch, nullptr, 0));
  if (find.get() == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    std::wstring path = folder + L"\\" + name;
    DWORD attributes = entry.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) RemoveContent(path);
    DeleteEvenIfReadOnly(path);
  } while (FindNextFileW(find.get(), &entry));
}

bool IsDriveRoot(const std::wstring& full) {
  std::wstring withSlash = full;
  if (withSlash.back() != L'\\') withSlash += L'\\';
  return PathIsRootW(withSlash.c_str()) != FALSE;
}

// Seconds since 1970-01-01 UTC as a local date-time in days since 1899-12-30.
double LocalDateTimeOfUnixSeconds(uint32_t seconds) {
  constexpr uint64_t kTicksPerSecond = 10'000'000;
  constexpr uint64_t kSecondsFrom1601To1970 = 11'644'473'600;
  uint64_t ticks = (seconds + kSecondsFrom1601To1970) * kTicksPerSecond;
  FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utcTime, localTime;
  FILETIME local;
  if (!FileTimeToSystemTime(&utc, &utcTime) || !SystemTimeToTzSpecificLocalTime(nullptr, &utcTime, &localTime) ||
      !SystemTimeToFileTime(&localTime, &local))
    return 0;
  uint64_t localTicks = (static_cast<uint64_t>(local.dwHighDateTime) << 32) | local.dwLowDateTime;
  constexpr double kDaysFrom1899To1970 = 25569;
  double localSeconds = static_cast<double>(localTicks) / kTicksPerSecond - kSecondsFrom1601To1970;
  return kDaysFrom1899To1970 + localSeconds / 86400.0;
}

}  // namespace

void DeleteFolderQuietly(const std::wstring& folder) {
  if (folder.empty()) return;
  // "C:" alone names the drive's current folder, but whoever wrote it meant the drive.
  if (folder.size() == 2 && folder[1] == L':') return;
  DWORD length = GetFullPathNameW(folder.c_str(), 0, nullptr, nullptr);
  if (length == 0) return;
  std::wstring full(length, L'\0');
  full.resize(GetFullPathNameW(folder.c_str(), length, full.data(), nullptr));
  if (full.empty() || IsDriveRoot(full)) {
    DebugLog(L"DeleteFolderQuietly: refused to remove \"" + folder + L"\"");
    return;
  }
  while (full.size() > 3 && full.back() == L'\\') full.pop_back();
  DWORD attributes = GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) RemoveContent(full);
  RemoveDirectoryW(full.c_str());
}

double GetExeLinkTime() {
  // The headers lie in the image's first memory region.
  auto* base = reinterpret_cast<const uint8_t*>(GetModuleHandleW(nullptr));
  MEMORY_BASIC_INFORMATION region{};
  if (!base || !VirtualQuery(base, &region, sizeof(region))) return 0;
  size_t size = region.RegionSize - (base - static_cast<const uint8_t*>(region.BaseAddress));
  return LinkTimeOfImage(std::string_view(reinterpret_cast<const char*>(base), size));
}

// A date needs only the signatures and the stamp, so a section table that the
// reader finds unsound still leaves the stamp it read.
double LinkTimeOfImage(std::string_view image) {
  std::optional<uint32_t> stamp = ReadPeImage(image).timeDateStamp;
  return stamp ? LocalDateTimeOfUnixSeconds(*stamp) : 0;
}

// A window of another process (a real engine's own input window) refuses a
// drop target of ours, so the walk stops above it.
HWND FindDeepestChildWindow(HWND window) {
  while (window) {
    HWND child = GetWindow(window, GW_CHILD);
    DWORD process = 0;
    if (!child || !GetWindowThreadProcessId(child, &process) || process != GetCurrentProcessId()) break;
    window = child;
  }
  return window;
}

}  // namespace qh
