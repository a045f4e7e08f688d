/*
 * Builds full paths to the running executable and to programs in the system and Windows folders,
 * asking the system for each folder rather than relying on a search.
 */
#include "common/module_path.h"

#include <windows.h>

#include "common/failure.h"
#include "common/system_error.h"

namespace qh {

std::wstring RunningExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A truncated name returns the full buffer length, so a result equal to the size means trying
    // again at double the size: 260, then 520, and so on.
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

namespace {

std::wstring InFolder(UINT(WINAPI* folderOf)(LPWSTR, UINT), std::wstring_view name) {
  wchar_t folder[MAX_PATH];
  const UINT length = folderOf(folder, MAX_PATH);
  // A result of MAX_PATH or more is the size the folder name would need, so it does not fit.
  if (length == 0 || length >= MAX_PATH) throw Failure(L"No system folder: " + SystemErrorText(GetLastError()));
  std::wstring path(folder, length);
  // A root folder such as "C:\" already ends with its separator.
  if (path.back() != L'\\') path += L'\\';
  return path + std::wstring(name);
}

}  // namespace

std::wstring SystemProgramPath(std::wstring_view name) { return InFolder(GetSystemDirectoryW, name); }
std::wstring WindowsProgramPath(std::wstring_view name) { return InFolder(GetWindowsDirectoryW, name); }

}  // namespace qh
