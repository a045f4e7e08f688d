#pragma once
#include <cstdint>
#include <string>

namespace qh::test {

// Hand-made streams in the 64 KiB window variant of deflate, for the features no
// zlib stream has: the 16-bit length extension and distances beyond 32 KiB.
class BitWriter {
public:
  void Bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1u);
  }
  // Huffman codes go most significant bit first.
  void Code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1u);
  }
  void Align() {
    while (filled_ != 0) Bit(0);
  }
  void Raw(const std::string& bytes) { out_ += bytes; }
  std::string Finish() {
    Align();
    return out_;
  }

  // Symbols of the fixed code.
  void Symbol(int symbol) {
    if (symbol < 144) Code(0x30 + symbol, 8);
    else if (symbol < 256) Code(0x190 + symbol - 144, 9);
    else if (symbol < 280) Code(symbol - 256, 7);
    else Code(0xC0 + symbol - 280, 8);
  }
  void Distance(int symbol) { Code(symbol, 5); }
  void FixedBlock(bool last) {
    Bits(last ? 1 : 0, 1);
    Bits(1, 2);
  }

private:
  void Bit(uint32_t bit) {
    current_ |= bit << filled_;
    if (++filled_ == 8) {
      out_ += static_cast<char>(current_);
      current_ = 0;
      filled_ = 0;
    }
  }
  std::string out_;
  uint32_t current_ = 0;
  int filled_ = 0;
};

// Four times `groups` empty fixed blocks of ten bits each, then an empty last
// block: nothing at all, at the cheapest price per block.
inline std::string EmptyFixedBlocksStream(size_t groups) {
  BitWriter four;
  for (int i = 0; i < 4; ++i) {
    four.FixedBlock(false);
    four.Symbol(256);
  }
  const std::string pattern = four.Finish();  // forty bits: whole bytes
  std::string stream;
  stream.reserve(pattern.size() * groups + 2);
  for (size_t i = 0; i < groups; ++i) stream += pattern;
  BitWriter last;
  last.FixedBlock(true);
  last.Symbol(256);
  return stream + last.Finish();
}

// "a" and then a match of 65538 bytes at distance 1: "a" 65539 times.
inline std::string LongMatchStream() {
  BitWriter w;
  w.FixedBlock(true);
  w.Symbol('a');
  w.Symbol(285);
  w.Bits(65535, 16);
  w.Distance(0);
  w.Symbol(256);
  return w.Finish();
}

inline std::string FarPrefix() {
  std::string prefix(40000, '\0');
  for (size_t i = 0; i < prefix.size(); ++i) prefix[i] = static_cast<char>('A' + (i * 7 + i / 26) % 26);
  return prefix;
}

// 40000 stored bytes, then the 10 bytes found 40000 back (distance symbol 30).
inline std::string FarMatchStream() {
  std::string prefix = FarPrefix();
  BitWriter w;
  w.Bits(0, 1);
  w.Bits(0, 2);
  w.Align();
  w.Bits(static_cast<uint32_t>(prefix.size()), 16);
  w.Bits(static_cast<uint32_t>(~prefix.size()) & 0xFFFF, 16);
  w.Raw(prefix);
  w.FixedBlock(true);
  w.Symbol(264);  // length 10
  w.Distance(30);
  w.Bits(40000 - 32769, 14);
  w.Symbol(256);
  return w.Finish();
}

inline std::string FarMatchResult() {
  std::string prefix = FarPrefix();
  return prefix + prefix.substr(0, 10);
}

// A match reaching back before the first byte.
inline std::string DistanceTooFarStream() {
  BitWriter w;
  w.FixedBlock(true);
  w.Symbol('x');
  w.Symbol(257);
  w.Distance(1);  // distance 2, one byte written
  w.Symbol(256);
  return w.Finish();
}

}  // namespace qh::test
