/*
 * Reads files whole and turns their bytes into UTF-16. A byte-order mark decides first, then
 * strict UTF-8, then the ANSI code page, so a file needs no declared encoding.
 */
#include "common/text_file.h"

#include <fstream>
#include <iterator>

#include "common/file_read.h"
#include "common/text.h"

namespace qh {
namespace {

// Pairs bytes into units in the given byte order; an odd last byte is dropped.
std::wstring Utf16FromBytes(std::string_view bytes, bool bigEndian) {
  std::wstring text;
  text.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
    auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
    text.push_back(static_cast<wchar_t>(lo | (hi << 8)));
  }
  return text;
}

}  // namespace

std::wstring DecodeTextBytes(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return Utf8ToWide(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return Utf16FromBytes(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return Utf16FromBytes(bytes.substr(2), true);
  // Empty bytes are valid UTF-8 and give an empty text.
  if (auto text = Utf8ToWideStrict(bytes)) return *text;
  return AnsiToWide(bytes);
}

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only a read error counts as failure; reaching the end of the file does not.
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<std::wstring> ReadTextFile(const std::filesystem::path& path) {
  auto bytes = ReadFileBytes(path);
  if (!bytes) return std::nullopt;
  return DecodeTextBytes(*bytes);
}

std::optional<std::wstring> ReadShortTextFile(const std::wstring& path, uint64_t longest) noexcept {
  try {
    // Anything thrown, by the read or by the decoding, becomes nothing.
    return DecodeTextBytes(ReadWholeFile(path, {}, longest));
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace qh
