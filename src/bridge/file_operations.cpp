#include "bridge/file_operations.h"

#include <windows.h>

#include <filesystem>

#include "common/failure.h"
#include "common/mapped_file.h"
#include "common/replacing_file.h"
#include "common/system_error.h"
#include "common/text.h"
#include "common/unique_handle.h"

namespace qh::bridge {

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
  for (size_t at = 0; at < bytes.size(); at += kFilePiece) {
    ThrowIfStopped(stop);
    whole.append(bytes.substr(at, kFilePiece));
  }
  return whole;
}

void WriteWholeFile(const std::wstring& path, std::string_view bytes, const StopCheck& stop) {
  CreateParentFolders(path);
  ReplacingFile file(path);
  size_t at = 0;
  do {  // once at least: empty content still makes the file
    ThrowIfStopped(stop);
    const std::string_view piece = bytes.substr(at, kFilePiece);
    file.Append(piece);
    at += piece.size();
  } while (at < bytes.size());
  ThrowIfStopped(stop);
  file.Commit();
}

}  // namespace qh::bridge
