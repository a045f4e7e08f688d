#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/file_operations.h"

namespace qh::bridge {

// A file mask's match against a long file name: "*" any run, "?" one character,
// letter case ignored; "*.*" matches every name, also one without a dot.
// The cost grows with the name's length times the mask's, so the operations
// that take a mask from the page refuse one longer than kMaxFileMaskLength.
inline constexpr size_t kMaxFileMaskLength = 260;
bool MatchesFileMask(std::wstring_view name, std::wstring_view mask);

// The full paths of the files in `folder` (a full path) whose names match `mask`,
// with `allFolders` also those of every folder below it. Links to folders are
// listed through never: they may lead outside or back up. `stop` is asked at
// every entry. Throws qh::Failure.
std::vector<std::wstring> ListFolderFiles(const std::wstring& folder, std::wstring_view mask, bool allFolders,
                                          const StopCheck& stop = {});

// Whether `folder` holds any file (hidden and system files too), and any folder.
struct FolderContents {
  bool files = false;
  bool folders = false;
};
FolderContents ContentsOf(const std::wstring& folder);

// Calls `visit` with `folder` and each folder below it that DeleteFolderTree
// would enter, never through a link, until `visit` answers false; then returns
// false. A link given as `folder` is not visited: its deletion removes only the
// link. `stop` is asked at every entry. Throws qh::Failure.
bool ForEachFolderToDelete(const std::wstring& folder, const std::function<bool(const std::wstring&)>& visit,
                           const StopCheck& stop = {});

// Deletes `folder` with everything in it. A link inside is removed itself, its
// target left alone. Stops at the first failure, or when `stop` (asked at every
// entry) says so, with a qh::Failure, leaving what was not yet deleted.
void DeleteFolderTree(const std::wstring& folder, const StopCheck& stop = {});

}  // namespace qh::bridge
