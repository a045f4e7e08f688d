/*
 * Checks icon (ICO) files picture by picture before they reach the system's decoder, and builds a
 * one-picture icon from a picture that passed. ReadIconFile walks the directory, slices each
 * picture's bytes out of the file and hands them to ReadPng or ReadBitmap according to their
 * signature. Those two fill in the picture's size or refuse it, and one refusal rejects the whole
 * file. The IconPicture views point into the caller's buffer, which must outlive them;
 * SinglePictureIcon copies one of them into a new file.
 */
#include "content/icon_file.h"

#include <cstring>

#include "common/little_endian.h"

namespace qh {
namespace {

constexpr size_t kDirectoryHeader = 6;
constexpr size_t kDirectoryEntry = 16;
// Also the offset of the compression field, which follows these fields.
constexpr size_t kBitmapCoreFields = 16;  // size, width, height, planes, bit count
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";
constexpr uint32_t kPlainPixels = 0;  // BI_RGB
constexpr uint32_t kBitFields = 3;    // BI_BITFIELDS

// Every field is read where the sizes checked before show it to lie.
template <typename T>
T Field(std::string_view data, size_t offset) {
  return LittleEndianAt<T>(data, offset).value_or(0);
}

// PNG stores its numbers big-endian, so the little-endian read is byte-swapped.
uint32_t BigEndian32(std::string_view data, size_t offset) { return __builtin_bswap32(Field<uint32_t>(data, offset)); }

// A directory's width or height byte: 0 stands for 256.
uint32_t DirectorySide(uint8_t side) { return side == 0 ? 256 : side; }

// The sizes of the Windows bitmap info header and of its V4 and V5 forms.
bool KnownBitmapHeader(uint32_t size) { return size == 40 || size == 108 || size == 124; }

bool KnownBitCount(uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// A bitmap entry: header, masks, palette, the picture's rows and the
// transparency mask's rows, each row padded to four bytes, all within the entry.
bool ReadBitmap(std::string_view entry, IconPicture& picture) {
  // 40 bytes cover every field read below, up to the colours-used count at offset 32.
  if (entry.size() < 40) return false;
  uint32_t headerSize = Field<uint32_t>(entry, 0);
  int32_t width = Field<int32_t>(entry, 4);
  int32_t height = Field<int32_t>(entry, 8);
  uint16_t planes = Field<uint16_t>(entry, 12);
  uint16_t bits = Field<uint16_t>(entry, 14);
  uint32_t compression = Field<uint32_t>(entry, kBitmapCoreFields);
  uint32_t coloursUsed = Field<uint32_t>(entry, 32);
  if (!KnownBitmapHeader(headerSize) || width <= 0 || height <= 0 || planes != 1 || !KnownBitCount(bits))
    return false;
  // The height counts the transparency mask too: twice the picture's.
  uint32_t directoryWidth = DirectorySide(static_cast<uint8_t>(picture.directoryEntry[0]));
  uint32_t directoryHeight = DirectorySide(static_cast<uint8_t>(picture.directoryEntry[1]));
  // Example: a 32 by 32 entry needs a header width of 32 and a header height of 64.
  if (static_cast<uint32_t>(width) != directoryWidth || static_cast<uint64_t>(height) != uint64_t{directoryHeight} * 2)
    return false;
  // Bit-field masks are accepted only with 16 or 32 bits per pixel; any other compression is
  // refused.
  bool bitFields = compression == kBitFields && (bits == 16 || bits == 32);
  if (compression != kPlainPixels && !bitFields) return false;
  // Up to 8 bits, a palette may hold 2^bits colours; deeper pictures may still list up to 256.
  uint64_t paletteLimit = bits <= 8 ? uint64_t{1} << bits : 256;
  if (coloursUsed > paletteLimit) return false;
  // A colours-used count of zero means a full palette only up to 8 bits; example: 4 bits gives 16
  // entries of 4 bytes, so 64 bytes.
  uint64_t colours = bits <= 8 && coloursUsed == 0 ? paletteLimit : coloursUsed;
  // Only the 40-byte header keeps its three masks after it; the larger headers hold them inside.
  uint64_t masks = bitFields && headerSize == 40 ? 12 : 0;
  uint64_t rows = directoryHeight;
  // Rows round up to a multiple of 4 bytes; example: width 32 at 24 bits gives (768 + 31) / 32 * 4
  // = 96 bytes, and the 1-bit mask row gives 4.
  uint64_t pixelRow = (uint64_t{directoryWidth} * bits + 31) / 32 * 4;
  uint64_t maskRow = (uint64_t{directoryWidth} + 31) / 32 * 4;
  // All in 64 bits, so no header value wraps the sum; example: 32 by 32 at 32 bits with a 40-byte
  // header needs 40 + (128 + 4) * 32 = 4264 bytes.
  uint64_t needed = headerSize + masks + colours * 4 + (pixelRow + maskRow) * rows;
  if (needed > entry.size()) return false;
  picture.width = directoryWidth;
  picture.height = directoryHeight;
  return true;
}

bool ReadPng(std::string_view entry, IconPicture& picture) {
  // Signature, then the header chunk's length and type, then width and height.
  if (entry.size() < 24 || entry.substr(12, 4) != "IHDR") return false;
  picture.png = true;
  // The PNG's width and height are taken as given, not compared with the directory.
  picture.width = BigEndian32(entry, 16);
  picture.height = BigEndian32(entry, 20);
  return true;
}

}  // namespace

std::optional<std::vector<IconPicture>> ReadIconFile(std::string_view file) {
  // A reserved word of 0 and a type of 1 (icon) are required; anything else, cursors included, is
  // refused.
  if (file.size() < kDirectoryHeader || Field<uint16_t>(file, 0) != 0 || Field<uint16_t>(file, 2) != 1)
    return std::nullopt;
  size_t count = Field<uint16_t>(file, 4);
  // At most 65535 entries, so this product cannot wrap.
  size_t directoryEnd = kDirectoryHeader + count * kDirectoryEntry;
  if (count == 0 || directoryEnd > file.size()) return std::nullopt;
  std::vector<IconPicture> pictures;
  for (size_t i = 0; i < count; ++i) {
    IconPicture picture;
    picture.directoryEntry = file.substr(kDirectoryHeader + i * kDirectoryEntry, kDirectoryEntry);
    uint64_t size = Field<uint32_t>(picture.directoryEntry, 8);
    uint64_t offset = Field<uint32_t>(picture.directoryEntry, 12);
    // The size is checked by subtraction so that offset plus size cannot wrap; no picture may
    // start inside the header or the directory.
    if (offset < directoryEnd || offset > file.size() || size > file.size() - offset) return std::nullopt;
    picture.bytes = file.substr(offset, size);
    // A picture counts as PNG only by its 8-byte signature; everything else must pass as a bitmap.
    bool read = picture.bytes.starts_with(kPngSignature) ? ReadPng(picture.bytes, picture)
                                                          : ReadBitmap(picture.bytes, picture);
    if (!read) return std::nullopt;
    pictures.push_back(picture);
  }
  return pictures;
}

std::string SinglePictureIcon(const IconPicture& picture) {
  // Reserved 0, type 1 and a count of 1, as little-endian words.
  std::string file("\0\0\1\0\1\0", kDirectoryHeader);
  file += picture.directoryEntry;
  uint32_t offset = kDirectoryHeader + kDirectoryEntry;
  // Overwrites the copied entry's offset (its last 4 bytes) with 22, just past the new directory,
  // in host byte order, which is little-endian on this platform; the size field is kept and
  // matches the bytes appended.
  std::memcpy(&file[file.size() - 4], &offset, 4);
  file += picture.bytes;
  return file;
}

}  // namespace qh
