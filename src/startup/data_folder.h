#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qh {

// The running executable's folder, with a trailing delimiter.
std::wstring GetExeFolder();

// True when a probe file can be created in Folder (it is deleted again).
bool IsFolderWritable(const std::wstring& Folder);

// Portable mode: a writable "Data" folder beside the executable. Decided once per
// process, at the first call of either routine.
void InitPortableMode();
bool IsPortableMode();

// The application's data folder for SubFolder (the project GUID); not created here.
// In portable mode every SubFolder shares the one "Data" folder.
std::wstring GetAppDataPath(const std::wstring& SubFolder);

// A file the page stored for the next start in SubFolder's storage folder
// ("instance-mode.txt", "vcltheme.txt"), as text: nothing when it is missing,
// unreadable or longer than a few hundred bytes, so that what the page writes
// can neither slow the start nor end it.
std::optional<std::wstring> ReadStoredChoice(const std::wstring& SubFolder, std::wstring_view name);

// Tests only: while it lives, the portable-mode decision is forgotten and taken
// again at the next call, looking for "Data" in ExeFolder (with a trailing
// delimiter) and asking IsWritable instead of probing the disk. When it goes, the
// decision is forgotten again and the real folder and probe come back.
class ScopedPortableModeSource {
public:
  using WriteProbe = std::function<bool(const std::wstring& folder)>;
  ScopedPortableModeSource(std::wstring ExeFolder, WriteProbe IsWritable);
  ~ScopedPortableModeSource();
  ScopedPortableModeSource(const ScopedPortableModeSource&) = delete;
  ScopedPortableModeSource& operator=(const ScopedPortableModeSource&) = delete;
};

}  // namespace qh
