#include "common/pe_image.h"

#include <algorithm>
#include <string>

#include "common/little_endian.h"
#include "common/text.h"

namespace qh {
namespace {

constexpr uint16_t kDosSignature = 0x5A4D;
constexpr uint32_t kPeSignature = 0x00004550;
constexpr uint64_t kFileHeaderSize = 20;
constexpr uint64_t kSectionHeaderSize = 40;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint64_t kResourceDirectoryIndex = 2;
constexpr uint64_t kDirectoryEntrySize = 8;
constexpr uint64_t kResourceTableSize = 16;
constexpr uint32_t kHighBit = 0x80000000u;

// The resource directory's place in the optional header: its address once
// loaded, 0 when it names none.
uint32_t ResourceAddress(std::string_view file, uint64_t optionalHeader, uint16_t optionalHeaderSize) {
  const bool plus = LittleEndianAt<uint16_t>(file, optionalHeader) == kPe32PlusMagic;
  const uint64_t countAt = plus ? 108 : 92;
  const uint64_t entry = countAt + 4 + kResourceDirectoryIndex * kDirectoryEntrySize;
  if (entry + kDirectoryEntrySize > optionalHeaderSize) return 0;
  if (LittleEndianAt<uint32_t>(file, optionalHeader + countAt).value_or(0) <= kResourceDirectoryIndex) return 0;
  return LittleEndianAt<uint32_t>(file, optionalHeader + entry).value_or(0);
}

// The entries of one resource table, each a name (or number) and what it
// leads to; false when the table lies past the bytes read.
template <typename Visit>
bool ForEachResourceEntry(std::string_view directory, uint64_t table, Visit visit) {
  const auto named = LittleEndianAt<uint16_t>(directory, table + 12);
  const auto numbered = LittleEndianAt<uint16_t>(directory, table + 14);
  if (!named || !numbered) return false;
  for (uint64_t i = 0; i < uint64_t{*named} + *numbered; ++i) {
    const uint64_t at = table + kResourceTableSize + i * kDirectoryEntrySize;
    const auto id = LittleEndianAt<uint32_t>(directory, at);
    const auto target = LittleEndianAt<uint32_t>(directory, at + 4);
    if (!id || !target) return false;
    if (!visit(*id, *target)) return false;
  }
  return true;
}

// Whether a name entry's text, stored as a count of UTF-16 units and the
// units, is `name`; nothing when it lies past the bytes read. The count is
// compared first, so a hostile table of long names costs no more than a short
// one.
std::optional<bool> ResourceNameIs(std::string_view directory, uint32_t id, std::wstring_view name) {
  const uint64_t at = id & ~kHighBit;
  const auto length = LittleEndianAt<uint16_t>(directory, at);
  if (!length) return std::nullopt;
  if (*length != name.size()) return false;
  std::wstring text;
  for (uint64_t i = 0; i < *length; ++i) {
    const auto unit = LittleEndianAt<uint16_t>(directory, at + 2 + i * 2);
    if (!unit) return std::nullopt;
    text.push_back(static_cast<wchar_t>(*unit));
  }
  return EqualsIgnoreAsciiCase(text, name);
}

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
  const uint32_t resources = ResourceAddress(file, fileHeader + kFileHeaderSize, *image.optionalHeaderSize);
  image.namesResources = resources != 0;
  for (uint64_t i = 0; resources && i < *image.sectionCount; ++i) {
    const uint64_t header = table + i * kSectionHeaderSize;
    const uint32_t virtualAddress = *LittleEndianAt<uint32_t>(file, header + 12);
    const uint32_t rawSize = *LittleEndianAt<uint32_t>(file, header + 16);
    if (resources >= virtualAddress && resources - virtualAddress < rawSize)
      image.resourceOffset = uint64_t{*LittleEndianAt<uint32_t>(file, header + 20)} + (resources - virtualAddress);
  }
  return image;
}

ResourceLookup FindNamedResource(std::string_view directory, uint16_t type, std::wstring_view name) {
  // The first table of the type is the one the system searches.
  std::optional<uint32_t> names;
  const bool typesRead = ForEachResourceEntry(directory, 0, [&](uint32_t id, uint32_t target) {
    if (!names && id == type && (target & kHighBit)) names = target & ~kHighBit;
    return true;
  });
  if (!typesRead) return ResourceLookup::CannotTell;
  if (!names) return ResourceLookup::Absent;
  // A named entry is found by its text, whatever language tables follow it.
  // The system folds the name it is asked for; a writer may have stored it
  // folded or not.
  bool found = false;
  const bool namesRead = ForEachResourceEntry(directory, *names, [&](uint32_t id, uint32_t) {
    if (!(id & kHighBit)) return true;
    const std::optional<bool> same = ResourceNameIs(directory, id, name);
    found = found || same.value_or(false);
    return same.has_value();
  });
  if (found) return ResourceLookup::Found;
  return namesRead ? ResourceLookup::Absent : ResourceLookup::CannotTell;
}

}  // namespace qh
