#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "bridge/file_operations.h"

// Copies and moves that are never half-done: the new file is made whole beside
// its destination, flushed, and only then takes the destination's name.
namespace qh::bridge {

// Copies the content and the named streams of `source` into the new file
// `target` in pieces, with the source's time of last write; streams are left out
// where the target's file system keeps none. Returns the attributes the copy
// is to carry once it is in place (PutKeptAttributes). A failure or a stop
// removes `target` again and throws qh::Failure with "Cannot copy <source>: "
// and the system's wording.
uint32_t CopyFileInPieces(const std::wstring& source, const std::wstring& target, const StopCheck& stop);

// Sets what CopyFileInPieces kept on the copy, open with FILE_WRITE_ATTRIBUTES.
// Throws qh::Failure after `what`.
void PutKeptAttributes(HANDLE file, uint32_t attributes, std::wstring_view what);

// `destination` becomes a whole copy of `source`, replacing a file of that name,
// or stays as it was; nothing is left beside it. Throws qh::Failure.
void CopyFileWhole(const std::wstring& source, const std::wstring& destination, const StopCheck& stop);

// Moves `source` to another volume, where no rename can: copied as
// CopyFileWhole copies, put under the destination's name only while no file has
// it, and only then the source deleted. The source is held from its first byte
// read to its deletion so that no one else may write, rename or replace it, and
// is deleted through that hold; a source another program has open for writing
// (or holds without letting it be deleted) is not moved, with the system's
// sharing error. A failure or a stop leaves the source whole and nothing of
// the move under the destination's name; a copy already placed there is
// taken back through a handle held on it, so that a file another program has
// put under that name meanwhile stays. Throws qh::Failure.
void MoveFileAcrossVolumes(const std::wstring& source, const std::wstring& destination, const StopCheck& stop);

}  // namespace qh::bridge
