/*
 * Builds picture files byte by byte in memory. PNGs are assembled from chunks made by PngChunk,
 * with their data compressed by zlib through Compressed. The BMP, GIF and JPEG builders start from
 * fixed bytes and poke sizes and positions in. PNG and JPEG numbers are byte-swapped first; BMP
 * and GIF values go in unswapped.
 */
#include "support/crafted_pictures.h"

#include <zlib.h>

#include <algorithm>


#include "support/package_builder.h"

namespace qh::test {
namespace {

uint16_t BigEndian16(uint16_t value) { return static_cast<uint16_t>(value >> 8 | value << 8); }
uint32_t BigEndian32(uint32_t value) {
  return value >> 24 | (value >> 8 & 0xFF00) | (value << 8 & 0xFF0000) | value << 24;
}

}  // namespace

std::string PngChunk(const char* type, const std::string& data) {
  std::string bytes(4, '\0');
  Poke32(bytes, 0, BigEndian32(static_cast<uint32_t>(data.size())));
  bytes += type + data;
  // The checksum covers the type and the data but not the length, hence the start at offset 4.
  uint32_t crc = static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data() + 4), data.size() + 4));
  bytes += std::string(4, '\0');
  Poke32(bytes, bytes.size() - 4, BigEndian32(crc));
  return bytes;
}

std::string Compressed(const std::string& bytes) {
  // compressBound is the largest the output can grow; the string is cut to the real size
  // afterwards.
  std::string packed(compressBound(static_cast<uLong>(bytes.size())), '\0');
  uLongf packedSize = static_cast<uLongf>(packed.size());
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(bytes.data()),
            static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION);
  packed.resize(packedSize);
  return packed;
}

std::string RgbaPng(int width, int height, const std::vector<uint32_t>& rgba) {
  std::string header(13, '\0');
  Poke32(header, 0, BigEndian32(static_cast<uint32_t>(width)));
  Poke32(header, 4, BigEndian32(static_cast<uint32_t>(height)));
  header[8] = 8;  // bits per channel
  header[9] = 6;  // RGBA
  std::string pixels;
  for (int y = 0; y < height; ++y) {
    pixels += '\0';
    for (int x = 0; x < width; ++x)
      for (int shift : {24, 16, 8, 0}) pixels += static_cast<char>(rgba[static_cast<size_t>(y) * width + x] >> shift);
  }
  return std::string("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", Compressed(pixels)) +
         PngChunk("IEND", "");
}

std::string SquarePng(int side, uint32_t rgba) {
  return RgbaPng(side, side, std::vector<uint32_t>(static_cast<size_t>(side) * side, rgba));
}

