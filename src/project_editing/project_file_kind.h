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

class TProjectData;

// What a save finds under the name it writes, and so whether it may write
// there. It overwrites only a project: a consolidated one it can read (read
// into `kept`, whose file list the save keeps) or an older text one, which it
// converts; anything else (a damaged or foreign file, JSON of another kind) it
// leaves alone.
enum class SaveTarget { Free, ConsolidatedProject, LegacyProject, LeftAlone };
SaveTarget ExamineSaveTarget(const std::wstring& path, TProjectData& kept);

}  // namespace qh
