/*
 * Lists, visits and deletes folder trees with FindFirstFileExW. ForEachEntry reads one folder and
 * skips the dot entries; Collect, VisitFolders and DeleteFolderTree build on it and recurse into
 * subfolders, never through a reparse point, so a link is handled as an entry and not followed.
 * Stop checks go through ThrowIfStopped, and listing and deletion failures throw with the action
 * and the path.
 */
#include "bridge/folder_tree.h"

#include <windows.h>

#include <functional>

#include "bridge/file_operations.h"
#include "common/file_deletion.h"
#include "common/wildcard.h"

namespace qh::bridge {
namespace {

// Shadows the one-argument form within this file, adding the path after a blank, as in "Cannot
// list the folder C:\a".
[[noreturn]] void FailWithLastError(std::wstring_view what, const std::wstring& path) {
  bridge::FailWithLastError(std::wstring(what) + L" " + path);
}

std::wstring Child(const std::wstring& folder, const wchar_t* name) {
  std::wstring path = folder;
  // A backslash is added only when missing: "C:\" with "x" gives "C:\x", "C:\a" gives "C:\a\x"; an
  // empty folder gives the bare name.
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return path + name;
}

bool IsDotEntry(const wchar_t* name) { return !wcscmp(name, L".") || !wcscmp(name, L".."); }

// Calls `visit` for every entry of `folder` but "." and "..". A folder that cannot
// be read fails; an empty one is no failure.
void ForEachEntry(const std::wstring& folder, const std::function<void(const WIN32_FIND_DATAW&)>& visit,
                  const StopCheck& stop = {}) {
  WIN32_FIND_DATAW entry{};
  HANDLE find = FindFirstFileExW(Child(folder, L"*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                 nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    // Nothing matched the "*" pattern, which counts as an empty folder.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return;
    FailWithLastError(L"Cannot list the folder", folder);
  }
  struct Closer {
    HANDLE find;
    ~Closer() { FindClose(find); }
  } closer{find};
  do {
    ThrowIfStopped(stop);
    if (!IsDotEntry(entry.cFileName)) visit(entry);
  } while (FindNextFileW(find, &entry));
  // FindNextFileW's false ends the loop; only ERROR_NO_MORE_FILES is the normal end, and any other
  // code is a read error.
  if (GetLastError() != ERROR_NO_MORE_FILES) FailWithLastError(L"Cannot list the folder", folder);
}

bool IsFolder(const WIN32_FIND_DATAW& entry) { return entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY; }
bool IsLink(const WIN32_FIND_DATAW& entry) { return entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT; }

void Collect(const std::wstring& folder, std::wstring_view mask, bool allFolders, std::vector<std::wstring>& paths,
             const StopCheck& stop) {
  // Subfolders are gathered and entered only after this folder's find handle is closed, so at most
  // one find handle is open at a time, however deep the tree.
  std::vector<std::wstring> below;
  ForEachEntry(folder, [&](const WIN32_FIND_DATAW& entry) {
    if (!IsFolder(entry)) {
      // Only files are matched against the mask; folders never enter the list, and a link that is
      // no folder is listed like a file.
      if (MatchesFileMask(entry.cFileName, mask)) paths.push_back(Child(folder, entry.cFileName));
    } else if (allFolders && !IsLink(entry)) {
      below.push_back(Child(folder, entry.cFileName));
    }
  }, stop);
  for (const std::wstring& sub : below) Collect(sub, mask, allFolders, paths, stop);
}

bool IsLinkPath(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool VisitFolders(const std::wstring& folder, const std::function<bool(const std::wstring&)>& visit,
                  const StopCheck& stop) {
  // The folder is visited before its children, and a false from visit ends the whole walk at once,
  // at any depth.
  if (!visit(folder)) return false;
  std::vector<std::wstring> below;
  ForEachEntry(folder, [&](const WIN32_FIND_DATAW& entry) {
    if (IsFolder(entry) && !IsLink(entry)) below.push_back(Child(folder, entry.cFileName));
  }, stop);
  for (const std::wstring& sub : below)
    if (!VisitFolders(sub, visit, stop)) return false;
  return true;
}

void Remove(const std::wstring& path, bool folder) {
  if (!DeleteEvenIfReadOnly(path))
    FailWithLastError(folder ? L"Cannot delete the folder" : L"Cannot delete the file", path);
}

}  // namespace

bool MatchesFileMask(std::wstring_view name, std::wstring_view mask) {
  if (mask == L"*.*" || mask == L"*") return true;
  return MatchesWildcard(name, mask);
}

std::vector<std::wstring> ListFolderFiles(const std::wstring& folder, std::wstring_view mask, bool allFolders,
                                          const StopCheck& stop) {
  std::vector<std::wstring> paths;
  Collect(folder, mask, allFolders, paths, stop);
  return paths;
}

FolderContents ContentsOf(const std::wstring& folder) {
  FolderContents contents;
  // Each entry sets one flag; an empty folder leaves both false.
  ForEachEntry(folder, [&](const WIN32_FIND_DATAW& entry) { (IsFolder(entry) ? contents.folders : contents.files) = true; });
  return contents;
}

bool ForEachFolderToDelete(const std::wstring& folder, const std::function<bool(const std::wstring&)>& visit,
                           const StopCheck& stop) {
  // A link given as the root returns true without calling visit, matching DeleteFolderTree, which
  // removes only the link.
  return IsLinkPath(folder) || VisitFolders(folder, visit, stop);
}

void DeleteFolderTree(const std::wstring& folder, const StopCheck& stop) {
  // A link given as the folder goes itself; what it leads to stays.
  if (IsLinkPath(folder)) return Remove(folder, true);
  // Read first, delete after: the listing does not change under its own feet.
  std::vector<WIN32_FIND_DATAW> entries;
  ForEachEntry(folder, [&](const WIN32_FIND_DATAW& entry) { entries.push_back(entry); }, stop);
  for (const WIN32_FIND_DATAW& entry : entries) {
    ThrowIfStopped(stop);
    const std::wstring path = Child(folder, entry.cFileName);
    // A link to a folder goes to Remove with folder true, so the link itself goes and its target
    // stays; files, file links included, are removed as files.
    if (IsFolder(entry) && !IsLink(entry))
      DeleteFolderTree(path, stop);
    else
      Remove(path, IsFolder(entry));
  }
  // Last, once every entry has gone.
  Remove(folder, true);
}

}  // namespace qh::bridge
