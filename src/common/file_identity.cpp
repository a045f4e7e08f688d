/*
 * Reads a file's volume serial, index, size and times through a handle opened only to read
 * attributes, and builds identities and versions from them. IdentityOf and VersionOf share one
 * lookup, and IsSameFile compares two identities.
 */
#include "common/file_identity.h"

#include <windows.h>

#include "common/unique_handle.h"

namespace qh {

namespace {

// Backup semantics let CreateFileW open a folder as well; the handle closes on return.
std::optional<BY_HANDLE_FILE_INFORMATION> InformationOf(const std::filesystem::path& path) {
  // Attributes only, every sharing allowed: a file another program holds open
  // still tells who it is.
  UniqueHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!file || !GetFileInformationByHandle(file.get(), &information)) return std::nullopt;
  return information;
}

// Joins two 32-bit halves into one 64-bit value: high 1 and low 2 give 4294967298.
uint64_t Joined(DWORD high, DWORD low) { return uint64_t{high} << 32 | low; }

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  const auto information = InformationOf(path);
  if (!information) return std::nullopt;
  return FileIdentity{information->dwVolumeSerialNumber, information->nFileIndexHigh, information->nFileIndexLow};
}

std::optional<FileVersion> VersionOf(const std::filesystem::path& path) {
  const auto information = InformationOf(path);
  if (!information) return std::nullopt;
  return FileVersion{
      {information->dwVolumeSerialNumber, information->nFileIndexHigh, information->nFileIndexLow},
      Joined(information->nFileSizeHigh, information->nFileSizeLow),
      Joined(information->ftCreationTime.dwHighDateTime, information->ftCreationTime.dwLowDateTime),
      Joined(information->ftLastWriteTime.dwHighDateTime, information->ftLastWriteTime.dwLowDateTime)};
}

bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  const std::optional<FileIdentity> first = IdentityOf(a);
  // When the first path cannot be opened, the answer is false without opening the second; a second
  // path that cannot be opened fails the comparison.
  return first && first == IdentityOf(b);
}

}  // namespace qh
