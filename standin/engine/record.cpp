/*
 * Writes the record file's lines and provides the SHA-256 hex helper. A RecordLine keeps each
 * member as a ready JSON text such as "name":value, starting with "event"; Write joins them with
 * commas inside braces, so a line reads like {"event":"x","n":3}. Each Write reads the variable
 * again and opens, appends and closes the file under one process-wide lock.
 */
#include "standin/engine/record.h"

#include <windows.h>
#include <gcrypt.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <mutex>

#include "common/text.h"

namespace qh::standin {
namespace {

// rapidjson writes the quotes and escapes, so names and values with quotes, backslashes or control
// characters still give valid JSON.
std::string JsonString(std::string_view utf8) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
  return std::string(buffer.GetString(), buffer.GetSize());
}

std::mutex& FileLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
  // libgcrypt must have its version checked before first use; the static makes this happen only
  // once per process.
  static const bool ready = gcry_check_version(nullptr) != nullptr;
  (void)ready;
  unsigned char digest[32];
  gcry_md_hash_buffer(GCRY_MD_SHA256, digest, bytes.data(), bytes.size());
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  // Each byte becomes two lowercase hex digits, high nibble first, so the result is always 64
  // characters.
  for (unsigned char byte : digest) {
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

RecordLine::RecordLine(std::string_view event) { members_.push_back("\"event\":" + JsonString(event)); }

RecordLine& RecordLine::Add(std::string_view name, std::wstring_view text) {
  members_.push_back(JsonString(name) + ":" + JsonString(WideToUtf8(text)));
  return *this;
}

RecordLine& RecordLine::Add(std::string_view name, int64_t number) {
  members_.push_back(JsonString(name) + ":" + std::to_string(number));
  return *this;
}

RecordLine& RecordLine::Add(std::string_view name, bool value) {
  members_.push_back(JsonString(name) + ":" + (value ? "true" : "false"));
  return *this;
}

void RecordLine::Write() {
  std::wstring path = GetEnvironmentText(L"QUILLHAVEN_STANDIN_RECORD");
  // With no file named, the members are built but never joined or written.
  if (path.empty()) return;
  std::string line = "{";
  for (size_t i = 0; i < members_.size(); ++i) line += (i ? "," : "") + members_[i];
  line += "}\n";
  // The lock keeps threads of this process from interleaving their lines.
  std::lock_guard guard(FileLock());
  // Opened per line, appending, so a crash loses nothing and readers may tail it.
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace qh::standin
