#include "content/deflate64.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace qh {
namespace {

constexpr int kMaxBits = 15;
constexpr int kFastBits = 9;
constexpr int kMaxLengthSymbols = 288;
constexpr int kMaxDistanceSymbols = 32;

// Length symbols 257..285 and distance symbols 0..31. The 64 KiB variant gives
// symbol 285 sixteen extra bits (lengths up to 65538) and makes distance symbols
// 30 and 31 valid (distances up to 65536).
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
constexpr uint32_t kDistanceBase[32] = {
    1,    2,    3,    4,    5,    7,     9,     13,    17,    25,    33,    49,    65,    97,    129,   193,
    257,  385,  513,  769,  1025, 1537,  2049,  3073,  4097,  6145,  8193,  12289, 16385, 24577, 32769, 49153};
constexpr uint8_t kDistanceExtra[32] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,  6,
                                        7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};

struct Damaged {};
struct TooLong {};

class BitReader {
public:
  explicit BitReader(std::string_view input)
      : next_(reinterpret_cast<const uint8_t*>(input.data())), end_(next_ + input.size()) {}

  // Up to 32 bits, first bit of the stream in the lowest position.
  uint32_t Take(int count) {
    uint32_t value = Peek(count);
    Drop(count);
    return value;
  }
  uint32_t Peek(int count) {
    if (available_ < count) Refill();
    if (available_ < count) throw Damaged{};
    return static_cast<uint32_t>(buffer_ & ((uint64_t{1} << count) - 1));
  }
  // What is there, padded with zeros at the end of the input.
  uint32_t PeekPadded(int count, int& valid) {
    if (available_ < count) Refill();
    valid = available_;
    return static_cast<uint32_t>(buffer_ & ((uint64_t{1} << count) - 1));
  }
  void Drop(int count) {
    buffer_ >>= count;
    available_ -= count;
  }
  void AlignToByte() { Drop(available_ % 8); }

  // Raw bytes after AlignToByte, appended: first those still in the bit buffer.
  void CopyBytes(std::string& out, size_t count) {
    while (count > 0 && available_ >= 8) {
      out.push_back(static_cast<char>(Take(8)));
      --count;
    }
    if (static_cast<size_t>(end_ - next_) < count) throw Damaged{};
    out.append(reinterpret_cast<const char*>(next_), count);
    next_ += count;
  }

private:
  void Refill() {
    while (available_ <= 56 && next_ < end_) {
      buffer_ |= uint64_t{*next_++} << available_;
      available_ += 8;
    }
  }
  const uint8_t* next_;
  const uint8_t* end_;
  uint64_t buffer_ = 0;
  int available_ = 0;
};

// A canonical Huffman code: symbols ordered by code length, plus a table that
// decodes codes of up to kFastBits bits in one step.
class Huffman {
public:
  // Returns false for an over-subscribed set of lengths, or an incomplete one
  // unless it is a single code of one bit (allowed by the format).
  bool Build(const uint8_t* lengths, int symbols) {
    std::memset(count_, 0, sizeof(count_));
    for (int s = 0; s < symbols; ++s) ++count_[lengths[s]];
    int left = 1;
    for (int length = 1; length <= kMaxBits; ++length) {
      left = (left << 1) - count_[length];
      if (left < 0) return false;
    }
    int used = symbols - count_[0];
    if (left > 0 && !(used == 1 && count_[1] == 1) && used != 0) return false;
    uint16_t offsets[kMaxBits + 2] = {};
    for (int length = 1; length <= kMaxBits; ++length)
      offsets[length + 1] = static_cast<uint16_t>(offsets[length] + count_[length]);
    for (int s = 0; s < symbols; ++s)
      if (lengths[s]) symbol_[offsets[lengths[s]]++] = static_cast<uint16_t>(s);
    std::memset(fastLength_, 0, sizeof(fastLength_));
    uint32_t code = 0;
    int index = 0;
    for (int length = 1; length <= kFastBits; ++length, code <<= 1) {
      for (int i = 0; i < count_[length]; ++i, ++code) {
        uint32_t reversed = 0;
        for (int bit = 0; bit < length; ++bit) reversed |= ((code >> bit) & 1u) << (length - 1 - bit);
        for (uint32_t slot = reversed; slot < (1u << kFastBits); slot += 1u << length) {
          fastSymbol_[slot] = symbol_[index];
          fastLength_[slot] = static_cast<uint8_t>(length);
        }
        ++index;
      }
    }
    return true;
  }

