#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "common/failure.h"

// The one whole-file reader, for the bridge's file work and the window's own
// pictures alike.
namespace qh {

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

}  // namespace qh
