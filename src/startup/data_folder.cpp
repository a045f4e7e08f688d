#include "startup/data_folder.h"

#include <windows.h>

#include "common/text.h"
#include "common/text_file.h"
#include "common/unique_handle.h"
#include "startup/app_instance.h"

namespace qh {
namespace {

constexpr const wchar_t* kPerUserFolder = L"Hollisford\\Brindlecart\\";

struct PortableState {
  bool decided = false;
  bool portable = false;
  std::wstring folder;  // PortableDataFolder: without a trailing delimiter
  // Empty in production: the real executable folder and write probe.
  std::wstring exeFolderOverride;
  ScopedPortableModeSource::WriteProbe probeOverride;
};

PortableState& Portable() {
  static PortableState state;
  return state;
}

bool FolderExists(const std::wstring& folder) {
  DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A relative second part is appended with one delimiter; an empty first part
// leaves it relative, counting from the current folder.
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
  // Process id and tick count keep two instances starting together from probing
  // with the same file.
  std::wstring probe = JoinPath(Folder, L"._kqx_wtest_" + std::to_wstring(GetCurrentProcessId()) +
                                            L"_" + std::to_wstring(GetTickCount()) + L".tmp");
  UniqueHandle file(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY, nullptr));
  if (!file) return false;
  file.reset();
  // A probe that cannot be deleted still proved the folder writable.
  DeleteFileW(probe.c_str());
  return true;
}

void InitPortableMode() {
  PortableState& state = Portable();
  if (state.decided) return;
  state.decided = true;
  state.portable = false;
  state.folder.clear();
  std::wstring exeFolder = state.exeFolderOverride.empty() ? GetExeFolder() : state.exeFolderOverride;
  std::wstring candidate = exeFolder + L"Data";
  const auto& isWritable =
      state.probeOverride ? state.probeOverride : ScopedPortableModeSource::WriteProbe(IsFolderWritable);
  if (FolderExists(candidate) && isWritable(candidate)) {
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
  return JoinPath(GetEnvironmentText(L"LOCALAPPDATA"), kPerUserFolder + SubFolder);
}

// A style's name or a mode is a few dozen bytes; a longer file is no choice
// the page made, and is never read whole at the start.
constexpr uint64_t kLongestStoredChoice = 512;

std::optional<std::wstring> ReadStoredChoice(const std::wstring& SubFolder, std::wstring_view name) {
  return ReadShortTextFile(GetAppDataPath(SubFolder) + L"\\storage\\" + std::wstring(name), kLongestStoredChoice);
}

ScopedPortableModeSource::ScopedPortableModeSource(std::wstring ExeFolder, WriteProbe IsWritable) {
  PortableState& state = Portable();
  state = PortableState{};
  state.exeFolderOverride = std::move(ExeFolder);
  state.probeOverride = std::move(IsWritable);
}

ScopedPortableModeSource::~ScopedPortableModeSource() { Portable() = PortableState{}; }

}  // namespace qh
