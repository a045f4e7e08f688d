#pragma once
#include <string>
#include <string_view>

#include "common/mapped_file.h"

namespace qh {

// The bytes after the last section of a Portable Executable image: where the
// packaging tool appends the application's archive. Held as a view of the mapped
// file, so the archive is never copied whole into memory.
class AppendedData {
public:
  std::string_view bytes() const { return file_.bytes().substr(offset_); }

private:
  friend bool ExtractAppendedZipToStream(const std::wstring& FileName, AppendedData& Stream);
  MappedFile file_;
  size_t offset_ = 0;
};

// True when FileName is a PE file with data after its image; Stream then holds
// that data. Every header field is checked against the file, so a damaged or
// hostile file gives false with a debug line, never a read outside the file.
bool ExtractAppendedZipToStream(const std::wstring& FileName, AppendedData& Stream);

}  // namespace qh
