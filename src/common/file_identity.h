#pragma once
#include <filesystem>

namespace qh {

// Whether two paths name one file: by the volume and the file's index, so that
// another letter case, a short name or a second hard link is the same file. False
// when either cannot be opened.
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace qh
