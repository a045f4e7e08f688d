/*
 * Writes a project record as a JSON root with fileVersion and a project object, and stores the
 * home page relative to the current project file. MakeRelativePath splits both folders at either
 * slash, drops their common prefix compared without case, and climbs out of the rest of the base
 * with ".." steps. It returns the target unchanged when the target is relative or the two lie on
 * different drives or network shares.
 */
#include <cwctype>
#include <vector>

#include "common/path_text.h"
#include "common/text.h"
#include "startup/project_json.h"
#include "startup/project_manager.h"

namespace qh {
namespace {

std::vector<std::wstring_view> SplitFolders(std::wstring_view folder) {
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.remove_suffix(1);
  std::vector<std::wstring_view> parts;
  while (true) {
    size_t cut = folder.find_first_of(L"\\/");
    parts.push_back(folder.substr(0, cut));
    if (cut == std::wstring_view::npos) return parts;
    folder.remove_prefix(cut + 1);
  }
}

bool IsNetworkPath(std::wstring_view path) { return path.starts_with(L"\\\\"); }

// Paths on different drives, or on different network shares ("\\server\share"),
// cannot be related by ".." steps.
bool SameRoot(std::wstring_view baseDir, std::wstring_view targetDir) {
  if (IsNetworkPath(baseDir) != IsNetworkPath(targetDir)) return false;
  if (IsNetworkPath(baseDir)) {
    std::vector<std::wstring_view> base = SplitFolders(baseDir), target = SplitFolders(targetDir);
    // For \\server\share\x, parts 0 and 1 are the empty text before each leading backslash, and
    // parts 2 and 3 are server and share, compared without case.
    for (size_t i = 2; i < 4; ++i) {
      std::wstring_view a = i < base.size() ? base[i] : std::wstring_view();
      std::wstring_view b = i < target.size() ? target[i] : std::wstring_view();
      if (!SameTextIgnoreCase(a, b)) return false;
    }
    return true;
  }
  // Otherwise only the drive letters are compared; a folder too short to hold one counts as the
  // same root.
  if (baseDir.size() >= 2 && targetDir.size() > 1)
    return std::towlower(baseDir[0]) == std::towlower(targetDir[0]);
  return true;
}

}  // namespace

std::wstring TProjectManager::MakeRelativePath(std::wstring_view BasePath, std::wstring_view TargetPath) {
  if (!IsAbsolutePath(TargetPath)) return std::wstring(TargetPath);
  std::wstring_view baseDir = FolderPartOf(BasePath), targetDir = FolderPartOf(TargetPath);
  if (!SameRoot(baseDir, targetDir)) return std::wstring(TargetPath);
  std::vector<std::wstring_view> base = SplitFolders(baseDir), target = SplitFolders(targetDir);
  size_t common = 0;
  while (common < base.size() && common < target.size() && SameTextIgnoreCase(base[common], target[common]))
    ++common;
  std::wstring folder;
  auto append = [&](std::wstring_view part) {
    if (!folder.empty()) folder += L'\\';
    folder += part;
  };
  // e.g. base C:\a\b\p.web and target C:\a\c\x.html: common is 2, the base has one part more,
  // which gives ..\c\x.html.
  for (size_t i = common; i < base.size(); ++i) append(L"..");
  for (size_t i = common; i < target.size(); ++i) append(target[i]);
  std::wstring_view name = FileNameOf(TargetPath);
  return folder.empty() ? std::wstring(name) : folder + L'\\' + std::wstring(name);
}

// The field table lists the keys section by section in the reader's order, so
// one walk writes the identity keys, "homePage", "appIconFile" and then each
// section object once. Every value is the field's text as stored.
json::Value TProjectManager::ProjectToJSON(const TProjectItem& Project) const {
  json::Value project = json::Value::Object();
  json::Value* target = &project;
  ProjectSection current = ProjectSection::Project;
  for (const ProjectTextField& field : ProjectTextFields()) {
    // Fields of no section are not written.
    if (field.section == ProjectSection::None) continue;
    if (field.section != current) {
      current = field.section;
      target = &project.Add(JsonSectionName(current), json::Value::Object());
    }
    std::wstring value = Project.*field.member;
    // Only the home page is made relative, and only when a current path is known.
    if (field.member == &TProjectItem::FHomePage && !FCurrentProjectPath.empty() && !value.empty())
      value = MakeRelativePath(FCurrentProjectPath, value);
    target->Add(WideToUtf8(field.jsonKey), json::Value::String(value));
  }
  project.Add("requireInternet", json::Value::Boolean(Project.FRequireInternet));
  json::Value root = json::Value::Object();
  root.Add("fileVersion", json::Value::String(std::string("2.0")));
  root.Add("project", std::move(project));
  return root;
}

}  // namespace qh
