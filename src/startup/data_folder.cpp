#include "startup/data_folder.h"

#include <windows.h>

#include "common/text.h"
#include "startup/app_instance.h"
#include "common/unique_handle.h"

namespace qh {
namespace {

struct PortableState {
  bool decided = false;
  bool portable = false;
  std::wstring folder;
};

PortableState& Portable() {
  static PortableState state;
  return state;
}

bool FolderExists(const std::wstring& folder) {
  DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring JoinPath(const std::wstring& first, const std::wstring& second) {
  if (first.empty()) return second;
  if (first.back() == L'\\' || first.back() == L'/') return first + second;
  return first + L'\\' + second;
}

}  // namespace

std::wstring GetExeFolder() {
  std::wstring path = RunningExecutablePath();
  return path.substr(0, path.find_last_of(L"\\/:") + 1);
}

bool IsFolderWritable(const std::wstring& Folder) {
  if (!FolderExists(Folder)) return false;
  std::wstring probe = JoinPath(Folder, L"._kqx_wtest_" + std::to_wstring(GetCurrentProcessId()) +
                                            L"_" + std::to_wstring(GetTickCount64()) + L".tmp");
  UniqueHandle file(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY, nullptr));
  if (!file) return false;
  file.reset();
  DeleteFileW(probe.c_str());
  return true;
}

void InitPortableMode() {
  PortableState& state = Portable();
  if (state.decided) return;
  state.decided = true;
  state.portable = false;
  state.folder.clear();
  std::wstring candidate = GetExeFolder() + L"Data";
  if (FolderExists(candidate) && IsFolderWritable(candidate)) {
    state.portable = true;
    state.folder = candidate;
  }
}

bool IsPortableMode() {
  InitPortableMode();
  return Portable().portable;
}

std::wstring GetAppDataPath(const std::wstring& SubFolder) {
  if (IsPortableMode()) return Portable().folder;
  return JoinPath(GetEnvironmentText(L"LOCALAPPDATA"), L"Hollisford\\Brindlecart\\" + SubFolder);
}

}  // namespace qh
