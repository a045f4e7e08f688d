#pragma once
#include <filesystem>
#include <string_view>

namespace qh {

// A file written beside its target under a temporary name, which replaces the
// target only when complete: a failure on the way leaves the target as it was,
// and the temporary file goes with the object unless committed.
class TemporaryOutput {
public:
  explicit TemporaryOutput(const std::filesystem::path& target);
  ~TemporaryOutput();
  TemporaryOutput(const TemporaryOutput&) = delete;
  TemporaryOutput& operator=(const TemporaryOutput&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Replaces `target` with the temporary file. Throws qh::Failure.
  void CommitTo(const std::filesystem::path& target);

private:
  std::filesystem::path path_;
  bool committed_ = false;
};

// Writes `bytes` as the whole content of `target` through a TemporaryOutput.
// Throws qh::Failure; `target` is then unchanged.
void ReplaceFileContents(const std::filesystem::path& target, std::string_view bytes);

}  // namespace qh
