/*
 * Reads text ".web" projects of "key=value" lines into a fresh record and makes it the manager's
 * current project. Keys are matched, ignoring case, against the record's text field names without
 * their leading "F". A few keys have their own handling, and unknown keys and section headers are
 * skipped. After parsing, a missing GUID, content hash or style is filled in and relative
 * home-page paths are resolved against the file's folder. The file also lists the ".web" files in
 * the projects folder, checks whether a file starts as JSON and creates blank current projects.
 */
#include <windows.h>

#include <filesystem>
#include <memory>

#include "common/failure.h"
#include "common/log.h"
#include "common/path_text.h"
#include "common/text.h"
#include "common/text_file.h"
#include "project_editing/project_names.h"
#include "startup/project_ids.h"
#include "startup/project_json.h"
#include "startup/project_manager.h"
#include "startup/settings_text.h"

namespace qh {
namespace {

// Deleter for the find handle, so FindClose runs on every return path of GetAvailableProjects.
struct FindCloser {
  void operator()(HANDLE search) const { FindClose(search); }
};

// "[]" alone is too short to count. A header line is skipped even when it contains '='.
bool IsSectionHeader(std::wstring_view line) {
  return line.size() > 2 && line.front() == L'[' && line.back() == L']';
}

// The text field that a key names ("F" + key); the content hash and the
// record's own file path never come from a text project.
const ProjectTextField* LegacyField(std::wstring_view key) {
  for (const ProjectTextField& field : ProjectTextFields()) {
    std::wstring_view name = field.name;
    if (name == L"FContentHash" || name == L"FProjectFilePath") continue;
    // The first field whose name matches wins, so "apptitle" sets FAppTitle.
    if (EqualsIgnoreAsciiCase(name.substr(1), key)) return &field;
  }
  return nullptr;
}

// A later line with the same key overwrites an earlier one. RequireInternet is the one key stored
// as a bool, true only for "true" in any letter case.
void ApplyLegacyLine(TProjectItem& record, std::wstring_view key, const std::wstring& value) {
  if (EqualsIgnoreAsciiCase(key, L"AppProject")) {
    record.FAppTitle = value;
  } else if (EqualsIgnoreAsciiCase(key, L"RequireInternet")) {
    record.FRequireInternet = EqualsIgnoreAsciiCase(value, L"true");
  } else if (const ProjectTextField* field = LegacyField(key)) {
    // The GUID is assigned like any other field, but it is logged before and after.
    if (field->member == &TProjectItem::FGUID) {
      DebugLog(L"LoadProjectFromPath: Loading main project GUID from file: \"" + value + L"\"");
      record.FGUID = value;
      DebugLog(L"LoadProjectFromPath: FCurrent.GUID set to: \"" + record.FGUID + L"\"");
    } else {
      record.*field->member = value;
    }
  }
  // "ProjectRoot", "SourceZipFile", "OutputExeFile" and unknown keys: ignored.
}

// Text projects are UTF-8; one saved in the system code page still reads.
std::wstring ReadProjectText(const std::wstring& path) {
  std::optional<std::wstring> text = ReadTextFile(path);
  // An unreadable file throws instead of returning false, so callers see a read failure apart from
  // a missing file.
  if (!text) throw Failure(L"Cannot read the project file: " + path);
  return std::move(*text);
}

}  // namespace

// Refuses blank names, any '\\', '/' or ':', and any "..", even inside "a..b", so the joined path
// stays in the projects folder.
bool IsPlainProjectName(std::wstring_view name) {
  return !TrimView(name).empty() && name.find_first_of(L"\\/:") == std::wstring_view::npos &&
         name.find(L"..") == std::wstring_view::npos;
}

bool TProjectManager::LoadProject(const std::wstring& Project) {
  if (FProjectsFolder.empty() || !IsPlainProjectName(Project)) return false;
  // ".web" is appended here, so Project is passed without its extension.
  return LoadTextProjectFromPath(CombinePath(FProjectsFolder, Project + L".web"));
}

// Returns false when the file is missing and throws Failure when it cannot be read. The record
// starts from the file's base name, the version text "Version: 1.00" and an empty GUID, as
// CreateNewProject's parameters name them.
bool TProjectManager::LoadTextProjectFromPath(const std::wstring& path, bool* GuidMade) {
  if (!FileExists(path)) return false;
  std::wstring text = ReadProjectText(path);
  auto record = std::make_unique<TProjectItem>(std::wstring(FileNameWithoutExtension(path)), L"Version: 1.00", L"");
  ForEachLine(text, [&](std::wstring_view line) {
    if (IsSectionHeader(line)) return;
    size_t equals = line.find(L'=');
    if (equals == std::wstring_view::npos) return;
    // The split is at the first '=', so a value may itself contain '='. Key and value are both
    // trimmed.
    ApplyLegacyLine(*record, TrimView(line.substr(0, equals)), Trim(line.substr(equals + 1)));
  });
  // Reported before a GUID is generated, so the caller learns that the file had none.
  if (GuidMade) *GuidMade = record->FGUID.empty();
  if (record->FGUID.empty()) record->FGUID = NewGuidString();
  // FContentHash is never taken from a text line, so it is filled here unless the constructor
  // already set one.
  if (record->FContentHash.empty()) record->FContentHash = NewGuidString();
  if (record->FStyle.empty()) record->FStyle = L"Charcoal Dark Slate";
  // The display name follows the title and is not taken from the file name.
  record->FName = record->FAppTitle;
  record->FValue = 1;
  record->FContent.clear();
  // The record belongs to its file as a consolidated one does, so its relative
  // paths count from the file's folder, not from whatever folder is current.
  std::wstring fullPath = ExpandFullPath(path);
  // Set before HomePageFromProjectFile, which is given this full path as the base for relative
  // entries.
  record->FProjectFilePath = fullPath;
  try {
    record->FHomePage = HomePageFromProjectFile(fullPath, record->FHomePage);
  } catch (const Failure&) {
    // No path (a query, a wildcard): text projects keep a value as written.
  }
  ReplaceCurrent(std::move(record));
  // The path is copied into the record above before being moved here.
  FCurrentProjectPath = std::move(fullPath);
  return true;
}

// Only the trimmed first line decides. A missing or empty file gives false, and an unreadable one
// throws.
bool TProjectManager::IsJSONFormat(const std::wstring& FilePath) {
  if (!FileExists(FilePath)) return false;
  std::wstring text = ReadProjectText(FilePath);
  if (text.empty()) return false;
  return IsJsonFirstLine(TrimView(text.substr(0, text.find_first_of(L"\r\n"))));
}

// Only ".web" exactly: the system's "*.web" pattern also finds "x.webx".
std::vector<std::wstring> TProjectManager::GetAvailableProjects() const {
  std::vector<std::wstring> names;
  if (FProjectsFolder.empty()) return names;
  std::error_code error;
  // The error code is ignored; DirectoryExists below decides, so a folder that already exists is
  // fine.
  std::filesystem::create_directories(FProjectsFolder, error);
  if (!DirectoryExists(FProjectsFolder)) throw Failure(L"Cannot create the projects folder: " + FProjectsFolder);
  WIN32_FIND_DATAW found{};
  // The pattern is appended without a separator, so FProjectsFolder must already end with one.
  std::unique_ptr<void, FindCloser> search(FindFirstFileW((FProjectsFolder + L"*.web").c_str(), &found));
  if (search.get() == INVALID_HANDLE_VALUE) {
    // Released so the deleter never passes INVALID_HANDLE_VALUE to FindClose. A folder with no
    // matches gives an empty list.
    search.release();
    return names;
  }
  do {
    std::wstring_view name = found.cFileName;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // A name must be longer than ".web", and the suffix is compared ignoring case.
    if (name.size() > 4 && SameTextIgnoreCase(name.substr(name.size() - 4), L".web"))
      names.emplace_back(name.substr(0, name.size() - 4));
  } while (FindNextFileW(search.get(), &found));
  return names;
}

// Replaces any current project. The returned pointer is owned by the manager and stays valid only
// until the next ReplaceCurrent.
TProjectItem* TProjectManager::CreateNewProject(const std::wstring& AppProject, const std::wstring& Version,
                                                const std::wstring& GUID) {
  ReplaceCurrent(std::make_unique<TProjectItem>(AppProject, Version, GUID));
  return FCurrent.get();
}

}  // namespace qh
