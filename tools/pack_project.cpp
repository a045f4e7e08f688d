#include "tools/pack_project.h"

#include "common/failure.h"
#include "common/json.h"
#include "common/path_text.h"

namespace qh {
namespace {

namespace fs = std::filesystem;

// Consolidated files (JSON by their first line) through the consolidated
// loader; older text projects through the text loader, their folder serving
// as the projects folder.
void LoadInto(TProjectManager& manager, const fs::path& file) {
  std::wstring path = fs::absolute(file).wstring();
  if (!FileExists(path)) throw Failure(L"Project file not found: " + file.wstring());
  bool loaded = false;
  if (TProjectManager::IsJSONFormat(path)) {
    loaded = manager.LoadProjectFromPath(path);
  } else {
    manager.FProjectsFolder = FolderPartOf(path);
    loaded = manager.LoadProject(std::wstring(FileNameWithoutExtension(path)));
  }
  if (!loaded) throw Failure(L"Project file cannot be loaded: " + file.wstring());
}

}  // namespace

bool IsWebProjectFile(const fs::path& file) { return SameTextIgnoreCase(file.extension().wstring(), L".web"); }

PackProject LoadWebProject(const fs::path& file) {
  PackProject project;
  LoadInto(project.manager, file);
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

bool SaveProjectAs(const fs::path& project, const fs::path& target) {
  TProjectManager manager;
  LoadInto(manager, project);
  manager.FCurrentProjectPath = fs::absolute(target).wstring();
  return manager.SaveCurrentProject();
}

}  // namespace qh