  int Decode(BitReader& bits) const {
    int valid = 0;
    uint32_t peek = bits.PeekPadded(kFastBits, valid);
    int length = fastLength_[peek];
    if (length != 0 && length <= valid) {
      bits.Drop(length);
      return fastSymbol_[peek];
    }
    // Longer codes, one bit at a time (codes arrive most significant bit first).
    int code = 0, first = 0, index = 0;
    for (length = 1; length <= kMaxBits; ++length) {
      code |= static_cast<int>(bits.Take(1));
      int count = count_[length];
      if (code - first < count) return symbol_[index + (code - first)];
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    throw Damaged{};
  }

private:
  uint16_t count_[kMaxBits + 1];
  uint16_t symbol_[kMaxLengthSymbols];
  uint16_t fastSymbol_[1 << kFastBits];
  uint8_t fastLength_[1 << kFastBits];
};

// The codes of fixed blocks, built once: a stream of empty fixed blocks costs
// ten bits each, and building these for each of them would cost far more than
// their input.
struct FixedCodes {
  FixedCodes() {
    uint8_t lengthBits[kMaxLengthSymbols];
    int s = 0;
    for (; s < 144; ++s) lengthBits[s] = 8;
    for (; s < 256; ++s) lengthBits[s] = 9;
    for (; s < 280; ++s) lengthBits[s] = 7;
    for (; s < kMaxLengthSymbols; ++s) lengthBits[s] = 8;
    uint8_t distanceBits[kMaxDistanceSymbols];
    std::memset(distanceBits, 5, sizeof(distanceBits));
    lengths.Build(lengthBits, kMaxLengthSymbols);
    distances.Build(distanceBits, kMaxDistanceSymbols);
  }
  Huffman lengths;
  Huffman distances;
};

// Writes into a string whose room for `size` bytes is taken up front, so that
// appending never moves it and each byte is written once.
class Inflater {
public:
  Inflater(std::string_view input, std::string& out, size_t size) : bits_(input), out_(out), size_(size) {
    out_.clear();
    out_.reserve(size_);
  }

  void Run() {
    bool last = false;
    while (!last) {
      last = bits_.Take(1) != 0;
      switch (bits_.Take(2)) {
        case 0: Stored(); break;
        case 1: Fixed(); break;
        case 2: Dynamic(); break;
        default: throw Damaged{};
      }
    }
  }
  size_t produced() const { return out_.size(); }

private:
  void Stored() {
    bits_.AlignToByte();
    uint32_t length = bits_.Take(16);
    if ((bits_.Take(16) ^ 0xFFFFu) != length) throw Damaged{};
    if (length > size_ - out_.size()) throw TooLong{};
    bits_.CopyBytes(out_, length);
  }

  void Fixed() {
    static const FixedCodes fixed;
    Codes(fixed.lengths, fixed.distances);
  }

  void Dynamic() {
    int lengthCount = static_cast<int>(bits_.Take(5)) + 257;
    int distanceCount = static_cast<int>(bits_.Take(5)) + 1;
    int codeCount = static_cast<int>(bits_.Take(4)) + 4;
    if (lengthCount > 286) throw Damaged{};
    static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    uint8_t lengths[kMaxLengthSymbols + kMaxDistanceSymbols] = {};
    for (int i = 0; i < codeCount; ++i) lengths[kOrder[i]] = static_cast<uint8_t>(bits_.Take(3));
    Huffman codeLengths;
    if (!codeLengths.Build(lengths, 19)) throw Damaged{};
    int total = lengthCount + distanceCount;
    for (int i = 0; i < total;) {
      int symbol = codeLengths.Decode(bits_);
      if (symbol < 16) {
        lengths[i++] = static_cast<uint8_t>(symbol);
        continue;
      }
      uint8_t repeated = 0;
      int times = 0;
      if (symbol == 16) {
        if (i == 0) throw Damaged{};
        repeated = lengths[i - 1];
        times = 3 + static_cast<int>(bits_.Take(2));
      } else if (symbol == 17) {
        times = 3 + static_cast<int>(bits_.Take(3));
      } else {
        times = 11 + static_cast<int>(bits_.Take(7));
      }
      if (i + times > total) throw Damaged{};
      while (times--) lengths[i++] = repeated;
    }
    if (lengths[256] == 0) throw Damaged{};  // no end-of-block code
    if (!lengthCode_.Build(lengths, lengthCount) ||
        !distanceCode_.Build(lengths + lengthCount, distanceCount))
      throw Damaged{};
    Codes(lengthCode_, distanceCode_);
  }

  void Codes(const Huffman& lengthCode, const Huffman& distanceCode) {
    for (;;) {
      int symbol = lengthCode.Decode(bits_);
      if (symbol < 256) {
        if (out_.size() == size_) throw TooLong{};
        out_.push_back(static_cast<char>(symbol));
        continue;
      }
      if (symbol == 256) return;
      symbol -= 257;
      if (symbol >= 29) throw Damaged{};
      size_t length = kLengthBase[symbol] + bits_.Take(kLengthExtra[symbol]);
      int distanceSymbol = distanceCode.Decode(bits_);
      size_t distance = kDistanceBase[distanceSymbol] + bits_.Take(kDistanceExtra[distanceSymbol]);
      if (distance > out_.size()) throw Damaged{};
      if (length > size_ - out_.size()) throw TooLong{};
      CopyMatch(distance, length);
    }
  }

  // A match shorter than its distance is one copy. A longer one repeats its
  // first `distance` bytes: whole periods are copied from the match's start,
  // twice as many each time, always from bytes already written.
  void CopyMatch(size_t distance, size_t length) {
    const size_t from = out_.size() - distance;
    for (size_t copied = 0; copied < length;) {
      size_t piece = std::min(length - copied, distance + copied);
      out_.append(out_.data() + from, piece);
      copied += piece;
    }
  }

  BitReader bits_;
  std::string& out_;
  size_t size_;
  // A dynamic block's codes.
  Huffman lengthCode_;
  Huffman distanceCode_;
};

}  // namespace

InflateResult InflateDeflate64(std::string_view input, size_t size, std::string& out) {
  Inflater inflater(input, out, size);
  try {
    inflater.Run();
  } catch (const Damaged&) {
    return InflateResult::Damaged;
  } catch (const TooLong&) {
    return InflateResult::LongerThanDeclared;
  }
  return inflater.produced() == size ? InflateResult::Complete : InflateResult::ShorterThanDeclared;
}

}  // namespace qh
