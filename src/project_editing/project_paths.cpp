/*
 * Derives the folders and files of a project record from its home page and its project file path.
 * The project root is the home page's folder, resolved against the project file's folder when the
 * home page is relative. The source archive and the output executable are named after the project
 * file, and after the app title when there is none.
 */
#include "common/failure.h"
#include "common/log.h"
#include "common/path_text.h"
#include "project_editing/path_utils.h"
#include "startup/project_record.h"

namespace qh {
namespace {

bool IsRooted(std::wstring_view path) {
  // Rooted means starting with a backslash or having a colon as the second character; e.g. C:page
  // and \\server\share both count.
  return (!path.empty() && path[0] == L'\\') || (path.size() > 1 && path[1] == L':');
}

void RefuseIllegalCharacters(std::wstring_view path) {
  if (path.find_first_of(L"<>\"|?*") != std::wstring_view::npos || path.find(L'\0') != std::wstring_view::npos)
    throw Failure(L"Illegal characters in path.");
}

}  // namespace

std::wstring TProjectItem::GetProjectRoot() const {
  if (FHomePage.empty()) return {};
  RefuseIllegalCharacters(FHomePage);
  if (IsRooted(FHomePage)) {
    std::wstring result(FolderPartOf(FHomePage));
    DebugLog(L"GetProjectRoot: Absolute homePage \"" + FHomePage + L"\" -> \"" + result + L"\"");
    return result;
  }
  // e.g. homePage site\index.html with project C:\p\a.web combines to C:\p\site\index.html, and
  // the root is the folder part of that.
  if (!FProjectFilePath.empty()) {
    std::wstring projectDir(FolderPartOf(FProjectFilePath));
    std::wstring combined = CombinePath(projectDir, FHomePage);
    std::wstring result(FolderPartOf(combined));
    DebugLog(L"GetProjectRoot: Relative homePage \"" + FHomePage + L"\" + ProjectDir \"" + projectDir +
             L"\" -> Combined \"" + combined + L"\" -> Result \"" + result + L"\"");
    return result;
  }
  std::wstring result(FolderPartOf(FHomePage));
  DebugLog(L"GetProjectRoot: No ProjectFilePath, using homePage dir \"" + result + L"\"");
  return result;
}

// The source archive lies beside the home page.
std::wstring TProjectItem::GetSourceZipFile() const {
  if (!FProjectFilePath.empty())
    return TPathUtils::DeriveZipPath(FolderPartOf(FHomePage), FileNameWithoutExtension(FProjectFilePath));
  if (!FHomePage.empty()) return TPathUtils::DeriveZipPath(FolderPartOf(FHomePage), FAppTitle);
  return {};
}

// The output executable lies beside the project file.
std::wstring TProjectItem::GetOutputExeFile() const {
  if (!FProjectFilePath.empty())
    return TPathUtils::DeriveExePath(FolderPartOf(FProjectFilePath), FileNameWithoutExtension(FProjectFilePath));
  if (FHomePage.empty()) return {};
  // Without a project file, a relative home page is expanded against the process's current folder,
  // not any project folder.
  std::wstring home = IsRooted(FHomePage) ? FHomePage : ExpandFullPath(FHomePage);
  return TPathUtils::DeriveExePath(FolderPartOf(home), FAppTitle);
}

}  // namespace qh
