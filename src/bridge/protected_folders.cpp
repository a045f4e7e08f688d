/*
 * Decides whether deleting a folder tree would take a volume's root or a kept folder with it.
 * IsProtectedFolder compares the folder's identity with its volume root and with each kept path
 * and every folder above that path; TreeHoldsKeptFolder instead asks each folder the deletion walk
 * enters for its identity and stops at the first match. An identity that cannot be read counts as
 * protected.
 */
#include "bridge/protected_folders.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "bridge/folder_tree.h"
#include "common/file_identity.h"

namespace qh::bridge {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> VolumeRootOf(const std::wstring& folder) {
  // Room for the folder's own length, a trailing separator and the terminator.
  std::wstring root(folder.size() + 2, L'\0');
  if (!GetVolumePathNameW(folder.c_str(), root.data(), static_cast<DWORD>(root.size()))) return std::nullopt;
  root.resize(wcslen(root.c_str()));
  return fs::path(root);
}

// `kept` and each folder above it, up to its root.
bool IsOrHolds(const FileIdentity& folder, const fs::path& kept) {
  fs::path at = kept;
  while (at.has_relative_path() && !at.has_filename()) at = at.parent_path();  // a trailing separator
  for (;;) {
    if (IdentityOf(at) == folder) return true;
    fs::path parent = at.parent_path();
    // The root is its own parent and ends the walk: "C:\a\b" checks "C:\a\b", then "C:\a", then
    // "C:\".
    if (parent == at || parent.empty()) return false;
    at = std::move(parent);
  }
}

}  // namespace

bool IsProtectedFolder(const std::wstring& folder, std::span<const std::wstring> kept) {
  const std::optional<FileIdentity> identity = IdentityOf(folder);
  if (!identity) return true;
  const std::optional<fs::path> root = VolumeRootOf(folder);
  if (!root || IdentityOf(*root) == identity) return true;
  for (const std::wstring& keep : kept)
    if (!keep.empty() && IsOrHolds(*identity, keep)) return true;
  return false;
}

bool TreeHoldsKeptFolder(const std::wstring& folder, std::span<const std::wstring> kept, const StopCheck& stop) {
  std::vector<FileIdentity> identities;
  for (const std::wstring& keep : kept)
    if (const std::optional<FileIdentity> identity = keep.empty() ? std::nullopt : IdentityOf(keep))
      identities.push_back(*identity);
  bool holds = false;
  ForEachFolderToDelete(folder, [&](const std::wstring& inside) {
    const std::optional<FileIdentity> identity = IdentityOf(inside);
    holds = !identity || std::find(identities.begin(), identities.end(), *identity) != identities.end();
    // Returning false at the first kept or unreadable folder stops the walk early.
    return !holds;
  }, stop);
  return holds;
}

}  // namespace qh::bridge
