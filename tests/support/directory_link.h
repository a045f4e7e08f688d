#pragma once
#include <filesystem>

namespace qh::test {

// A link to a folder, removed again (the link, never what it leads to) when
// the object goes. Wine's own link call does nothing and Wine only shows links
// made on the host's side, so under Wine the host's tools make and remove it.
class ScopedDirectoryLink {
public:
  ScopedDirectoryLink(std::filesystem::path link, const std::filesystem::path& target);
  ~ScopedDirectoryLink();
  ScopedDirectoryLink(const ScopedDirectoryLink&) = delete;
  ScopedDirectoryLink& operator=(const ScopedDirectoryLink&) = delete;

  bool made() const { return made_; }

private:
  std::filesystem::path link_;
  bool made_ = false;
};

}  // namespace qh::test
