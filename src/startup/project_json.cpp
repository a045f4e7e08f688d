#include "startup/project_json.h"

#include "common/failure.h"
#include "common/file_url.h"
#include "common/log.h"
#include "common/text.h"
#include "startup/project_manager.h"

namespace qh {

const char* JsonSectionName(ProjectSection section) {
  switch (section) {
    case ProjectSection::Window: return "window";
    case ProjectSection::Ui: return "ui";
    case ProjectSection::Browser: return "browser";
    case ProjectSection::Advanced: return "advanced";
    case ProjectSection::Compiler: return "compiler";
    case ProjectSection::None:
    case ProjectSection::Project: break;
  }
  return nullptr;
}

std::wstring GetJSONString(const json::Value& Obj, std::wstring_view Name, std::wstring_view Default) {
  const json::Value* member = Obj.Find(WideToUtf8(Name));
  if (!member || member->IsNull()) return std::wstring(Default);
  return member->WideText();
}

namespace {

void RequireObject(const json::Value& value, const char* name) {
  if (!value.IsObject())
    throw Failure(L"Invalid class typecast: \"" + Utf8ToWide(name) + L"\" is not an object");
}

// The object that holds a section's keys; nullptr when the section is missing,
// which leaves its fields at their defaults.
const json::Value* SectionObject(const json::Value& project, ProjectSection section) {
  const char* name = JsonSectionName(section);
  if (!name) return &project;
  const json::Value* object = project.Find(name);
  if (object) RequireObject(*object, name);
  return object;
}

}  // namespace

// On the packaging side a relative home page counts from the project file; a
// web address is no path and stays as written.
std::wstring HomePageFromProjectFile(std::wstring_view projectFilePath, std::wstring homePage) {
  if (projectFilePath.empty() || homePage.empty() || IsWebUrl(homePage)) return homePage;
  return TProjectManager::MakeAbsolutePath(projectFilePath, homePage);
}

// The field table lists the keys section by section in reading order, so one walk
// reads "project", then "window", "ui", "browser", "advanced" and "compiler".
void ReadProjectObject(const json::Value& project, TProjectItem& record,
                       std::wstring_view projectFilePath) {
  RequireObject(project, "project");
  ProjectSection current = ProjectSection::None;
  const json::Value* section = nullptr;
  for (const ProjectTextField& field : ProjectTextFields()) {
    if (field.section == ProjectSection::None) continue;
    if (field.section != current) {
      current = field.section;
      section = SectionObject(project, current);
    }
    if (!section) continue;
    std::wstring value = GetJSONString(*section, field.jsonKey, L"");
    if (value.empty() && field.jsonEmptyValue) value = field.jsonEmptyValue;
    if (field.member == &TProjectItem::FHomePage) value = HomePageFromProjectFile(projectFilePath, std::move(value));
    record.*field.member = std::move(value);
  }
  // Only a JSON boolean false turns the check off; a string "false" does not.
  const json::Value* requireInternet = project.Find("requireInternet");
  record.FRequireInternet = !(requireInternet && requireInternet->kind() == json::Kind::False);
}

bool TProjectManager::JSONToProject(const json::Value& JSONObj, TProjectItem& Project) {
  const json::Value* project = JSONObj.Find("project");
  if (!project) return false;
  try {
    ReadProjectObject(*project, Project, FCurrentProjectPath);
    return true;
  } catch (const Failure& failure) {
    DebugLog(L"JSONToProject Error: " + failure.message());
    return false;
  }
}

}  // namespace qh
