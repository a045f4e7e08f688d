#pragma once
#include <filesystem>
#include <string>

#include "support/exclusive_resource.h"

namespace qh::test {

// A drive letter of its own that leads to `folder` while it lives, as subst or
// a mapped network drive would make one. Wine's own call does nothing: there a
// drive letter is a host link in the prefix's "dosdevices" folder, and the
// links a run cut short left dangling there are swept first. Letters are taken
// one test program at a time, under the test lock of the drive letters (which
// fails the test when another program keeps them). `root()` is empty when no
// letter could be made.
class ScopedDriveLetter {
public:
  explicit ScopedDriveLetter(const std::filesystem::path& folder);
  ~ScopedDriveLetter();
  ScopedDriveLetter(const ScopedDriveLetter&) = delete;
  ScopedDriveLetter& operator=(const ScopedDriveLetter&) = delete;

  // "X:\" for the letter made.
  const std::wstring& root() const { return root_; }

private:
  ExclusiveResource letters_{L"QuillhavenTestDriveLetters", LockRank::DriveLetters};
  std::wstring root_;
  std::wstring hostLink_;    // under Wine
  std::wstring hostTarget_;  // where the link leads, as the host names it
};

}  // namespace qh::test
