#pragma once
#include <span>
#include <string>

#include "bridge/file_operations.h"

namespace qh::bridge {

// Whether deleting `folder` (a full path to a folder that exists) with all it
// holds would take a whole volume or one of `kept` (full paths, such as the
// program's folder and its data folder) with it: `folder` is a volume's root, or
// is one of `kept` or a parent of one. Folders are compared by identity, so no
// other name of the same folder passes (a short name, another letter case, a
// trailing separator, a link or a mapped drive); a folder that cannot be opened
// to tell who it is counts as protected. Empty entries of `kept` are skipped.
bool IsProtectedFolder(const std::wstring& folder, std::span<const std::wstring> kept);

// Whether one of `kept` lies in `folder`'s tree under a name of another kind:
// a drive letter that maps a folder (subst, a mapped network drive) or a link
// that the program was started through hides the folder that really holds it
// from the names above, and the system may give a folder only the one name.
// So every folder that deleting the tree would enter is asked who it is, before
// anything is deleted; one that cannot tell counts as kept. Empty entries of
// `kept` and ones that cannot be opened are skipped. `stop` is asked at every
// entry. Throws qh::Failure.
bool TreeHoldsKeptFolder(const std::wstring& folder, std::span<const std::wstring> kept, const StopCheck& stop = {});

}  // namespace qh::bridge
