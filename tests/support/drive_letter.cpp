#include "support/drive_letter.h"

#include <windows.h>

#include <chrono>

#include "common/file_identity.h"
#include "common/text.h"
#include "support/child_process.h"
#include "support/pump.h"
#include "support/scratch.h"

namespace qh::test {
namespace {

// A host program's end is not reported to us: what it made is watched instead.
constexpr std::chrono::seconds kHostToolTime(5);

// Run by the host's shell as one program, so that the link appearing also says
// the sweep before it is done: links that a run cut short left dangling into the
// tests' scratch folders go first (those alone: any other is not ours), then the
// letter's link is made, replacing whatever link the letter had.
// Arguments: the prefix, the folder, the link.
constexpr wchar_t kMakeLink[] =
    L"for link in \"$1\"/dosdevices/?:; do"
    L" [ -L \"$link\" ] && [ ! -e \"$link\" ] &&"
    L" case $(readlink \"$link\") in */qhtest_*) rm -f \"$link\" ;; esac;"
    L" done; ln -sfn \"$2\" \"$3\"";

// Only a link that still leads where this one made it lead goes: the letter may
// have been given to another since. Arguments: the link, the folder.
constexpr wchar_t kRemoveLink[] = L"[ \"$(readlink \"$1\")\" = \"$2\" ] && rm -f \"$1\"";

bool Exists(const std::filesystem::path& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

ScopedDriveLetter::ScopedDriveLetter(const std::filesystem::path& folder) {
  const std::wstring prefix = GetEnvironmentText(L"WINEPREFIX");
  const std::wstring target = HostName(folder);
  // Not from GetLogicalDrives: under Wine, asking it left the next program the
  // test started unable to find the engine runtime.
  for (wchar_t letter = L'Y'; letter > L'M' && root_.empty(); --letter) {
    const std::wstring drive = {letter, L':'};
    const std::wstring root = drive + L"\\";
    if (Exists(root)) continue;
    if (prefix.empty() || target.empty()) {
      if (DefineDosDeviceW(0, drive.c_str(), folder.c_str()) && Exists(root))
        root_ = root;
      else
        DefineDosDeviceW(DDD_REMOVE_DEFINITION, drive.c_str(), nullptr);
      return;
    }
    const std::wstring link = prefix + L"/dosdevices/" + std::wstring(1, AsciiLower(letter)) + L":";
    ChildProcess make(L"Z:\\bin\\sh", {L"-c", kMakeLink, L"sh", prefix, target, link});
    // The letter is ready once its root is the folder itself: Wine may still
    // tell, for a while, the volume the letter led to before (another test's
    // folder on another file system), and the folder's files would then not be
    // the same as themselves under the letter. Such a letter is given up for
    // the next one.
    if (PumpUntil([&] { return Exists(root) && IsSameFile(root, folder); }, kHostToolTime)) {
      root_ = root;
      hostLink_ = link;
      hostTarget_ = target;
      return;
    }
    ChildProcess remove(L"Z:\\bin\\sh", {L"-c", kRemoveLink, L"sh", link, target});
    PumpUntil([&] { return !Exists(root); }, kHostToolTime);
  }
}

ScopedDriveLetter::~ScopedDriveLetter() {
  if (!hostLink_.empty()) {
    ChildProcess remove(L"Z:\\bin\\sh", {L"-c", kRemoveLink, L"sh", hostLink_, hostTarget_});
    if (!root_.empty()) PumpUntil([&] { return !Exists(root_); }, kHostToolTime);
  } else if (!root_.empty()) {
    DefineDosDeviceW(DDD_REMOVE_DEFINITION, root_.substr(0, 2).c_str(), nullptr);
  }
}

}  // namespace qh::test
