#include "content/gif_layout.h"

#include "common/little_endian.h"

namespace qh {
namespace {

constexpr size_t kScreenEnd = 13;  // signature, version and the screen's descriptor
constexpr size_t kImageDescriptor = 10;
constexpr uint8_t kExtension = 0x21, kImage = 0x2C;
constexpr uint8_t kColourTableFlag = 0x80;

uint16_t Word(std::string_view bytes, size_t offset) { return LittleEndianAt<uint16_t>(bytes, offset).value_or(0); }

size_t ColourTableBytes(uint8_t packed) {
  return (packed & kColourTableFlag) ? size_t{3} << ((packed & 7) + 1) : 0;
}

// Past a run of data sub-blocks (each a length byte and that many bytes, a zero
// length ending the run); the file's size when it ends first.
size_t PastSubBlocks(std::string_view bytes, size_t at) {
  while (at < bytes.size()) {
    const uint8_t length = static_cast<uint8_t>(bytes[at]);
    ++at;
    if (length == 0) return at;
    at += length;
  }
  return bytes.size();
}

}  // namespace

GifLayout ReadGifLayout(std::string_view bytes) {
  GifLayout layout;
  if (bytes.size() < kScreenEnd) return layout;
  layout.width = Word(bytes, 6);
  layout.height = Word(bytes, 8);
  size_t at = kScreenEnd + ColourTableBytes(static_cast<uint8_t>(bytes[10]));
  while (at < bytes.size()) {
    const uint8_t block = static_cast<uint8_t>(bytes[at]);
    if (block == kExtension) {
      at = PastSubBlocks(bytes, at + 2);
    } else if (block == kImage) {
      if (bytes.size() - at < kImageDescriptor) break;  // no size, no frame
      ++layout.frames;
      layout.declaredPixels += uint64_t{Word(bytes, at + 5)} * Word(bytes, at + 7);
      at += kImageDescriptor + ColourTableBytes(static_cast<uint8_t>(bytes[at + 9]));
      at = PastSubBlocks(bytes, at + 1);  // after the code size
    } else {
      break;  // the trailer, or a block no decoder reads on from
    }
  }
  return layout;
}

}  // namespace qh
