#include "content/password_resource.h"

#include <cstdint>

namespace qh {
namespace {

// A position-dependent xor keystream: length-preserving and its own inverse. It
// only keeps the password from standing in the file as plain text; the real
// protection of the content is the cipher.
uint8_t KeystreamByte(size_t index) {
  uint32_t state = 0x9E3779B9u ^ static_cast<uint32_t>(index * 0x85EBCA6Bu);
  state ^= state >> 13;
  state *= 0xC2B2AE35u;
  state ^= state >> 16;
  return static_cast<uint8_t>(state);
}

std::string Xor(std::string bytes) {
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(static_cast<uint8_t>(bytes[i]) ^ KeystreamByte(i));
  return bytes;
}

}  // namespace

std::string ScramblePassword(std::wstring_view password) {
  std::string bytes;
  bytes.reserve(password.size() * 2);
  for (wchar_t c : password) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
  }
  return Xor(std::move(bytes));
}

std::wstring UnscramblePassword(std::string_view stored) {
  std::string bytes = Xor(std::string(stored));
  std::wstring text;
  text.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<wchar_t>(static_cast<uint8_t>(bytes[i]) |
                                        (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  return text;
}

}  // namespace qh
