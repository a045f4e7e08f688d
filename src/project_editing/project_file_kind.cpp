/*
 * Tells a file's kind from its whole text, and from that decides what a save may do with a file
 * already under its name. Text that parses as JSON is judged only as JSON and is never tested for
 * Key=value lines.
 */
#include "project_editing/project_file_kind.h"

#include <optional>

#include "common/json.h"
#include "common/text.h"
#include "common/path_text.h"
#include "common/text_file.h"
#include "project_editing/consolidated_project.h"
#include "startup/settings_text.h"

namespace qh {
namespace {

bool HasObject(const json::Value& root, std::string_view name) {
  const json::Value* member = root.Find(name);
  return member && member->IsObject();
}

}  // namespace

ProjectFileKind ClassifyProjectFile(const std::wstring& path) {
  std::optional<std::wstring> text = ReadTextFile(path);
  if (!text) return ProjectFileKind::Other;
  if (std::optional<json::Value> root = json::Parse(WideToUtf8(*text))) {
    bool project = root->IsObject() && (HasObject(*root, "project") || HasObject(*root, "fileManagement"));
    return project ? ProjectFileKind::Consolidated : ProjectFileKind::Other;
  }
  return LooksLikeLegacyProjectText(*text) ? ProjectFileKind::LegacyText : ProjectFileKind::Other;
}

SaveTarget ExamineSaveTarget(const std::wstring& path, TProjectData& kept) {
  if (!FileExists(path)) return SaveTarget::Free;
  switch (ClassifyProjectFile(path)) {
    case ProjectFileKind::Consolidated:
      // A consolidated file that fails to load counts as damaged and is left alone; on success
      // `kept` holds its data for the caller.
      return kept.LoadFromFile(path) ? SaveTarget::ConsolidatedProject : SaveTarget::LeftAlone;
    case ProjectFileKind::LegacyText: return SaveTarget::LegacyProject;
    case ProjectFileKind::Other: break;
  }
  return SaveTarget::LeftAlone;
}

}  // namespace qh
