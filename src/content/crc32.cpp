#include "content/crc32.h"

#include <cpuid.h>
#include <immintrin.h>
#include <zlib.h>

namespace qh {
namespace {

bool HasCarrylessMultiply() {
  static const bool has = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    return (ecx & bit_PCLMUL) && (ecx & bit_SSE4_1);
  }();
  return has;
}

#define QH_CLMUL __attribute__((target("pclmul,sse4.1")))

QH_CLMUL inline __m128i Load(const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// One lane folded forward over the distance its constants stand for, plus the
// data found there.
QH_CLMUL inline __m128i Fold(__m128i lane, __m128i constants, __m128i next) {
  __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
  __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

// Folding with carry-less multiplication over the bit-reflected polynomial
// 0xEDB88320: four 128-bit lanes are folded 64 bytes ahead, then into one lane,
// then reduced to 64 and, by Barrett reduction, to 32 bits. `size` is a multiple
// of 16 and at least 64; `crc` is the running value without its final inversion.
QH_CLMUL uint32_t FoldedCrc(const uint8_t* data, size_t size, uint32_t crc) {
  alignas(16) static const uint64_t kFold4[] = {0x0154442bd4, 0x01c6e41596};
  alignas(16) static const uint64_t kFold1[] = {0x01751997d0, 0x00ccaa009e};
  alignas(16) static const uint64_t kTo64[] = {0x0163cd6124, 0};
  alignas(16) static const uint64_t kBarrett[] = {0x01db710641, 0x01f7011641};
  __m128i a = _mm_xor_si128(Load(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i b = Load(data + 16), c = Load(data + 32), d = Load(data + 48);
  data += 64;
  size -= 64;
  __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold4));
  for (; size >= 64; data += 64, size -= 64) {
    a = Fold(a, k, Load(data));
    b = Fold(b, k, Load(data + 16));
    c = Fold(c, k, Load(data + 32));
    d = Fold(d, k, Load(data + 48));
  }
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold1));
  a = Fold(a, k, b);
  a = Fold(a, k, c);
  a = Fold(a, k, d);
  for (; size >= 16; data += 16, size -= 16) a = Fold(a, k, Load(data));

  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
  a = _mm_xor_si128(_mm_srli_si128(a, 8), _mm_clmulepi64_si128(a, k, 0x10));
  k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kTo64));
  a = _mm_xor_si128(_mm_srli_si128(a, 4), _mm_clmulepi64_si128(_mm_and_si128(a, low32), k, 0x00));
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(kBarrett));
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(a, low32), k, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), k, 0x00);
  return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(a, t), 1));
}

}  // namespace

uint32_t Crc32(std::string_view bytes) {
  auto data = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t size = bytes.size();
  uLong crc = 0;
  if (size >= 64 && HasCarrylessMultiply()) {
    size_t whole = size & ~size_t{15};
    crc = ~FoldedCrc(data, whole, ~0u) & 0xFFFFFFFFu;
    data += whole;
    size -= whole;
  }
  return static_cast<uint32_t>(crc32_z(crc, data, size));
}

}  // namespace qh
