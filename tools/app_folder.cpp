#include "tools/app_folder.h"

#include <windows.h>

#include <cwchar>

#include "common/failure.h"

namespace qh {
namespace {

namespace fs = std::filesystem;

// The entry itself, not what it leads to: a listing does not follow a link. A
// reparse point that tells no kind counts as a link, as it may be one.
bool IsLink(const WIN32_FIND_DATAW& entry) {
  if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  return entry.dwReserved0 == 0 || IsReparseTagNameSurrogate(entry.dwReserved0);
}

bool IsDotEntry(const wchar_t* name) { return !std::wcscmp(name, L".") || !std::wcscmp(name, L".."); }

[[noreturn]] void CannotRead(const fs::path& folder) {
  throw Failure(L"Application folder cannot be read: " + folder.wstring());
}

// The names are made on the way down: a path written "\\?\C:\..." has no
// relative form the library could work out afterwards.
void Collect(const fs::path& folder, const std::wstring& prefix, const StopCheck& stop,
             std::vector<AppFolderFile>& files) {
  WIN32_FIND_DATAW entry{};
  const HANDLE find = FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return;  // a drive's empty root
    CannotRead(folder);
  }
  struct Closer {
    HANDLE find;
    ~Closer() { FindClose(find); }
  } closer{find};
  do {
    ThrowIfStopped(stop);
    if (IsDotEntry(entry.cFileName)) continue;
    const fs::path path = folder / entry.cFileName;
    if (IsLink(entry))
      throw Failure(L"The application folder holds a link, which the packer does not follow: " + path.wstring() +
                    L". Put the files it leads to in its place, or move it out of the folder.");
    const std::wstring name = prefix + entry.cFileName;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      Collect(path, name + L"/", stop, files);
    else
      files.push_back({path, name});
  } while (FindNextFileW(find, &entry));
  if (GetLastError() != ERROR_NO_MORE_FILES) CannotRead(folder);
}

}  // namespace

std::vector<AppFolderFile> AppFolderFiles(const fs::path& folder, const StopCheck& stop) {
  std::vector<AppFolderFile> files;
  Collect(folder, L"", stop, files);
  return files;
}

}  // namespace qh
