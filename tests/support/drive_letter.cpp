#include "support/drive_letter.h"

#include <windows.h>

#include <chrono>

#include "common/text.h"
#include "support/child_process.h"
#include "support/pump.h"
#include "support/scratch.h"

namespace qh::test {
namespace {

// A host program's end is not reported to us: what it made is watched instead.
constexpr std::chrono::seconds kHostToolTime(5);

bool Exists(const std::filesystem::path& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

ScopedDriveLetter::ScopedDriveLetter(const std::filesystem::path& folder) {
  letters_ = CreateMutexW(nullptr, FALSE, L"QuillhavenTestDriveLetters");
  if (letters_) WaitForSingleObject(letters_, 60000);
  // Not from GetLogicalDrives: under Wine, asking it left the next program the
  // test started unable to find the engine runtime.
  wchar_t letter = 0;
  for (wchar_t candidate = L'Y'; candidate > L'M' && !letter; --candidate)
    if (!Exists(std::wstring{candidate, L':', L'\\'})) letter = candidate;
  if (!letter) return;
  const std::wstring drive = {letter, L':'};
  const std::wstring root = drive + L"\\";
  const std::wstring prefix = GetEnvironmentText(L"WINEPREFIX");
  const std::wstring target = HostName(folder);
  if (!prefix.empty() && !target.empty()) {
    hostLink_ = prefix + L"/dosdevices/" + std::wstring(1, AsciiLower(letter)) + L":";
    ChildProcess ln(L"Z:\\bin\\ln", {L"-s", target, hostLink_});
    if (PumpUntil([&] { return Exists(root); }, kHostToolTime)) root_ = root;
    return;
  }
  if (DefineDosDeviceW(0, drive.c_str(), folder.c_str()) && Exists(root))
    root_ = root;
  else
    DefineDosDeviceW(DDD_REMOVE_DEFINITION, drive.c_str(), nullptr);
}

ScopedDriveLetter::~ScopedDriveLetter() {
  if (!hostLink_.empty()) {
    ChildProcess rm(L"Z:\\bin\\rm", {L"-f", hostLink_});
    if (!root_.empty()) PumpUntil([&] { return !Exists(root_); }, kHostToolTime);
  } else if (!root_.empty()) {
    DefineDosDeviceW(DDD_REMOVE_DEFINITION, root_.substr(0, 2).c_str(), nullptr);
  }
  if (letters_) {
    ReleaseMutex(letters_);
    CloseHandle(letters_);
  }
}

}  // namespace qh::test
