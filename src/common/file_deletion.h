#pragma once
#include <string>

namespace qh {

// Deletes the file or folder (an empty one) `path` names; a link goes itself,
// never what it leads to. The system refuses to delete what carries a
// read-only mark, but a deletion the user asked for (or a move, which takes the
// file away as a rename would) means it all the same: the mark is cleared
// first, and put back when the deletion is still refused. False then, with the
// system's error for GetLastError.
bool DeleteEvenIfReadOnly(const std::wstring& path);

}  // namespace qh
