#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/failure.h"

// File steps the bridge's file operations share.
namespace qh::bridge {

// Creates the folder `path` lies in, with its missing parents. Throws qh::Failure.
void CreateParentFolders(const std::wstring& path);

// Throws qh::Failure with the system's wording of the last error, after `what`.
[[noreturn]] void FailWithLastError(std::wstring_view what);

// Asked between the steps of long file work (pieces of a file, entries of a
// folder); true stops the work with a qh::Failure. Empty: never stops.
using StopCheck = std::function<bool()>;
void ThrowIfStopped(const StopCheck& stop);
// The piece between two questions: small enough that a stop is seen within a
// few milliseconds, large enough that the checks cost nothing beside the disk.
inline constexpr size_t kFilePiece = size_t{4} << 20;

// A file larger than a reader's limit.
class FileTooLarge : public Failure {
public:
  explicit FileTooLarge(uint64_t longest);
};

// The whole file; others may go on reading, not writing, while it is read.
// With `longest`, a larger file (its size from the open handle) is refused
// before any of it is read, with FileTooLarge. Throws qh::Failure.
std::string ReadWholeFile(const std::wstring& path, const StopCheck& stop = {}, uint64_t longest = 0);

// New content takes the old one's place whole, or not at all: a failure or a
// stop on the way leaves the old file as it was. Creates the missing folders.
// Throws qh::Failure.
void WriteWholeFile(const std::wstring& path, std::string_view bytes, const StopCheck& stop = {});

}  // namespace qh::bridge
