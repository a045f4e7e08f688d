/*
 * Writes a file whole: the parent folders are made first, then the content goes through a
 * ReplacingFile in kFilePiece pieces and is committed only after the last stop check.
 */
#include "bridge/file_operations.h"

#include <filesystem>

#include "common/failure.h"
#include "common/replacing_file.h"
#include "common/text.h"

namespace qh::bridge {

void CreateParentFolders(const std::wstring& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  // An error is ignored when the folder is there after all.
  if (error && !std::filesystem::is_directory(parent))
    throw Failure(L"Cannot create the folder " + parent.wstring() + L": " + Utf8ToWide(error.message()));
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
  // A stop after the last piece still leaves the old file untouched, as nothing is committed yet.
  ThrowIfStopped(stop);
  file.Commit();
}

}  // namespace qh::bridge
