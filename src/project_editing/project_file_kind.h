#pragma once
#include <string>

namespace qh {

enum class ProjectFileKind { Consolidated, LegacyText, Other };

// What a project file holds, by its whole text rather than its first line: a
// hand-formatted JSON file may open with "{ " or a blank line. Consolidated: a
// JSON object with a "project" or "fileManagement" object. LegacyText: at least
// one "Key=value" line of the older record. Other: anything else, including a
// file that cannot be read and a JSON file of some other kind.
ProjectFileKind ClassifyProjectFile(const std::wstring& path);

}  // namespace qh
