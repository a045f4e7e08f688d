/*
 * Decides whether bytes are strict UTF-8 by walking them once, skipping ASCII sixteen bytes at a
 * time and checking each multi-byte sequence's lead, second-byte range and continuation bytes.
 */
#include "content/text_decision.h"

#include <cstdint>
#include <cstring>

namespace qh {
namespace {

bool Continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

bool IsStoredAsText(std::string_view bytes) {
  if (bytes.empty()) return false;
  auto p = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint8_t* end = p + bytes.size();
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  while (p < end) {
    // Most content is ASCII: sixteen bytes per step until something is not.
    while (end - p >= 16) {
      uint64_t a, b;
      std::memcpy(&a, p, 8);
      std::memcpy(&b, p + 8, 8);
      // A set top bit in either word stops the fast path; the byte-by-byte step then finds that
      // byte.
      if ((a | b) & kHighBits) break;
      p += 16;
    }
    if (p == end) break;
    uint8_t lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    // Shortest forms only, no surrogates, nothing above U+10FFFF.
    size_t length;
    // E0 needs A0–BF (no overlong forms), ED needs 80–9F (no surrogates), F0 needs 90–BF, and F4
    // needs 80–8F (nothing above U+10FFFF).
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // The length check comes first, so a sequence cut off by the end is refused before any byte
    // past the end is read.
    if (static_cast<size_t>(end - p) < length || p[1] < low || p[1] > high) return false;
    for (size_t i = 2; i < length; ++i)
      if (!Continuation(p[i])) return false;
    if (lead == 0xEF && p[1] == 0xBF && p[2] == 0xBD) return false;  // U+FFFD
    p += length;
  }
  return true;
}

}  // namespace qh
