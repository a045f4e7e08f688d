#include "bridge/file_operations.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "common/failure.h"
#include "common/mapped_file.h"
#include "common/replacing_file.h"
#include "common/system_error.h"
#include "common/text.h"
#include "common/unique_handle.h"

namespace qh::bridge {
namespace {

// Small enough that a stop is seen within a few milliseconds, large enough that
// the checks cost nothing beside the disk.
constexpr size_t kPiece = size_t{4} << 20;

}  // namespace

void CreateParentFolders(const std::wstring& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  if (error && !std::filesystem::is_directory(parent))
    throw Failure(L"Cannot create the folder " + parent.wstring() + L": " + Utf8ToWide(error.message()));
}

void FailWithLastError(std::wstring_view what) {
  const DWORD error = GetLastError();
  throw Failure(std::wstring(what) + L": " + SystemErrorText(error));
}

void ThrowIfStopped(const StopCheck& stop) {
  if (stop && stop()) throw Failure(L"The work was stopped");
}

FileTooLarge::FileTooLarge(uint64_t longest)
    : Failure(L"The file is larger than the limit of " + ByteLimitText(longest)) {}

std::string ReadWholeFile(const std::wstring& path, const StopCheck& stop, uint64_t longest) {
  MappedFile file;
  if (!file.Open(path, FILE_SHARE_READ, longest)) {
    if (GetLastError() == ERROR_FILE_TOO_LARGE) throw FileTooLarge(longest);
    FailWithLastError(L"Cannot open " + path);
  }
  const std::string_view bytes = file.bytes();
  std::string whole;
  whole.reserve(bytes.size());
  for (size_t at = 0; at < bytes.size(); at += kPiece) {
    ThrowIfStopped(stop);
    whole.append(bytes.substr(at, kPiece));
  }
  return whole;
}

void WriteWholeFile(const std::wstring& path, std::string_view bytes, const StopCheck& stop) {
  CreateParentFolders(path);
  ReplacingFile file(path);
  size_t at = 0;
  do {  // once at least: empty content still makes the file
    ThrowIfStopped(stop);
    const std::string_view piece = bytes.substr(at, kPiece);
    file.Append(piece);
    at += piece.size();
  } while (at < bytes.size());
  ThrowIfStopped(stop);
  file.Commit();
}

void CopyFileInPieces(const std::wstring& source, const std::wstring& target, const StopCheck& stop) {
  const std::wstring what = L"Cannot copy " + source;
  // Others may go on writing the source, as the system's copy lets them.
  const UniqueHandle from(CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!from) FailWithLastError(what);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(from.get(), &info)) FailWithLastError(what);
  struct Unfinished {
    const std::wstring& path;
    UniqueHandle file;
    bool done = false;
    ~Unfinished() {
      file.reset();
      if (!done) DeleteFileW(path.c_str());
    }
  } to{target, UniqueHandle(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr))};
  if (!to.file) {
    to.done = true;  // nothing was made
    FailWithLastError(what);
  }
  std::vector<char> buffer(kPiece);
  for (;;) {
    ThrowIfStopped(stop);
    DWORD read = 0;
    if (!ReadFile(from.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) FailWithLastError(what);
    if (read == 0) break;
    DWORD written = 0;
    if (!WriteFile(to.file.get(), buffer.data(), read, &written, nullptr) || written != read) FailWithLastError(what);
  }
  // Through to the disk before the copy may take another file's place.
  if (!FlushFileBuffers(to.file.get()) || !SetFileTime(to.file.get(), nullptr, nullptr, &info.ftLastWriteTime))
    FailWithLastError(what);
  to.file.reset();
  constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if (const DWORD kept = info.dwFileAttributes & kKept; kept && !SetFileAttributesW(target.c_str(), kept))
    FailWithLastError(what);
  to.done = true;
}

}  // namespace qh::bridge
