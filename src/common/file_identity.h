#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>

namespace qh {

// Who a file or folder is, whatever name reached it: its volume and its index
// there, so that another letter case, a short name, a trailing separator or a
// second hard link gives the same identity.
struct FileIdentity {
  uint32_t volume = 0;
  uint32_t indexHigh = 0;
  uint32_t indexLow = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Nothing when the path cannot be opened. A link given as the path is followed:
// the identity is that of what it leads to.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

// Whether two paths name one file. False when either cannot be opened.
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace qh
