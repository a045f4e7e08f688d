/*
 * Enciphers and deciphers byte buffers, streams and files with AES-256, and reads the scrambled
 * settings password from the module's resources. Each entry point checks the password, derives the
 * key and ends in Transform, which runs whole blocks through a CBC handle and the remaining tail
 * through an ECB handle used as an 8-bit feedback register. The stream and file forms first read
 * their whole input into memory, then reuse the buffer forms. Key, IV and feedback sit in Secret
 * holders, so they are wiped on return and when a step throws.
 */
#include "content/html_encryption.h"

#include <gcrypt.h>

#include <cstring>
#include <istream>
#include <optional>
#include <ostream>
#include <iterator>

#include "common/failure.h"
#include "common/replacing_file.h"
#include "common/system_random.h"
#include "common/text.h"
#include "common/text_file.h"
#include "content/crypto_library.h"
#include "content/password_resource.h"

namespace qh {
namespace {

// The AES block length, and also the size of the register that the tail's byte-wise feedback
// shifts through.
constexpr size_t kBlock = 16;
// Only this many random bytes are stored ahead of the ciphertext; Transform pads them to a full
// block with zeros.
constexpr size_t kIvSize = 8;

// Key and IV never outlive the operation in readable form, also on failure.
template <size_t N>
struct Secret {
  // Zero-initialised, so the eight bytes after a copied IV8 stay zero.
  std::array<uint8_t, N> bytes{};
  Secret() = default;
  // Copying is removed so that no second copy of the bytes can escape the destructor's wipe.
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  ~Secret() { SecureZeroMemory(bytes.data(), N); }
  uint8_t* data() { return bytes.data(); }
};

class Aes256 {
public:
  // The mode is a libgcrypt cipher mode constant; the key is always 32 bytes, AES-256's key
  // length.
  Aes256(int mode, const uint8_t* key) {
    if (gcry_cipher_open(&handle_, GCRY_CIPHER_AES256, mode, 0) ||
        gcry_cipher_setkey(handle_, key, 32))
      throw Failure(L"The cipher could not be set up");
  }
  ~Aes256() { gcry_cipher_close(handle_); }
  Aes256(const Aes256&) = delete;
  Aes256& operator=(const Aes256&) = delete;

