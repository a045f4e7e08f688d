/*
 * Saves the current project in the consolidated .web format, loads one back, and deletes stored
 * projects by name. A save keeps the file list of the consolidated project already at the target,
 * or on a Save As to a free name the file list of the file the project came from, and replaces
 * only the project section. The paths move to the new file only after a successful write or load.
 */
#include <windows.h>

#include <utility>

#include "common/failure.h"
#include "common/log.h"
#include "common/path_text.h"
#include "common/text.h"
#include "project_editing/consolidated_project.h"
#include "project_editing/project_file_kind.h"
#include "project_editing/project_names.h"
#include "startup/project_ids.h"
#include "startup/project_manager.h"

namespace qh {
namespace {

const wchar_t* TrueFalse(bool value) { return value ? L"True" : L"False"; }

// Paths that cannot be expanded compare as different rather than throw.
bool SameFullPath(std::wstring_view a, std::wstring_view b) {
  try {
    return SameTextIgnoreCase(ExpandFullPath(a), ExpandFullPath(b));
  } catch (const Failure&) {
    return false;
  }
}

std::wstring FileCount(const TProjectData& data) {
  return std::to_wstring(data.FFileManagement.FFiles.size());
}

}  // namespace

bool TProjectManager::SaveCurrentProjectJSON() {
  if (!FCurrent) return false;
  // A record without a title or GUID gets them before any other check, so they stay set even when
  // the save then fails.
  if (FCurrent->FAppTitle.empty()) FCurrent->FAppTitle = L"Untitled Project";
  if (FCurrent->FGUID.empty()) FCurrent->FGUID = NewGuidString();
  if (FCurrentProjectPath.empty()) return false;
  const std::wstring target = ChangeFileExtension(FCurrentProjectPath, L".web");
  TProjectData data;
  const SaveTarget existing = ExamineSaveTarget(target, data);
  if (existing == SaveTarget::LeftAlone) {
    DebugLog(L"SaveCurrentProjectJSON: Existing file is no project file, left as it is: " + target);
    return false;
  }
  if (existing == SaveTarget::ConsolidatedProject) {
    DebugLog(L"SaveCurrentProjectJSON: Loaded existing data, preserving file management with " +
             FileCount(data) + L" files");
  } else if (existing == SaveTarget::LegacyProject) {
    // A legacy file at the target is overwritten with fresh data; its keys are not read.
    DebugLog(L"SaveCurrentProjectJSON: Failed to load existing data, creating new");
  } else if (!FCurrent->FProjectFilePath.empty() && FileExists(FCurrent->FProjectFilePath) &&
             !SameFullPath(FCurrent->FProjectFilePath, target)) {
    // On a Save As to a free name, when the project came from another existing file, that file's
    // file list is carried over; a failed read only logs.
    if (data.LoadFromFile(FCurrent->FProjectFilePath))
      DebugLog(L"SaveCurrentProjectJSON: Save As - loaded file management from old path: " +
               FCurrent->FProjectFilePath + L" with " + FileCount(data) + L" files");
    else
      DebugLog(L"SaveCurrentProjectJSON: Save As - failed to load from old path, creating new");
  } else {
    DebugLog(L"SaveCurrentProjectJSON: No existing file, creating new project data");
  }
  // The file is marked 3.0 here, while ProjectToJSON's own root says 2.0; only its project object
  // is taken over, and a missing one becomes empty.
  data.FFileVersion = L"3.0";
  json::Value written = ProjectToJSON(*FCurrent);
  const json::Value* project = written.Find("project");
  data.FProject = project ? *project : json::Value::Object();
  data.FFileManagement.FVersion = FCurrent->FVersion;
  data.FFileManagement.FAuthor = FCurrent->FAuthor;
  data.FFileManagement.FModified = ProjectDateTimeNow();
  // On failure both current paths stay as they were, so a later save aims at the same name.
  if (!data.SaveToFile(target, &FSaveError)) {
    DebugLog(L"SaveCurrentProjectJSON: Failed to save consolidated format to " + target);
    return false;
  }
  // Both paths move to the .web file only once it is written, so the next save finds it as a
  // consolidated project.
  FCurrentProjectPath = target;
  FCurrent->FProjectFilePath = target;
  DebugLog(L"SaveCurrentProjectJSON: Saved consolidated format to " + target);
  return true;
}

bool TProjectManager::SaveCurrentProject() {
  DebugLog(L"Calling SaveCurrentProjectJSON from SaveCurrentProject");
  bool result = SaveCurrentProjectJSON();
  DebugLog(std::wstring(L"Finished SaveCurrentProjectJSON from SaveCurrentProject RESULT=") + TrueFalse(result));
  return result;
}

// The new record and path become current only when the whole load succeeds; a
// failed load leaves the project that was open.
bool TProjectManager::LoadConsolidatedProject(const std::wstring& ProjectPath) {
  DebugLog(L"LoadConsolidatedProject: Converting consolidated data to ProjectManager format: " + ProjectPath);
  if (!FileExists(ProjectPath)) {
    DebugLog(L"LoadConsolidatedProject: File validation failed");
    return false;
  }
  TProjectData data;
  DebugLog(L"LoadConsolidatedProject: Reading consolidated file data");
  if (!data.LoadFromFile(ProjectPath)) {
    DebugLog(L"LoadConsolidatedProject: File data reading failed");
    return false;
  }
  DebugLog(L"LoadConsolidatedProject: File data read successfully, converting to internal format");
  std::wstring fullPath;
  try {
    fullPath = ExpandFullPath(ProjectPath);
  } catch (const Failure& failure) {
    DebugLog(L"LoadConsolidatedProject: " + failure.message());
    return false;
  }
  auto record = std::make_unique<TProjectItem>(std::wstring(FileNameWithoutExtension(ProjectPath)),
                                               L"Version: 1.00", L"");
  record->FProjectFilePath = fullPath;
  // A file whose project member is missing or not an object does not load, even though
  // LoadFromFile succeeded.
  if (!data.FProject.IsObject()) {
    DebugLog(L"LoadConsolidatedProject: ProjectJSON is nil");
    return false;
  }
  DebugLog(L"LoadConsolidatedProject: Converting project JSON to internal TProjectItem");
  // JSONToProject reads a root with a project member, so the section is wrapped back into one.
  json::Value root = json::Value::Object();
  root.Add("project", data.FProject);
  DebugLog(L"LoadConsolidatedProject: Executing JSON-to-object conversion");
  // The conversion runs with the new file as the current path, and the previous path is restored
  // on failure, so a failed load changes nothing.
  std::wstring previousPath = std::exchange(FCurrentProjectPath, fullPath);
  if (!JSONToProject(root, *record)) {
    FCurrentProjectPath = std::move(previousPath);
    DebugLog(L"LoadConsolidatedProject: JSON-to-object conversion failed");
    return false;
  }
  ReplaceCurrent(std::move(record));
  DebugLog(L"LoadConsolidatedProject: JSON-to-object conversion completed successfully");
  return true;
}

bool TProjectManager::LoadProjectFromPath(const std::wstring& ProjectPath) {
  DebugLog(L"LoadProjectFromPath: Validating file exists: " + ProjectPath);
  if (!FileExists(ProjectPath)) {
    DebugLog(L"LoadProjectFromPath: File validation failed - file does not exist");
    return false;
  }
  DebugLog(L"LoadProjectFromPath: File validated, delegating to consolidated loader");
  bool result = LoadConsolidatedProject(ProjectPath);
  DebugLog(std::wstring(L"LoadProjectFromPath: Consolidated loader completed with result: ") + TrueFalse(result));
  return result;
}

bool TProjectManager::DeleteProject(const std::wstring& Project) {
  // An empty folder, or a name with a separator, a drive or "..", is refused before any path is
  // built, so only files directly in the projects folder can be deleted.
  if (FProjectsFolder.empty() || !IsPlainProjectName(Project)) return false;
  try {
    std::wstring path = CombinePath(FProjectsFolder, Project + L".web");
    if (!FileExists(path)) return false;
    // A failed delete becomes a Failure with the system error code, which is caught below and
    // logged, so the caller only sees false.
    if (!DeleteFileW(path.c_str()))
      throw Failure(L"Cannot delete " + path + L" (system error " + std::to_wstring(GetLastError()) + L")");
    return true;
  } catch (const Failure& failure) {
    DebugLog(L"DeleteProject Error: " + failure.message());
    return false;
  }
}

}  // namespace qh
