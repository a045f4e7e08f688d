#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace qh {

// The content cipher of the settings resource, enciphered archive entries and
// enciphered content files. Stored form: 8 random bytes (IV8) then a ciphertext
// exactly as long as the plaintext. AES-256 with a key from SHA-256 of the
// password's UTF-8 bytes; whole 16-byte blocks in CBC from IV8 + 8 zero bytes, the
// tail in 8-bit cipher feedback continuing from the last block. Failures throw
// qh::Failure with a fixed message.
class THTMLEncryption {
public:
  THTMLEncryption() = delete;

  static std::array<uint8_t, 32> DeriveKey(std::wstring_view Password);

  // Whole buffers: the forms the runtime uses, one allocation for the result.
  static std::string EncryptBytes(std::string_view plain, std::wstring_view Password);
  static std::string DecryptBytes(std::string_view enciphered, std::wstring_view Password);
  // Into the caller's buffer, which must be exactly the plaintext's size (the
  // enciphered size less 8) and apart from the input: for a caller that reuses
  // one buffer.
  static void DecryptInto(std::string_view enciphered, std::wstring_view Password, std::span<char> plain);
  // Where the bytes lie, for a caller that no longer needs the ciphertext: no
  // second buffer for the plaintext.
  static void DecryptInPlace(std::string& bytes, std::wstring_view Password);

  // From the input's current position to its end, written at the output's position.
  static void EncryptStream(std::istream* InputStream, std::ostream* OutputStream,
                            std::wstring_view Password);
  static void DecryptStream(std::istream* InputStream, std::ostream* OutputStream,
                            std::wstring_view Password);

  static void EncryptFile(const std::filesystem::path& SourceFile,
                          const std::filesystem::path& DestFile, std::wstring_view Password);
  static void DecryptFile(const std::filesystem::path& SourceFile,
                          const std::filesystem::path& DestFile, std::wstring_view Password);

  // The settings password, kept scrambled in the "WEBVIEW2LOADER_VER" resource.
  static std::wstring GetPassword(HMODULE module = nullptr);
};

}  // namespace qh
