#include "common/file_identity.h"

#include <windows.h>

#include <optional>
#include <tuple>

#include "common/unique_handle.h"

namespace qh {
namespace {

using Identity = std::tuple<DWORD, DWORD, DWORD>;

std::optional<Identity> IdentityOf(const std::filesystem::path& path) {
  // Attributes only, every sharing allowed: a file another program holds open
  // still tells who it is.
  UniqueHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!file || !GetFileInformationByHandle(file.get(), &information)) return std::nullopt;
  return Identity{information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
}

}  // namespace

bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  const std::optional<Identity> first = IdentityOf(a);
  return first && first == IdentityOf(b);
}

}  // namespace qh
