#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_read.h"

namespace qh {

struct AppFolderFile {
  std::filesystem::path path;
  std::wstring name;  // relative to the folder, "/" between folders
};

// Every plain file under the application folder, each folder's entries in the
// order the system lists them, a sub-folder's files where the sub-folder
// stands. A link inside it (a symbolic link, a junction or a mount point, to a
// file or a folder) is refused, naming it: it may lead to the user's own
// files, or back up into a loop. Any other reparse point (a deduplicated,
// compressed or cloud-held file) holds its own content, and is listed as the
// plain file or folder it is. Throws qh::Failure, also when a folder cannot be
// read or `stop` asks, which it does between entries: a large folder takes
// its time.
std::vector<AppFolderFile> AppFolderFiles(const std::filesystem::path& folder, const StopCheck& stop = {});

}  // namespace qh
