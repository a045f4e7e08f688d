#pragma once
#include <filesystem>

#include "tools/packer.h"

namespace qh {

// A project file of the packaging side: the extension ".web", in any letter case.
bool IsWebProjectFile(const std::filesystem::path& file);

// A ".web" file, consolidated (JSON) or older text, as the current record of a
// project manager; the settings text is the record's project JSON, compact.
// Throws qh::Failure when the file cannot be loaded.
PackProject LoadWebProject(const std::filesystem::path& file);

// Fills a missing --app and --out from the project: the project root and the
// output executable. Throws qh::Failure naming the option when the project
// gives none.
void CompleteFromProject(PackRequest& request, const PackProject& project);

// Loads any project file through the project loaders and saves it as the
// consolidated project file `target` (its extension becomes ".web"): the file
// written. Throws qh::Failure when the project cannot be read, or when the save
// is refused, naming the file refused and why; nothing is written then.
std::filesystem::path SaveProjectAs(const std::filesystem::path& project, const std::filesystem::path& target);

}  // namespace qh
