#pragma once
#include <filesystem>
#include <string_view>

#include "common/unique_handle.h"

namespace qh {

// A file made beside its destination under a temporary name, which takes the
// destination's place in one step when complete and is removed if it never
// does: a reader sees the old file or the new one, never half of one, and a
// failure on the way leaves the destination as it was. The destination may be
// the very file the new content was made from.
class ReplacingFile {
public:
  explicit ReplacingFile(const std::filesystem::path& destination);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  const std::filesystem::path& temporary() const { return temporary_; }
  // Writes `bytes` as the whole temporary file, through to the disk. Throws qh::Failure.
  void Write(std::string_view bytes) const;
  // Instead of Write, for content that arrives in pieces: adds `bytes` to the
  // temporary file, created empty by the first call. Throws qh::Failure.
  void Append(std::string_view bytes);
  // Puts the temporary file in the destination's place, what Append wrote
  // through to the disk first: else a power loss right after the replace could
  // leave an empty file where the old one was. Throws qh::Failure.
  void Commit();
  // Instead of Commit, where an existing file must stay: puts the temporary file
  // under the destination's name only while no file has it. Returns a handle on
  // the placed file with the access DeleteOpenFileEvenIfReadOnly needs, which
  // takes this file away and never another that came to bear its name; null,
  // with the system's error, when it cannot be placed (the temporary file then
  // goes with this).
  UniqueHandle PlaceIfFree();

private:
  void FlushAppended();

  std::filesystem::path destination_;
  std::filesystem::path temporary_;
  UniqueHandle open_;  // the temporary file while Append writes it
  bool committed_ = false;
};

// The whole of `destination` replaced by `bytes` that way.
void ReplaceFileContents(const std::filesystem::path& destination, std::string_view bytes);

// Whether `file` is named as a temporary file of this writer, made by any
// process for any destination.
bool IsReplacingTemporary(const std::filesystem::path& file);

// Removes from `folder` the temporary files that a process which has ended
// (killed before it could commit or clean up) left there. Those of running
// processes, this one included, stay.
void RemoveAbandonedTemporaries(const std::filesystem::path& folder);
// The same for the temporary files of one destination only, made under any
// of its names (its long or its short one).
void RemoveAbandonedTemporariesOf(const std::filesystem::path& destination);

}  // namespace qh