std::string OneBitBmp(uint32_t width, uint32_t height) {
  // Rows are padded to whole 32-bit words, computed in 64 bits: a width of 33 gives (33 + 31) / 32
  // * 4 = 8 bytes.
  const uint64_t row = (uint64_t{width} + 31) / 32 * 4;
  // A 14-byte file header, a 40-byte info header and two 4-byte palette entries.
  constexpr uint32_t kPixelsAt = 14 + 40 + 8;
  std::string bmp(kPixelsAt, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  Poke32(bmp, 2, static_cast<uint32_t>(kPixelsAt + row * height));
  Poke32(bmp, 10, kPixelsAt);
  Poke32(bmp, 14, 40);
  Poke32(bmp, 18, width);
  Poke32(bmp, 22, height);
  Poke16(bmp, 26, 1);  // planes
  Poke16(bmp, 28, 1);  // bits per pixel
  Poke32(bmp, 58, 0x00FFFFFF);  // the palette: black, then white
  std::string rows(row * height, '\0');
  const uint32_t last = width - 1;
  // The top bit of a byte is its leftmost pixel: for width 10, the last pixel, 9, is bit 0x40 of
  // byte 1.
  for (uint64_t y = 0; y < height; ++y) rows[y * row + last / 8] = static_cast<char>(0x80 >> (last % 8));
  return bmp + rows;
}

std::string TextChunksPng(const std::string& png, int pairs) {
  constexpr size_t kAfterHeader = 8 + 25;  // the signature, then IHDR
  const std::string inflated = Compressed(std::string(16 << 20, 'x'));
  std::string chunks;
  for (int i = 0; i < pairs; ++i) {
    // zTXt puts a method byte after the keyword's null. iTXt puts a compressed flag of 1 and the
    // method there, then an empty language tag and an empty translated keyword.
    chunks += PngChunk("zTXt", std::string("Comment\0\0", 9) + inflated);
    chunks += PngChunk("iTXt", std::string("Comment\0\1\0\0\0", 12) + inflated);
  }
  chunks += PngChunk("tEXt", std::string("Comment\0", 8) + std::string(1 << 20, 't'));
  // With a sample depth of 8, each entry is 6 bytes (four samples and a 2-byte frequency), so 6 <<
  // 16 bytes make 65536 entries.
  chunks += PngChunk("sPLT", std::string("colours\0\x08", 9) + std::string(6 << 16, '\x40'));
  return png.substr(0, kAfterHeader) + chunks + png.substr(kAfterHeader);
}

std::string GifScreen(uint16_t width, uint16_t height) {
  std::string gif("GIF89a\0\0\0\0\x80\0\0" "\0\0\0\xFF\xFF\xFF", 19);
  Poke16(gif, 6, width);
  Poke16(gif, 8, height);
  return gif;
}

std::string GifDot(uint16_t x, uint16_t y, int disposal) {
  std::string control("\x21\xF9\x04\0\x0A\0\0\0", 8);
  // The disposal method sits in bits 2 to 4 of the extension's flags byte.
  control[3] = static_cast<char>(disposal << 2);
  std::string frame("\x2C\0\0\0\0\1\0\1\0\0" "\x02\x02\x4C\x01\0", 15);
  Poke16(frame, 1, x);
  Poke16(frame, 3, y);
  return control + frame;
}

// The codes of a run of one colour, the colour table's entry 1, with a
// minimum code size of 2: the clear code is 4, the end 5, and each code from 6
// on stands for a run one longer than the one before. The table starts again
// (a clear code) before it fills, and a code widens when the decoder's next
// entry no longer fits its width, as the decoder reads it.
std::string GifWhiteFrame(uint16_t width, uint16_t height) {
  constexpr unsigned kClear = 4, kEnd = 5, kFirst = 6, kLast = 4093;
  std::string codes;
  uint32_t bits = 0;
  int bitCount = 0;
  auto put = [&](unsigned code, int size) {
    // Codes are packed from the low bit up and flushed in whole bytes; 12 bits plus at most 7
    // pending fit in 32.
    bits |= code << bitCount;
    bitCount += size;
    for (; bitCount >= 8; bitCount -= 8, bits >>= 8) codes += static_cast<char>(bits & 0xFF);
  };
  unsigned next = kFirst;
  int size = 3;
  put(kClear, size);
  for (uint64_t left = uint64_t{width} * height; left > 0;) {
    const uint64_t longest = next - kFirst + 1;
    const uint64_t run = std::min(left, longest);
    // A run of n pixels is code kFirst + n - 2, and a run of one is the colour itself. From next =
    // 6, runs of 1, 2 and 3 go out as codes 1, 6 and 7. Then next is 9, above 8, so codes widen to
    // 4 bits.
    put(run == 1 ? 1 : kFirst + static_cast<unsigned>(run - 2), size);
    left -= run;
    if (left == 0) break;
    if (++next > kLast) {
      put(kClear, size);
      next = kFirst;
      size = 3;
    } else if (next > (1u << size) && size < 12) {
      ++size;
    }
  }
  put(kEnd, size);
  if (bitCount > 0) codes += static_cast<char>(bits & 0xFF);
  std::string frame("\x2C\0\0\0\0\0\0\0\0\0\x02", 11);
  Poke16(frame, 5, width);
  Poke16(frame, 7, height);
  // The data goes in sub-blocks of at most 255 bytes, each after its size; the zero byte appended
  // at the end closes them.
  for (size_t at = 0; at < codes.size(); at += 255) {
    const std::string block = codes.substr(at, 255);
    frame += static_cast<char>(block.size());
    frame += block;
  }
  return frame + std::string(1, '\0');
}

std::string ProgressiveJpeg(uint16_t width, uint16_t height, int components, int scans) {
  auto segment = [](char marker, const std::string& body) {
    std::string bytes("\xFF\0\0\0", 4);
    bytes[1] = marker;
    Poke16(bytes, 2, BigEndian16(static_cast<uint16_t>(body.size() + 2)));
    return bytes + body;
  };
  std::string frame("\x08\0\0\0\0", 5);
  Poke16(frame, 1, BigEndian16(height));
  Poke16(frame, 3, BigEndian16(width));
  frame += static_cast<char>(components);
  std::string scan(1, static_cast<char>(components));
  for (int c = 1; c <= components; ++c) {
    frame += std::string{static_cast<char>(c), '\x11', '\0'};
    scan += std::string{static_cast<char>(c), '\0'};
  }
  scan += std::string(3, '\0');  // the DC's first scan
  // One quantisation table of ones, the usual table of DC codes.
  const std::string dcCodes("\0\0\1\5\1\1\1\1\1\1\0\0\0\0\0\0\0"
                            "\0\1\2\3\4\5\6\7\x08\x09\x0A\x0B", 29);
  // Start of image, then a quantisation table (id 0) and a DC table (an id byte, 16 counts, 12
  // symbols), then a progressive frame; no end marker follows the scans.
  std::string file = "\xFF\xD8" + segment('\xDB', std::string(1, '\0') + std::string(64, '\1')) +
                     segment('\xC4', dcCodes) + segment('\xC2', frame);
  for (int i = 0; i < scans; ++i) file += segment('\xDA', scan);
  return file;
}

}  // namespace qh::test
