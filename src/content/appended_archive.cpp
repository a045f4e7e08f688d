#include "content/appended_archive.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "common/log.h"

namespace qh {
namespace {

constexpr std::wstring_view kPrefix = L"ExtractAppendedZipToStream: ";

void Log(std::wstring_view text) { DebugLog(std::wstring(kPrefix) + std::wstring(text)); }

// Little-endian fields at file offsets; nothing when the field would reach past
// the end of the file (offsets are 64-bit, so no sum can wrap).
class Fields {
public:
  explicit Fields(std::string_view file) : file_(file) {}
  template <typename T>
  std::optional<T> At(uint64_t offset) const {
    if (offset > file_.size() || file_.size() - offset < sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, file_.data() + offset, sizeof(T));
    return value;
  }

private:
  std::string_view file_;
};

constexpr uint16_t kDosSignature = 0x5A4D;
constexpr uint32_t kPeSignature = 0x00004550;
constexpr uint64_t kFileHeaderSize = 20;
constexpr uint64_t kSectionHeaderSize = 40;

std::wstring HexBytes(std::string_view bytes) {
  std::wstring text;
  for (unsigned char byte : bytes) {
    wchar_t buffer[4];
    swprintf(buffer, 4, text.empty() ? L"%02X" : L" %02X", byte);
    text += buffer;
  }
  return text;
}

// The end of the image (the largest end of a section's raw data), or nothing
// when the headers are not those of a PE file or reach outside the file.
std::optional<uint64_t> FindImageEnd(std::string_view file) {
  Fields fields(file);
  if (fields.At<uint16_t>(0) != kDosSignature || file.size() < 64) {
    Log(L"Invalid DOS signature");
    return std::nullopt;
  }
  int32_t peOffset = *fields.At<int32_t>(60);
  if (peOffset < 0 || fields.At<uint32_t>(static_cast<uint64_t>(peOffset)) != kPeSignature) {
    Log(L"Invalid PE signature");
    return std::nullopt;
  }
  uint64_t fileHeader = static_cast<uint64_t>(peOffset) + 4;
  auto sectionCount = fields.At<uint16_t>(fileHeader + 2);
  auto optionalSize = fields.At<uint16_t>(fileHeader + 16);
  if (!sectionCount || !optionalSize) {
    Log(L"File header lies outside the file");
    return std::nullopt;
  }
  Log(L"FileHeader.SizeOfOptionalHeader: " + std::to_wstring(*optionalSize));
  Log(L"Number of sections: " + std::to_wstring(*sectionCount));
  uint64_t table = fileHeader + kFileHeaderSize + *optionalSize;
  uint64_t imageEnd = 0;
  for (uint64_t i = 0; i < *sectionCount; ++i) {
    uint64_t header = table + i * kSectionHeaderSize;
    auto rawSize = fields.At<uint32_t>(header + 16);
    auto rawPointer = fields.At<uint32_t>(header + 20);
    if (!rawSize || !rawPointer || !fields.At<uint8_t>(header + kSectionHeaderSize - 1)) {
      Log(L"Section table lies outside the file");
      return std::nullopt;
    }
    imageEnd = std::max(imageEnd, uint64_t{*rawPointer} + *rawSize);
  }
  return imageEnd;
}

}  // namespace

bool ExtractAppendedZipToStream(const std::wstring& FileName, AppendedData& Stream) {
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
  Stream.file_ = std::move(file);
  Stream.offset_ = static_cast<size_t>(*imageEnd);
  Log(L"Successfully extracted overlay to memory stream");
  return true;
}

}  // namespace qh
