#include "common/pe_image.h"

#include <algorithm>

#include "common/little_endian.h"

namespace qh {
namespace {

constexpr uint16_t kDosSignature = 0x5A4D;
constexpr uint32_t kPeSignature = 0x00004550;
constexpr uint64_t kFileHeaderSize = 20;
constexpr uint64_t kSectionHeaderSize = 40;

}  // namespace

PeImage ReadPeImage(std::string_view file) {
  PeImage image;
  if (LittleEndianAt<uint16_t>(file, 0) != kDosSignature || file.size() < 64) {
    image.problem = L"Invalid DOS signature";
    return image;
  }
  int32_t peOffset = *LittleEndianAt<int32_t>(file, 60);
  if (peOffset < 0 || LittleEndianAt<uint32_t>(file, static_cast<uint64_t>(peOffset)) != kPeSignature) {
    image.problem = L"Invalid PE signature";
    return image;
  }
  uint64_t fileHeader = static_cast<uint64_t>(peOffset) + 4;
  image.machine = LittleEndianAt<uint16_t>(file, fileHeader);
  image.sectionCount = LittleEndianAt<uint16_t>(file, fileHeader + 2);
  image.timeDateStamp = LittleEndianAt<uint32_t>(file, fileHeader + 4);
  image.optionalHeaderSize = LittleEndianAt<uint16_t>(file, fileHeader + 16);
  if (!image.sectionCount || !image.optionalHeaderSize) {
    image.problem = L"File header lies outside the file";
    return image;
  }
  uint64_t table = fileHeader + kFileHeaderSize + *image.optionalHeaderSize;
  for (uint64_t i = 0; i < *image.sectionCount; ++i) {
    uint64_t header = table + i * kSectionHeaderSize;
    auto rawSize = LittleEndianAt<uint32_t>(file, header + 16);
    auto rawPointer = LittleEndianAt<uint32_t>(file, header + 20);
    if (!rawSize || !rawPointer || !LittleEndianAt<uint8_t>(file, header + kSectionHeaderSize - 1)) {
      image.problem = L"Section table lies outside the file";
      return image;
    }
    image.end = std::max(image.end, uint64_t{*rawPointer} + *rawSize);
  }
  return image;
}

}  // namespace qh
