/*
 * Owns a read-only view of a whole file. Open takes three resources in order (the file handle, a
 * mapping object, a view of it) and stores them in the members only once all have succeeded; on
 * any failure the local handles close themselves and the object stays empty. Reset releases them
 * in reverse order, the view first. A move takes the handles and sets the source's view and size
 * to nothing, so that only one destructor unmaps the view.
 */
#include "common/mapped_file.h"

#include <cstdint>
#include <utility>

namespace qh {

MappedFile::~MappedFile() { Reset(); }

MappedFile::MappedFile(MappedFile&& other) noexcept
    : file_(std::move(other.file_)),
      mapping_(std::move(other.mapping_)),
      view_(std::exchange(other.view_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    // The view this object already holds is unmapped before its handles are replaced by the
    // other's.
    Reset();
    file_ = std::move(other.file_);
    mapping_ = std::move(other.mapping_);
    view_ = std::exchange(other.view_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void MappedFile::Reset() {
  // The view goes before the mapping and file handles it was made from.
  if (view_) UnmapViewOfFile(view_);
  view_ = nullptr;
  size_ = 0;
  mapping_.reset();
  file_.reset();
}

bool MappedFile::Open(const std::filesystem::path& path, DWORD share, uint64_t longest) {
  Reset();
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size)) return false;
  // A `longest` of zero means no limit; with 100, a 101-byte file is refused.
  if (longest && static_cast<uint64_t>(size.QuadPart) > longest) {
    SetLastError(ERROR_FILE_TOO_LARGE);
    return false;
  }
  // A zero-length file cannot be mapped, so only the handle is kept and bytes() is empty.
  if (size.QuadPart == 0) {
    file_ = std::move(file);
    return true;
  }
  // The size checked, not the file's size by then: a file that grew meanwhile
  // stays within the limit, and one that shrank fails here rather than under a
  // view that reaches past its end.
  const uint64_t checked = static_cast<uint64_t>(size.QuadPart);
  // Only a 32-bit build can fail here: a size beyond its address range cannot be viewed in one
  // piece.
  if (checked > SIZE_MAX) {
    SetLastError(ERROR_FILE_TOO_LARGE);
    return false;
  }
  // The size is passed as high and low 32 bits: 5 GiB gives high 1 and low 0x40000000.
  UniqueHandle mapping(CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, static_cast<DWORD>(checked >> 32),
                                          static_cast<DWORD>(checked), nullptr));
  if (!mapping) return false;
  const void* view = MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(checked));
  if (!view) return false;
  file_ = std::move(file);
  mapping_ = std::move(mapping);
  view_ = static_cast<const char*>(view);
  size_ = static_cast<size_t>(size.QuadPart);
  return true;
}

}  // namespace qh
