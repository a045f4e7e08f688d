/*
 * Turns bytes into Base64 text broken into lines of 76 characters joined by CR LF, and back.
 * Encoding takes three bytes at a time as one 24-bit group and emits four 6-bit digits, with
 * padding for a short tail. Decoding collects four digits into a group, ignores CR and LF, and
 * refuses any malformed input.
 */
#include "common/base64.h"

#include <cstdint>

namespace qh {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLineLength = 76;

int ValueOf(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return c - L'A';
  if (c >= L'a' && c <= L'z') return c - L'a' + 26;
  if (c >= L'0' && c <= L'9') return c - L'0' + 52;
  if (c == L'+') return 62;
  if (c == L'/') return 63;
  return -1;
}

}  // namespace

size_t Base64EncodedLength(size_t byteCount) {
  size_t characters = (byteCount + 2) / 3 * 4;
  // Each CR LF comes before every full line but the last. For example, 58 bytes give 80 characters
  // and one break, so 82 in total.
  return characters == 0 ? 0 : characters + 2 * ((characters - 1) / kLineLength);
}

std::wstring Base64Encode(std::string_view bytes) {
  std::wstring text;
  text.reserve(Base64EncodedLength(bytes.size()));
  size_t onLine = 0;
  auto put = [&](wchar_t c) {
    if (onLine == kLineLength) {
      text += L"\r\n";
      onLine = 0;
    }
    text += c;
    ++onLine;
  };
  auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    for (int shift = 18; shift >= 0; shift -= 6) put(kAlphabet[(group >> shift) & 63]);
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    // A one- or two-byte tail gives two or three digits, and '=' pads the group out to four.
    uint32_t group = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
    put(kAlphabet[(group >> 18) & 63]);
    put(kAlphabet[(group >> 12) & 63]);
    put(rest == 2 ? kAlphabet[(group >> 6) & 63] : L'=');
    put(L'=');
  }
  return text;
}

std::optional<std::string> Base64Decode(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  uint32_t group = 0;
  int filled = 0;
  int padding = 0;
  for (wchar_t c : text) {
    if (c == L'\r' || c == L'\n') continue;
    if (c == L'=') {
      // Padding may follow only two or three digits, and may not overrun the group of four; any
      // digit after it is refused.
      if (filled < 2 || ++padding + filled > 4) return std::nullopt;
      continue;
    }
    int value = ValueOf(c);
    if (value < 0 || padding > 0) return std::nullopt;
    group = group << 6 | static_cast<uint32_t>(value);
    if (++filled == 4) {
      bytes += static_cast<char>(group >> 16);
      bytes += static_cast<char>(group >> 8);
      bytes += static_cast<char>(group);
      group = 0;
      filled = 0;
    }
  }
  if (padding > 0) {
    if (filled + padding != 4) return std::nullopt;
    // Shifting fills the padded positions, so the group lines up as a full one. Two digits plus
    // two '=' yield one byte, and three digits yield two.
    group <<= 6 * padding;
    bytes += static_cast<char>(group >> 16);
    if (filled == 3) bytes += static_cast<char>(group >> 8);
  } else if (filled != 0) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace qh
