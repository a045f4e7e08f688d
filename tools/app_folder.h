#pragma once
#include <filesystem>
#include <vector>

namespace qh {

// Every plain file under the application folder, in the order the system lists
// them. A link inside it (a symbolic link or a junction, to a file or a folder)
// is refused, naming it: it may lead to the user's own files, or back up into a
// loop. Throws qh::Failure, also when the folder cannot be read.
std::vector<std::filesystem::path> AppFolderFiles(const std::filesystem::path& folder);

}  // namespace qh
