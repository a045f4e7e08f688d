#pragma once
#include <filesystem>
#include <string_view>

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
  // Puts the temporary file in the destination's place. Throws qh::Failure.
  void Commit();

private:
  std::filesystem::path destination_;
  std::filesystem::path temporary_;
  bool committed_ = false;
};

// The whole of `destination` replaced by `bytes` that way.
void ReplaceFileContents(const std::filesystem::path& destination, std::string_view bytes);

}  // namespace qh
