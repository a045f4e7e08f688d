#include "tools/app_folder.h"

#include <windows.h>

#include "common/failure.h"

namespace qh {
namespace {

namespace fs = std::filesystem;

// The entry itself, not what it leads to: the system does not follow a link
// when asked for its attributes.
bool IsLink(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

std::vector<fs::path> AppFolderFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  // Each entry is looked at before the walk could go into it.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (IsLink(it->path()))
      throw Failure(L"The application folder holds a link, which the packer does not follow: " +
                    it->path().wstring() + L". Put the files it leads to in its place, or move it out of the folder.");
    if (it->is_regular_file(error)) files.push_back(it->path());
  }
  if (error) throw Failure(L"Application folder cannot be read: " + folder.wstring());
  return files;
}

}  // namespace qh
