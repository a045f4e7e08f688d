/*
 * Holds the current project record and resolves paths written relative to a project file.
 */
#include "startup/project_manager.h"

#include <windows.h>

#include "common/path_text.h"

namespace qh {

TProjectManager::TProjectManager()
    : FCurrent(std::make_unique<TProjectItem>(L"New Project", L"1.0.0.0", L"")) {}

void TProjectManager::ReplaceCurrent(std::unique_ptr<TProjectItem> record) {
  FCurrent.reset();
  FCurrent = std::move(record);
}

bool TProjectManager::IsAbsolutePath(std::wstring_view Path) {
  // At least three characters are needed, so "C:" alone is not absolute; "C:\x" and "\\server"
  // are.
  if (Path.size() <= 2) return false;
  return (Path[1] == L':' && Path[2] == L'\\') || (Path[0] == L'\\' && Path[1] == L'\\');
}

std::wstring TProjectManager::MakeAbsolutePath(std::wstring_view BasePath,
                                               std::wstring_view RelativePath) {
  // Any other path is joined to the folder part of BasePath and expanded to a full path.
  if (IsAbsolutePath(RelativePath)) return std::wstring(RelativePath);
  return ExpandFullPath(CombinePath(FolderPartOf(BasePath), RelativePath));
}

}  // namespace qh
