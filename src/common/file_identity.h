#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <tuple>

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

// A file as it is now: who it is, with its size and times. A file written
// anew changes them, and a file made in the index another one freed (file
// systems reuse a freed index, some at once) is the same identity but not the
// same version.
struct FileVersion {
  FileIdentity identity;
  uint64_t size = 0;
  uint64_t created = 0;
  uint64_t written = 0;
  bool operator==(const FileVersion&) const = default;
  auto operator<=>(const FileVersion& other) const {
    return std::tie(identity.volume, identity.indexHigh, identity.indexLow, size, created, written) <=>
           std::tie(other.identity.volume, other.identity.indexHigh, other.identity.indexLow, other.size,
                    other.created, other.written);
  }
};

// Nothing when the path cannot be opened. A link given as the path is followed:
// the identity is that of what it leads to.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);
std::optional<FileVersion> VersionOf(const std::filesystem::path& path);

// Whether two paths name one file. False when either cannot be opened.
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace qh
