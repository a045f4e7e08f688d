#include "support/crafted_pictures.h"

#include <zlib.h>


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
  uint32_t crc = static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data() + 4), data.size() + 4));
  bytes += std::string(4, '\0');
  Poke32(bytes, bytes.size() - 4, BigEndian32(crc));
  return bytes;
}

std::string Compressed(const std::string& bytes) {
  std::string packed(compressBound(static_cast<uLong>(bytes.size())), '\0');
  uLongf packedSize = static_cast<uLongf>(packed.size());
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(bytes.data()),
            static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION);
  packed.resize(packedSize);
  return packed;
}

std::string SquarePng(int side, uint32_t rgba) {
  std::string header(13, '\0');
  Poke32(header, 0, BigEndian32(static_cast<uint32_t>(side)));
  Poke32(header, 4, BigEndian32(static_cast<uint32_t>(side)));
  header[8] = 8;  // bits per channel
  header[9] = 6;  // RGBA
  std::string pixels;
  for (int y = 0; y < side; ++y) {
    pixels += '\0';
    for (int x = 0; x < side; ++x)
      for (int shift : {24, 16, 8, 0}) pixels += static_cast<char>(rgba >> shift);
  }
  return std::string("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", Compressed(pixels)) +
         PngChunk("IEND", "");
}

std::string TextChunksPng(const std::string& png, int pairs) {
  constexpr size_t kAfterHeader = 8 + 25;  // the signature, then IHDR
  const std::string inflated = Compressed(std::string(16 << 20, 'x'));
  std::string chunks;
  for (int i = 0; i < pairs; ++i) {
    chunks += PngChunk("zTXt", std::string("Comment\0\0", 9) + inflated);
    chunks += PngChunk("iTXt", std::string("Comment\0\1\0\0\0", 12) + inflated);
  }
  chunks += PngChunk("tEXt", std::string("Comment\0", 8) + std::string(1 << 20, 't'));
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
  control[3] = static_cast<char>(disposal << 2);
  std::string frame("\x2C\0\0\0\0\1\0\1\0\0" "\x02\x02\x4C\x01\0", 15);
  Poke16(frame, 1, x);
  Poke16(frame, 3, y);
  return control + frame;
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
  std::string file = "\xFF\xD8" + segment('\xDB', std::string(1, '\0') + std::string(64, '\1')) +
                     segment('\xC4', dcCodes) + segment('\xC2', frame);
  for (int i = 0; i < scans; ++i) file += segment('\xDA', scan);
  return file;
}

}  // namespace qh::test
