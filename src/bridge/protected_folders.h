#pragma once
#include <span>
#include <string>

namespace qh::bridge {

// Whether deleting `folder` (a full path to a folder that exists) with all it
// holds would take a whole volume or one of `kept` (full paths, such as the
// program's folder and its data folder) with it: `folder` is a volume's root, or
// is one of `kept` or a parent of one. Folders are compared by identity, so no
// other name of the same folder passes (a short name, another letter case, a
// trailing separator, a link or a mapped drive); a folder that cannot be opened
// to tell who it is counts as protected. Empty entries of `kept` are skipped.
bool IsProtectedFolder(const std::wstring& folder, std::span<const std::wstring> kept);

}  // namespace qh::bridge
