#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qh::test {

// Picture files made in memory, for the tests and benchmarks of what a picture
// costs against what its file holds.

// One PNG chunk with its length and checksum.
std::string PngChunk(const char* type, const std::string& data);
// zlib's stream of `bytes`, compressed as far as it goes.
std::string Compressed(const std::string& bytes);
// A PNG of `side` x `side` opaque pixels of one colour (8-bit RGBA, no filter).
std::string SquarePng(int side, uint32_t rgba);
// A PNG of these pixels (0xRRGGBBAA, top row first; 8-bit RGBA, no filter).
std::string RgbaPng(int width, int height, const std::vector<uint32_t>& rgba);
// A 1-bit BMP of `width` x `height` pixels, black, with a white pixel at the
// far end of each row.
std::string OneBitBmp(uint32_t width, uint32_t height);
// `png` with `pairs` zTXt and iTXt chunks after its header, each inflating to
// 16 MB, then a tEXt of 1 MB and a suggested palette of 64 Ki entries.
std::string TextChunksPng(const std::string& png, int pairs);

// A GIF's header and screen of `width` x `height`, with a colour table of
// black and white; frames (GifDot) follow, then ";".
std::string GifScreen(uint16_t width, uint16_t height);
// One white pixel at (x, y), to be disposed of as `disposal` says.
std::string GifDot(uint16_t x, uint16_t y, int disposal);

// One frame at (0, 0) declaring `width` x `height` pixels, every one white,
// its data compressed as far as the format's codes go (some 46 KB for 8192 x
// 8192): it decodes whole, to all the pixels it declares.
std::string GifWhiteFrame(uint16_t width, uint16_t height);

// A progressive JPEG of a few bytes declaring `width` x `height` of
// `components` components (one grey, three colour), with `scans` DC scans that
// hold no data (the decoder makes them zeros).
std::string ProgressiveJpeg(uint16_t width, uint16_t height, int components, int scans);

}  // namespace qh::test
