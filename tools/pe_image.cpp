/*
 * Finds where a PE file's section data ends: follows the DOS header's pointer to the PE signature,
 * then takes the largest raw-data offset plus size over the 40-byte section headers. Read
 * bounds-checks each field, so a truncated file throws instead of reading past its end.
 */
#include "tools/pe_image.h"

#include <cstring>

#include "common/failure.h"

namespace qh {
namespace {

template <typename T>
T Read(std::string_view file, size_t offset) {
  if (offset > file.size() || file.size() - offset < sizeof(T))
    throw Failure(L"The runtime is not a Windows executable (truncated headers)");
  T value;
  std::memcpy(&value, file.data() + offset, sizeof(T));
  return value;
}

}  // namespace

uint32_t PeImageEnd(std::string_view file) {
  if (Read<uint16_t>(file, 0) != 0x5A4D)
    throw Failure(L"The runtime is not a Windows executable (no MZ header)");
  uint32_t peHeader = Read<uint32_t>(file, 60);
  if (Read<uint32_t>(file, peHeader) != 0x00004550)
    throw Failure(L"The runtime is not a Windows executable (no PE header)");
  size_t fileHeader = size_t{peHeader} + 4;
  uint16_t sections = Read<uint16_t>(file, fileHeader + 2);
  uint16_t optionalSize = Read<uint16_t>(file, fileHeader + 16);
  // The section table follows the 20-byte file header and then the optional header, whose size
  // sits at offset 16 of the file header.
  size_t table = fileHeader + 20 + optionalSize;
  uint32_t end = 0;
  for (uint16_t i = 0; i < sections; ++i) {
    size_t header = table + size_t{i} * 40;
    // 32-bit sums, as the runtime's reader computes them.
    uint32_t sectionEnd = Read<uint32_t>(file, header + 20) + Read<uint32_t>(file, header + 16);
    if (sectionEnd > end) end = sectionEnd;
  }
  return end;
}

}  // namespace qh
