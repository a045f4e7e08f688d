#include "content/crypto_library.h"

#include <gcrypt.h>

#include <array>
#include <cstdint>

namespace qh {

// The library's default generator gathers system state at every cipher
// opening once it has been seeded: under Wine a dozen calls to the Windows
// server, taken under one global lock, which made deciphering thousands of
// entries wait on the server and on each other. The deterministic generator
// is seeded once from the system and polls nothing afterwards. Nothing of
// ours asks the library for random bytes (common/system_random), so its
// entropy gatherer, which walks every handle on the machine, never runs.
void EnsureCryptoLibrary() {
  static const bool ready = [] {
    gcry_control(GCRYCTL_SET_PREFERRED_RNG_TYPE, GCRY_RNG_TYPE_FIPS);
    gcry_check_version(nullptr);
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  (void)ready;
}

std::wstring Md5Hex(std::string_view bytes) {
  EnsureCryptoLibrary();
  std::array<uint8_t, 16> digest{};
  gcry_md_hash_buffer(GCRY_MD_MD5, digest.data(), bytes.data(), bytes.size());
  constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring text;
  text.reserve(32);
  for (uint8_t byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

}  // namespace qh
