/*
 * Makes a folder link for a test and removes it (only the link) when the object goes. Where
 * HostName gives nothing for the link's parent folder, the system's symbolic link call makes the
 * link and RemoveDirectoryW removes it. Otherwise the host's ln and rm programs do the work, and
 * the result is watched by polling the link's attributes for up to five seconds. made_ is true
 * only once a reparse point is seen at the link's path.
 */
#include "support/directory_link.h"

#include <windows.h>

#include <chrono>

#include "support/child_process.h"
#include "support/pump.h"
#include "support/scratch.h"

namespace qh::test {
namespace {

bool IsLink(const std::filesystem::path& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  // Any reparse point counts, so one already standing at the path also reads as made.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

// A host program's end is not reported to us: the link is watched instead.
ScopedDirectoryLink::ScopedDirectoryLink(std::filesystem::path link, const std::filesystem::path& target)
    : link_(std::move(link)) {
  std::wstring folder = HostName(link_.parent_path());
  if (folder.empty()) {
    // A true return alone is not taken as success: the link must also read back as a reparse
    // point.
    made_ = CreateSymbolicLinkW(link_.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) && IsLink(link_);
    return;
  }
  ChildProcess ln(L"Z:\\bin\\ln", {L"-s", HostName(target), folder + L"/" + link_.filename().wstring()});
  made_ = PumpUntil([&] { return IsLink(link_); }, std::chrono::seconds(5));
}

ScopedDirectoryLink::~ScopedDirectoryLink() {
  std::wstring folder = HostName(link_.parent_path());
  if (folder.empty()) {
    // On a directory link, RemoveDirectoryW removes the link itself and leaves the folder it leads
    // to.
    RemoveDirectoryW(link_.c_str());
    return;
  }
  ChildProcess rm(L"Z:\\bin\\rm", {L"-f", folder + L"/" + link_.filename().wstring()});
  // Waited on so that the link is gone before the test goes on; a timeout is ignored.
  PumpUntil([&] { return GetFileAttributesW(link_.c_str()) == INVALID_FILE_ATTRIBUTES; }, std::chrono::seconds(5));
}

}  // namespace qh::test
