/*
 * Builds test inputs byte by byte: raw-deflated data, zip archives whose headers can be falsified
 * item by item, and a minimal 64-bit PE image. Put16 and Put32 append a value's own bytes,
 * little-endian on Windows, while Poke16 and Poke32 overwrite bytes already there, so tests can
 * patch an image after it is built. BuildZip writes each item's local header and data into the
 * archive, collects its central directory entry separately, and then appends the directory and the
 * end record.
 */
#include "support/package_builder.h"

#include <zlib.h>

#include <cstring>

namespace qh::test {
namespace {

void Put16(std::string& out, uint16_t value) { out.append(reinterpret_cast<const char*>(&value), 2); }
void Put32(std::string& out, uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

}  // namespace

void Poke16(std::string& bytes, size_t offset, uint16_t value) { std::memcpy(&bytes[offset], &value, 2); }
void Poke32(std::string& bytes, size_t offset, uint32_t value) { std::memcpy(&bytes[offset], &value, 4); }

std::string DeflateRaw(std::string_view bytes, int level) {
  z_stream stream{};
  // Negative window bits make zlib write raw deflate data with no zlib header or trailer, which is
  // how zip entries store it.
  deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound is the most the output can need, so the single Z_FINISH call completes; the
  // string is then cut to total_out.
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string BuildZip(const std::vector<ZipItem>& items, std::string_view comment) {
  std::string archive, directory;
  std::vector<uint32_t> offsets;
  for (const ZipItem& item : items) {
    // With no payload, method 0 stores the content itself, and any other method deflates it while
    // the header still names that method.
    std::string data = item.payload   ? *item.payload
                       : item.method == 0 ? item.content
                                          : DeflateRaw(item.content);
    // The CRC and the uncompressed size come from the content, not from the stored bytes, unless
    // the item overrides them.
    uint32_t crc = item.crc.value_or(static_cast<uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(item.content.data()), item.content.size())));
    uint32_t size = item.size.value_or(static_cast<uint32_t>(item.content.size()));
    auto common = [&](std::string& out) {
      Put16(out, item.flags);
      Put16(out, item.method);
      Put32(out, 0);  // time and date
      Put32(out, crc);
      Put32(out, static_cast<uint32_t>(data.size()));
      Put32(out, size);
      Put16(out, static_cast<uint16_t>(item.name.size()));
      Put16(out, 0);  // extra field
    };
    // A sharing item points at the local header of an earlier item and writes none of its own;
    // at() throws when dataOf is not the index of an earlier item.
    uint32_t offset = item.dataOf ? offsets.at(*item.dataOf) : static_cast<uint32_t>(archive.size());
    offsets.push_back(offset);
    if (!item.dataOf) {
      Put32(archive, 0x04034b50);
      Put16(archive, 20);
      common(archive);
      archive += item.name;
      archive += data;
    }

    Put32(directory, 0x02014b50);
    Put16(directory, 20);
    Put16(directory, 20);
    common(directory);
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, offset);
    directory += item.name;
  }
  // The directory follows the last local entry, and the end record gives the entry count twice (on
  // this disk and in all), then the directory's size and offset and the comment's length.
  uint32_t directoryOffset = static_cast<uint32_t>(archive.size());
  archive += directory;
  Put32(archive, 0x06054b50);
  Put16(archive, 0);
  Put16(archive, 0);
  Put16(archive, static_cast<uint16_t>(items.size()));
  Put16(archive, static_cast<uint16_t>(items.size()));
  Put32(archive, static_cast<uint32_t>(directory.size()));
  Put32(archive, directoryOffset);
  Put16(archive, static_cast<uint16_t>(comment.size()));
  archive += comment;
  return archive;
}

// Every byte is zero except the DOS signature, the PE header pointer, the PE signature and
// machine, one section, and a 240-byte optional header marked as PE32+. The only section's raw
// data starts at 0x200 and ends the file, so the default size makes a 0x400-byte image.
std::string SyntheticExe(uint32_t sectionSize) {
  constexpr uint32_t kRawStart = 0x200;
  std::string image(kRawStart + sectionSize, '\0');
  Poke16(image, 0, 0x5A4D);
  Poke32(image, kPeOffsetField, kPeHeader);
  Poke32(image, kPeHeader, 0x00004550);
  Poke16(image, kPeHeader + 4, 0x8664);
  Poke16(image, kSectionCountField, 1);
  Poke16(image, kOptionalSizeField, 240);
  Poke16(image, kPeHeader + 24, 0x20B);  // the 64-bit optional header's magic
  // The section table follows the 4-byte signature, the 20-byte file header and the 240-byte
  // optional header: 64 + 4 + 20 + 240 = 328.
  std::memcpy(&image[kFirstSection], ".text", 5);
  Poke32(image, kFirstSection + kSectionRawSize, sectionSize);
  Poke32(image, kFirstSection + kSectionRawPointer, kRawStart);
  return image;
}

}  // namespace qh::test
