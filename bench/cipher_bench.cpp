// Deciphers 64 MiB with THTMLEncryption and, in the same run, the same bytes with
// the library's plain AES-256-CBC decryption; best of several runs each. The last
// line is the ratio of the two into buffers allocated beforehand, which leaves
// the cipher layer's own cost: writing 64 MiB into fresh memory costs more than
// the deciphering itself (page faults), and both pay that alike when they must.
#include <gcrypt.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "common/system_random.h"
#include "content/html_encryption.h"

namespace {

constexpr size_t kSize = 64u << 20;
constexpr int kRuns = 9;
constexpr wchar_t kPassword[] = L"benchmark password";

template <typename Action>
double BestMilliseconds(Action action) {
  double best = 1e12;
  for (int i = 0; i < kRuns; ++i) {
    auto start = std::chrono::steady_clock::now();
    action();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// The same work with the library alone: key, initial vector, one CBC call.
void RawDecrypt(const std::array<uint8_t, 32>& key, const unsigned char* iv, std::string_view in, char* out) {
  gcry_cipher_hd_t handle;
  gcry_cipher_open(&handle, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_CBC, 0);
  gcry_cipher_setkey(handle, key.data(), key.size());
  gcry_cipher_setiv(handle, iv, 16);
  gcry_cipher_decrypt(handle, out, in.size(), in.data(), in.size());
  gcry_cipher_close(handle);
}

void Report(const char* what, double ms) {
  std::printf("%-52s %7.1f ms  %6.0f MiB/s\n", what, ms, static_cast<double>(kSize >> 20) / (ms / 1e3));
}

}  // namespace

int main() {
  using qh::THTMLEncryption;
  std::string plain(kSize, '\0');
  qh::FillWithSystemRandom({reinterpret_cast<uint8_t*>(plain.data()), plain.size()});
  const std::string stored = THTMLEncryption::EncryptBytes(plain, kPassword);
  const std::string_view ciphertext = std::string_view(stored).substr(8);
  const auto key = THTMLEncryption::DeriveKey(kPassword);
  unsigned char iv[16] = {};
  std::copy_n(stored.data(), 8, iv);

  std::string ours(kSize, '\0');
  std::string raw(kSize, '\0');
  double oursInto = BestMilliseconds([&] { THTMLEncryption::DecryptInto(stored, kPassword, ours); });
  double rawInto = BestMilliseconds([&] { RawDecrypt(key, iv, ciphertext, raw.data()); });
  bool same = ours == plain && raw == plain;

  double oursFresh = BestMilliseconds([&] { ours = THTMLEncryption::DecryptBytes(stored, kPassword); });
  double rawFresh = BestMilliseconds([&] {
    std::string out(kSize, '\0');
    RawDecrypt(key, iv, ciphertext, out.data());
    raw = std::move(out);
  });
  same = same && ours == plain && raw == plain;
  if (!same) {
    std::puts("a decryption did not give the plaintext back");
    return 1;
  }

  Report("into fresh memory: THTMLEncryption::DecryptBytes", oursFresh);
  Report("into fresh memory: libgcrypt AES-256-CBC", rawFresh);
  std::printf("fresh-memory ratio %.3f\n", oursFresh / rawFresh);
  Report("into a ready buffer: THTMLEncryption::DecryptInto", oursInto);
  Report("into a ready buffer: libgcrypt AES-256-CBC", rawInto);
  std::printf("ratio %.3f\n", oursInto / rawInto);
  return 0;
}
