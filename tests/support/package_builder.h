#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qh::test {

// One entry of an archive made for a test or a benchmark. By default the content
// is deflated with zlib; `payload` replaces the compressed bytes for methods zlib
// cannot make (or for damaged data), and the overrides falsify the headers.
struct ZipItem {
  std::string name;  // the name's bytes as the archive holds them
  std::string content;
  uint16_t method = 8;
  std::optional<std::string> payload;
  uint16_t flags = 0;
  std::optional<uint32_t> crc;
  std::optional<uint32_t> size;
  // The directory entry names the local header of this earlier item instead of
  // data of its own (give it the same content, so only the sharing is wrong).
  std::optional<size_t> dataOf;
};

std::string DeflateRaw(std::string_view bytes, int level = 6);
std::string BuildZip(const std::vector<ZipItem>& items, std::string_view comment = {});

// A minimal 64-bit PE file: headers and one section of `sectionSize` bytes whose
// raw data ends the image, so anything appended is the overlay.
std::string SyntheticExe(uint32_t sectionSize = 0x200);

// Header positions in SyntheticExe, for tests that falsify them.
constexpr size_t kPeOffsetField = 60;
constexpr size_t kPeHeader = 64;
constexpr size_t kSectionCountField = kPeHeader + 4 + 2;
constexpr size_t kTimeStampField = kPeHeader + 4 + 4;
constexpr size_t kOptionalSizeField = kPeHeader + 4 + 16;
constexpr size_t kFirstSection = kPeHeader + 4 + 20 + 240;
constexpr size_t kSectionRawSize = 16;
constexpr size_t kSectionRawPointer = 20;

void Poke16(std::string& bytes, size_t offset, uint16_t value);
void Poke32(std::string& bytes, size_t offset, uint32_t value);

}  // namespace qh::test
