/*
 * Finds where a PE image's last section ends. When the file goes on past that point, it hands the
 * mapped file and that offset to an AppendedData. ReadPeImage reads the headers, and each step
 * writes a debug line with a fixed prefix; each failure returns false.
 */
#include "content/appended_archive.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "common/log.h"
#include "common/pe_image.h"

namespace qh {
namespace {

constexpr std::wstring_view kPrefix = L"ExtractAppendedZipToStream: ";

void Log(std::wstring_view text) { DebugLog(std::wstring(kPrefix) + std::wstring(text)); }

std::wstring HexBytes(std::string_view bytes) {
  std::wstring text;
  for (unsigned char byte : bytes) {
    wchar_t buffer[4];
    // Four units hold a space, two digits and the terminator; the first byte gets no space.
    swprintf(buffer, 4, text.empty() ? L"%02X" : L" %02X", byte);
    text += buffer;
  }
  return text;
}

// The end of the image, with the header lines the loader has always written; nothing
// when the headers are not those of a PE file or reach outside the file.
std::optional<uint64_t> FindImageEnd(std::string_view file) {
  PeImage image = ReadPeImage(file);
  if (image.optionalHeaderSize)
    Log(L"FileHeader.SizeOfOptionalHeader: " + std::to_wstring(*image.optionalHeaderSize));
  if (image.sectionCount) Log(L"Number of sections: " + std::to_wstring(*image.sectionCount));
  if (image.problem) {
    Log(image.problem);
    return std::nullopt;
  }
  return image.end;
}

}  // namespace

bool ExtractAppendedZipToStream(const std::wstring& FileName, AppendedData& Stream) {
  // Reset first, so a false return leaves nothing from an earlier call in Stream.
  Stream = AppendedData();
  Log(L"Checking file: " + FileName);
  std::error_code error;
  if (!std::filesystem::is_regular_file(FileName, error)) {
    Log(L"File does not exist");
    return false;
  }
  MappedFile file;
  if (!file.Open(FileName)) {
    Log(L"Cannot open file, error " + std::to_wstring(GetLastError()));
    return false;
  }
  std::string_view bytes = file.bytes();
  Log(L"File size: " + std::to_wstring(bytes.size()));
  std::optional<uint64_t> imageEnd = FindImageEnd(bytes);
  if (!imageEnd) return false;
  Log(L"Last section ends at: " + std::to_wstring(*imageEnd));
  Log(L"Overlay size: " +
      std::to_wstring(static_cast<int64_t>(bytes.size()) - static_cast<int64_t>(*imageEnd)));
  if (*imageEnd >= bytes.size()) {
    Log(L"No overlay data found");
    return false;
  }
  // An overlay shorter than four bytes shows what it has.
  Log(L"First 4 bytes of overlay: " + HexBytes(bytes.substr(static_cast<size_t>(*imageEnd), 4)));
  // The mapping moves into Stream, so the view that bytes() gives stays valid as long as Stream
  // lives.
  Stream.file_ = std::move(file);
  Stream.offset_ = static_cast<size_t>(*imageEnd);
  Log(L"Successfully extracted overlay to memory stream");
  return true;
}

}  // namespace qh
