#include "tools/pack_project.h"

#include "common/failure.h"
#include "common/json.h"
#include "common/file_url.h"
#include "common/path_text.h"
#include "common/replacing_file.h"
#include "project_editing/consolidated_project.h"
#include "project_editing/project_file_kind.h"

namespace qh {
namespace {

namespace fs = std::filesystem;

// A file is read for what its whole text holds: the older text loader takes
// any text and would make a project of defaults (a new GUID and content
// password) from a JSON file it mistook for its own, or from no project at all.
// An older text project is read from the file named, whatever its extension:
// another file of its name beside it may be a JSON project. `guidMade` tells
// whether it named no GUID.
void LoadInto(TProjectManager& manager, const fs::path& file, bool* guidMade = nullptr) {
  std::wstring path = AbsolutePath(file).wstring();
  if (!FileExists(path)) throw Failure(L"Project file not found: " + file.wstring());
  bool loaded = false;
  switch (ClassifyProjectFile(path)) {
    case ProjectFileKind::Consolidated:
      loaded = manager.LoadProjectFromPath(path);
      break;
    case ProjectFileKind::LegacyText:
      loaded = manager.LoadTextProjectFromPath(path, guidMade);
      break;
    case ProjectFileKind::Other:
      throw Failure(L"Project file is neither a JSON project nor an older Key=value project: " + file.wstring());
  }
  if (!loaded) throw Failure(L"Project file cannot be loaded: " + file.wstring());
}

}  // namespace

bool IsWebProjectFile(const fs::path& file) { return SameTextIgnoreCase(file.extension().wstring(), L".web"); }

PackProject LoadWebProject(const fs::path& file) {
  PackProject project;
  LoadInto(project.manager, file, &project.guidMade);
  project.settingsText = json::Write(project.manager.ProjectToJSON(*project.manager.FCurrent));
  return project;
}

void CompleteFromProject(PackRequest& request, const PackProject& project) {
  const TProjectItem& record = *project.manager.FCurrent;
  struct Derived {
    fs::path PackRequest::*member;
    const wchar_t* option;
    const wchar_t* what;
    std::wstring (TProjectItem::*derive)() const;
  };
  const Derived derived[] = {
      {&PackRequest::app, L"--app", L"an application folder", &TProjectItem::GetProjectRoot},
      {&PackRequest::out, L"--out", L"an output file", &TProjectItem::GetOutputExeFile},
  };
  for (const Derived& d : derived) {
    fs::path& target = request.*d.member;
    if (!target.empty()) continue;
    // A page on the web lies in no folder of the disk.
    if (d.member == &PackRequest::app && IsWebUrl(record.FHomePage))
      throw Failure(L"--app is needed: the project's home page is a web address (" + record.FHomePage +
                    L"), which names no application folder");
    std::wstring value;
    try {
      value = (record.*d.derive)();
    } catch (const Failure& failure) {
      throw Failure(std::wstring(d.option) + L" is missing and the project gives no " + d.what + L": " +
                    failure.message());
    }
    if (value.empty()) throw Failure(std::wstring(d.option) + L" is missing and the project gives no " + d.what);
    target = value;
  }
}

fs::path SaveProjectAs(const fs::path& project, const fs::path& target) {
  TProjectManager manager;
  LoadInto(manager, project);
  manager.FCurrentProjectPath = AbsolutePath(target).wstring();
  // The file the save writes, whatever extension was asked for.
  const std::wstring written = ChangeFileExtension(manager.FCurrentProjectPath, L".web");
  // Abandoned by a save that was ended before it could clean up: it holds the
  // content password in clear.
  RemoveAbandonedTemporariesOf(written);
  if (manager.SaveCurrentProject()) return fs::path(manager.FCurrentProjectPath);
  // Why the save refused: by its own rule for the file it found there.
  TProjectData found;
  if (ExamineSaveTarget(written, found) == SaveTarget::LeftAlone)
    throw Failure(L"The project was not saved: " + written +
                  L" is there and holds no project that could be kept (it is a file of another kind, or a damaged "
                  L"one), so it was left as it is.");
  throw Failure(L"The project was not saved: " + written + L" could not be written" +
                (manager.FSaveError.empty() ? L"." : L": " + manager.FSaveError));
}

}  // namespace qh
