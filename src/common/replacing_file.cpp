#include "common/replacing_file.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "common/failure.h"
#include "common/unique_handle.h"

namespace qh {
namespace {

std::wstring SystemError() { return L" (system error " + std::to_wstring(GetLastError()) + L")"; }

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
  if (!file) throw Failure(L"Cannot create file: " + temporary_.wstring() + SystemError());
  // In pieces: one call writes at most 4 GiB.
  constexpr size_t kPiece = size_t{1} << 30;
  for (size_t at = 0; at < bytes.size();) {
    DWORD piece = static_cast<DWORD>(std::min(bytes.size() - at, kPiece));
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data() + at, piece, &written, nullptr) || written != piece)
      throw Failure(L"Cannot write file: " + temporary_.wstring() + SystemError());
    at += piece;
  }
  if (!FlushFileBuffers(file.get())) throw Failure(L"Cannot write file: " + temporary_.wstring() + SystemError());
}

void ReplacingFile::Commit() {
  if (!MoveFileExW(temporary_.c_str(), destination_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw Failure(L"Cannot write the file: " + destination_.wstring() + SystemError());
  committed_ = true;
}

void ReplaceFileContents(const std::filesystem::path& destination, std::string_view bytes) {
  ReplacingFile file(destination);
  file.Write(bytes);
  file.Commit();
}

}  // namespace qh
