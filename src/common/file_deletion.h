#pragma once
#include <windows.h>

#include <string>

namespace qh {

// The system refuses to delete what carries a read-only mark, but a deletion
// the user asked for (or a move, which takes the file away as a rename would)
// means it all the same: the mark is cleared first, and put back when the
// deletion is still refused. Both answer false then, with the system's error
// for GetLastError.

// The file or folder (an empty one) `path` names; a link goes itself, never
// what it leads to.
bool DeleteEvenIfReadOnly(const std::wstring& path);

// The file `file` is open on, opened with DELETE, FILE_READ_ATTRIBUTES and
// FILE_WRITE_ATTRIBUTES access: whatever name it has by then, no other file
// that came to bear its name. It goes when its last handle is closed.
bool DeleteOpenFileEvenIfReadOnly(HANDLE file);

}  // namespace qh