  // Reads kBlock bytes from iv, so the caller must pass a full 16-byte block, not the stored 8
  // bytes.
  void SetIv(const uint8_t* iv) { Check(gcry_cipher_setiv(handle_, iv, kBlock)); }
  // The library takes a buffer transformed where it lies only without an input.
  void Encrypt(uint8_t* out, const uint8_t* in, size_t size) {
    Check(in == out ? gcry_cipher_encrypt(handle_, out, size, nullptr, 0)
                    : gcry_cipher_encrypt(handle_, out, size, in, size));
  }
  void Decrypt(uint8_t* out, const uint8_t* in, size_t size) {
    Check(in == out ? gcry_cipher_decrypt(handle_, out, size, nullptr, 0)
                    : gcry_cipher_decrypt(handle_, out, size, in, size));
  }

private:
  // Any non-zero libgcrypt error code becomes a Failure, so no caller goes on with a half-done
  // transform.
  static void Check(gcry_error_t error) {
    if (error) throw Failure(L"The cipher failed");
  }
  gcry_cipher_hd_t handle_ = nullptr;
};

// Whole blocks in one CBC call (the library chains far faster than a loop of
// single blocks), then the tail byte by byte in 8-bit feedback from the last
// ciphertext block. `in` and `out` are the same buffer or do not overlap.
void Transform(bool encrypt, const uint8_t* key, const uint8_t* iv8, const uint8_t* in,
               uint8_t* out, size_t size) {
  // Holds IV8 followed by eight zero bytes; after the CBC pass it holds the last ciphertext block,
  // which seeds the tail's feedback.
  Secret<kBlock> feedback;
  std::memcpy(feedback.data(), iv8, kIvSize);
  // Example: 37 bytes give 32 in CBC and a 5-byte tail; 10 bytes give none in CBC, and the tail
  // starts from IV8 plus zeros.
  size_t whole = size - size % kBlock;
  if (whole > 0) {
    Aes256 cbc(GCRY_CIPHER_MODE_CBC, key);
    cbc.SetIv(feedback.data());
    if (encrypt) {
      cbc.Encrypt(out, in, whole);
      // After encrypting, the last ciphertext block lies in out, so it is read from there.
      std::memcpy(feedback.data(), out + whole - kBlock, kBlock);
    } else {
      // Taken first: deciphering in place overwrites the last ciphertext block.
      std::memcpy(feedback.data(), in + whole - kBlock, kBlock);
      cbc.Decrypt(out, in, whole);
    }
  }
  // A size that is a multiple of 16, zero included, needs no ECB handle.
  if (whole == size) return;
  Aes256 ecb(GCRY_CIPHER_MODE_ECB, key);
  Secret<kBlock> keystream;
  for (size_t i = whole; i < size; ++i) {
    // Enciphering the register gives the keystream; only its first byte is used for each data
    // byte.
    ecb.Encrypt(keystream.data(), feedback.data(), kBlock);
    // Kept before out[i] is written, since in and out may be one buffer and decryption feeds back
    // the ciphertext byte.
    uint8_t input = in[i];
    out[i] = static_cast<uint8_t>(input ^ keystream.bytes[0]);
    // Shifts the register left by one byte; the ciphertext byte just made or read enters at the
    // end, so encryption and decryption keep the same register.
    std::memmove(feedback.data(), feedback.data() + 1, kBlock - 1);
    feedback.bytes[kBlock - 1] = encrypt ? out[i] : input;
  }
}

void CheckPassword(std::wstring_view password) {
  if (TrimView(password).empty()) throw Failure(L"Password cannot be empty");
}

// Takes untyped pointers so that one check serves an istream and an ostream; both pointers are
// checked before the password.
void CheckStreams(const void* input, const void* output, std::wstring_view password) {
  if (!input) throw Failure(L"Input stream is nil");
  if (!output) throw Failure(L"Output stream is nil");
  CheckPassword(password);
}

// One read of the known rest where the stream can tell its size (files, string
// streams); character by character only where it cannot.
std::string ReadRest(std::istream& input) {
  // A tellg of -1 means the stream cannot report a position, so only the character loop below can
  // read it.
  std::streampos here = input.tellg();
  if (here != std::streampos(-1)) {
    if (input.seekg(0, std::ios::end)) {
      std::streampos end = input.tellg();
      // The seek back must succeed before the size is used, and end must not lie before here, or
      // the difference would not be a length.
      if (input.seekg(here) && end != std::streampos(-1) && end >= here) {
        std::string bytes(static_cast<size_t>(end - here), '\0');
        input.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A short read is a failure rather than a truncated result.
        if (static_cast<size_t>(input.gcount()) != bytes.size())
          throw Failure(L"The input stream could not be read");
        return bytes;
      }
    }
    // A failed seek sets failbit; clearing it and returning to the old position lets the iterator
    // fallback read from where the caller left the stream.
    input.clear();
    input.seekg(here);
  }
  return std::string(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
}

void Write(std::ostream& output, const std::string& bytes) {
  output.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Throws when any failure bit is set after the write, including one the stream already had.
  if (!output) throw Failure(L"The output stream could not be written");
}

// Byte views over the same storage, for the cipher calls.
const uint8_t* Bytes(std::string_view text) { return reinterpret_cast<const uint8_t*>(text.data()); }
uint8_t* Bytes(std::string& text) { return reinterpret_cast<uint8_t*>(text.data()); }

}  // namespace

std::array<uint8_t, 32> THTMLEncryption::DeriveKey(std::wstring_view Password) {
  // Runs before the hash, whichever entry point is reached first.
  EnsureCryptoLibrary();
  std::string utf8 = WideToUtf8(Password);
  std::array<uint8_t, 32> key{};
  // The SHA-256 digest is exactly 32 bytes, the AES-256 key length.
  gcry_md_hash_buffer(GCRY_MD_SHA256, key.data(), utf8.data(), utf8.size());
  // The UTF-8 copy of the password is wiped before it is freed.
  SecureZeroMemory(utf8.data(), utf8.size());
  return key;
}

std::string THTMLEncryption::EncryptBytes(std::string_view plain, std::wstring_view Password) {
  CheckPassword(Password);
  Secret<32> key;
  // The returned array is a temporary; the copy that lives on sits in a Secret and is wiped on
  // return or throw.
  key.bytes = DeriveKey(Password);
  // IV8 plus exactly as many bytes as the plaintext; an empty plaintext yields just the 8 random
  // bytes.
  std::string result(kIvSize + plain.size(), '\0');
  FillWithSystemRandom({Bytes(result), kIvSize});
  // The IV is read from the result's first 8 bytes and the ciphertext is written after them; plain
  // and result never overlap.
  Transform(true, key.data(), Bytes(result), Bytes(plain), Bytes(result) + kIvSize, plain.size());
  return result;
}

std::string THTMLEncryption::DecryptBytes(std::string_view enciphered, std::wstring_view Password) {
  CheckPassword(Password);
  // Checked here as well as in DecryptInto, because the size below subtracts kIvSize and would
  // wrap for a shorter input.
  if (enciphered.size() < kIvSize) throw Failure(L"Invalid encrypted file: too small to contain IV");
  std::string plain(enciphered.size() - kIvSize, '\0');
  DecryptInto(enciphered, Password, plain);
  return plain;
}

void THTMLEncryption::DecryptInto(std::string_view enciphered, std::wstring_view Password,
                                  std::span<char> plain) {
  CheckPassword(Password);
  if (enciphered.size() < kIvSize) throw Failure(L"Invalid encrypted file: too small to contain IV");
  // Transform writes exactly the enciphered size less 8 bytes, so any other size is refused before
  // the key is derived.
  if (plain.size() != enciphered.size() - kIvSize)
    throw Failure(L"The buffer for the plaintext has the wrong size");
  Secret<32> key;
  key.bytes = DeriveKey(Password);
  // The first 8 enciphered bytes are the IV; the ciphertext starts right after them.
  Transform(false, key.data(), Bytes(enciphered), Bytes(enciphered) + kIvSize,
            reinterpret_cast<uint8_t*>(plain.data()), plain.size());
}

void THTMLEncryption::DecryptInPlace(std::string& bytes, std::wstring_view Password) {
  CheckPassword(Password);
  if (bytes.size() < kIvSize) throw Failure(L"Invalid encrypted file: too small to contain IV");
  Secret<kIvSize> iv;
  // The IV is copied out first because the memmove below overwrites it.
  std::memcpy(iv.data(), bytes.data(), kIvSize);
  Secret<32> key;
  key.bytes = DeriveKey(Password);
  // Shrinking keeps the buffer: the plaintext takes the ciphertext's place.
  std::memmove(bytes.data(), bytes.data() + kIvSize, bytes.size() - kIvSize);
  // Example: 40 stored bytes leave 32 bytes of ciphertext, deciphered where they lie.
  bytes.resize(bytes.size() - kIvSize);
  try {
    // The same buffer serves as input and output, which Transform allows.
    Transform(false, key.data(), iv.data(), Bytes(bytes), Bytes(bytes), bytes.size());
  } catch (...) {
    // Neither ciphertext nor a half-made plaintext is left for the caller to use.
    bytes.clear();
    throw;
  }
}

void THTMLEncryption::EncryptStream(std::istream* InputStream, std::ostream* OutputStream,
                                    std::wstring_view Password) {
  // The checks run before either stream is touched, so a bad password leaves the input's position
  // as it was.
  CheckStreams(InputStream, OutputStream, Password);
  // The whole rest of the input is held in memory, and the result is written in one call.
  Write(*OutputStream, EncryptBytes(ReadRest(*InputStream), Password));
}

void THTMLEncryption::DecryptStream(std::istream* InputStream, std::ostream* OutputStream,
                                    std::wstring_view Password) {
  CheckStreams(InputStream, OutputStream, Password);
  Write(*OutputStream, DecryptBytes(ReadRest(*InputStream), Password));
}

namespace {

// The whole file is transformed in memory and then takes the destination's
// place: the destination may be the source itself, and a failure on the way
// leaves it as it was.
void TransformFile(bool encrypt, const std::filesystem::path& source,
                   const std::filesystem::path& dest, std::wstring_view password) {
  std::error_code error;
  // The error_code overload does not throw; a missing path or a folder gets the missing-file
  // message before the password is checked.
  if (!std::filesystem::is_regular_file(source, error))
    throw Failure((encrypt ? L"Source file does not exist: " : L"Encrypted file does not exist: ") +
                  source.wstring());
  CheckPassword(password);
  std::optional<std::string> input = ReadFileBytes(source);
  if (!input) throw Failure(L"Cannot open file: " + source.wstring());
  // The result is computed before ReplaceFileContents is called, so a short enciphered input
  // throws without reaching the destination.
  ReplaceFileContents(dest, encrypt ? THTMLEncryption::EncryptBytes(*input, password)
                                    : THTMLEncryption::DecryptBytes(*input, password));
}

}  // namespace

void THTMLEncryption::EncryptFile(const std::filesystem::path& SourceFile,
                                  const std::filesystem::path& DestFile, std::wstring_view Password) {
  TransformFile(true, SourceFile, DestFile, Password);
}

void THTMLEncryption::DecryptFile(const std::filesystem::path& SourceFile,
                                  const std::filesystem::path& DestFile, std::wstring_view Password) {
  TransformFile(false, SourceFile, DestFile, Password);
}

std::wstring THTMLEncryption::GetPassword(HMODULE module) {
  // A null module looks the resource up in the process's own executable; the resource is raw data
  // (RT_RCDATA).
  HRSRC resource = FindResourceW(module, kPasswordResourceName, RT_RCDATA);
  if (!resource) throw Failure(L"Encryption resource not found");
  DWORD size = SizeofResource(module, resource);
  HGLOBAL loaded = LoadResource(module, resource);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  // A resource that is found but is zero-length or cannot be loaded is reported as empty.
  if (size == 0 || !data) throw Failure(L"Encryption resource is empty");
  // Resource memory needs no release; the unscrambled password is trimmed before it is returned.
  return Trim(UnscramblePassword(std::string_view(static_cast<const char*>(data), size)));
}

}  // namespace qh
