#pragma once
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "common/unique_handle.h"

namespace qh {

// A whole file mapped read-only. The pages belong to the file, not to the
// process's private memory, so a large file costs no copy to read.
class MappedFile {
public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Opens for reading; by default others may read but not write while the view
  // lives. False (with GetLastError set) when the file cannot be opened or
  // mapped; an empty file gives true and an empty view. With `longest`, a file
  // larger than that many bytes (its size from the open handle) is refused
  // before it is mapped, with ERROR_FILE_TOO_LARGE.
  bool Open(const std::filesystem::path& path, DWORD share = FILE_SHARE_READ, uint64_t longest = 0);
  std::string_view bytes() const { return {view_, size_}; }

private:
  void Reset();
  UniqueHandle file_;
  UniqueHandle mapping_;
  const char* view_ = nullptr;
  size_t size_ = 0;
};

}  // namespace qh
