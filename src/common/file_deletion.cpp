/*
 * Deletes a file or folder, by path or by open handle, even when it carries the read-only mark.
 * Both share one routine: it clears the mark, tries the removal and, if the removal is refused,
 * puts the attributes back while keeping the removal's error.
 */
#include "common/file_deletion.h"

#include <functional>

namespace qh {
namespace {

bool IsReadOnly(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

bool DeleteClearingMark(DWORD attributes, const std::function<bool(DWORD)>& setAttributes,
                        const std::function<bool()>& remove) {
  // Attributes that could not be read count as not read-only, so the removal is tried as things
  // stand.
  const bool readOnly = IsReadOnly(attributes);
  if (readOnly) setAttributes(attributes & ~FILE_ATTRIBUTE_READONLY);
  if (remove()) return true;
  // Saved before the restore, since setting attributes may overwrite the last error.
  const DWORD error = GetLastError();
  if (readOnly) setAttributes(attributes);
  SetLastError(error);
  return false;
}

}  // namespace

bool DeleteEvenIfReadOnly(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  return DeleteClearingMark(
      attributes, [&](DWORD changed) { return SetFileAttributesW(path.c_str(), changed) != FALSE; },
      [&] { return (folder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str())) != FALSE; });
}

bool DeleteOpenFileEvenIfReadOnly(HANDLE file) {
  FILE_BASIC_INFO basic{};
  const DWORD attributes = GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof(basic))
                               ? basic.FileAttributes
                               : INVALID_FILE_ATTRIBUTES;
  return DeleteClearingMark(
      attributes,
      [&](DWORD changed) {
        // Times of zero stay as they are; attributes of zero would too.
        FILE_BASIC_INFO only{};
        // Clearing the only attribute leaves zero, which would mean no change, so
        // FILE_ATTRIBUTE_NORMAL is sent instead.
        only.FileAttributes = changed ? changed : FILE_ATTRIBUTE_NORMAL;
        return SetFileInformationByHandle(file, FileBasicInfo, &only, sizeof(only)) != FALSE;
      },
      [&] {
        // Marks the file for deletion at its last close rather than removing it now.
        FILE_DISPOSITION_INFO disposition{TRUE};
        return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
      });
}

}  // namespace qh
