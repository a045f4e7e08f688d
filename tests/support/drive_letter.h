#pragma once
#include <filesystem>
#include <string>

namespace qh::test {

// A drive letter of its own that leads to `folder` while it lives, as subst or
// a mapped network drive would make one. Wine's own call does nothing: there a
// drive letter is a host link in the prefix's "dosdevices" folder, and the
// links a run cut short left dangling there are swept first. Letters are taken
// one test program at a time. `root()` is empty when none could be made.
class ScopedDriveLetter {
public:
  explicit ScopedDriveLetter(const std::filesystem::path& folder);
  ~ScopedDriveLetter();
  ScopedDriveLetter(const ScopedDriveLetter&) = delete;
  ScopedDriveLetter& operator=(const ScopedDriveLetter&) = delete;

  // "X:\" for the letter made.
  const std::wstring& root() const { return root_; }

private:
  void* letters_ = nullptr;  // the named mutex that hands out the letters, while held
  std::wstring root_;
  std::wstring hostLink_;    // under Wine
  std::wstring hostTarget_;  // where the link leads, as the host names it
};

}  // namespace qh::test
