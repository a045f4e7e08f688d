#include "common/replacing_file.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "common/failure.h"
#include "common/unique_handle.h"

namespace qh {
namespace {

// The system's error is taken before anything else can replace it.
[[noreturn]] void Fail(const wchar_t* what, const std::filesystem::path& file) {
  DWORD error = GetLastError();
  throw Failure(what + file.wstring() + L" (system error " + std::to_wstring(error) + L")");
}

// Unique among the processes and the files of this one.
std::wstring TemporarySuffix() {
  static std::atomic<unsigned> counter{0};
  return L".qh-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) + L".tmp";
}

}  // namespace

ReplacingFile::ReplacingFile(const std::filesystem::path& destination)
    : destination_(std::filesystem::absolute(destination)) {
  temporary_ = destination_;
  temporary_ += TemporarySuffix();
}

ReplacingFile::~ReplacingFile() {
  if (!committed_) DeleteFileW(temporary_.c_str());
}

void ReplacingFile::Write(std::string_view bytes) const {
  UniqueHandle file(CreateFileW(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) Fail(L"Cannot create file: ", destination_);
  // In pieces: one call writes at most 4 GiB.
  constexpr size_t kPiece = size_t{1} << 30;
  for (size_t at = 0; at < bytes.size();) {
    DWORD piece = static_cast<DWORD>(std::min(bytes.size() - at, kPiece));
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data() + at, piece, &written, nullptr) || written != piece)
      Fail(L"Cannot write file: ", destination_);
    at += piece;
  }
  if (!FlushFileBuffers(file.get())) Fail(L"Cannot write file: ", destination_);
}

void ReplacingFile::Commit() {
  if (!MoveFileExW(temporary_.c_str(), destination_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    Fail(L"Cannot replace file: ", destination_);
  committed_ = true;
}

void ReplaceFileContents(const std::filesystem::path& destination, std::string_view bytes) {
  ReplacingFile file(destination);
  file.Write(bytes);
  file.Commit();
}

}  // namespace qh
