#include "tools/package_glob.h"

#include <string>

#include "common/text.h"

namespace qh {
namespace {

bool Match(std::wstring_view pattern, std::wstring_view text) {
  while (!pattern.empty()) {
    wchar_t p = pattern.front();
    if (p == L'*') {
      bool crossFolders = pattern.starts_with(L"**");
      pattern.remove_prefix(crossFolders ? 2 : 1);
      // "**/" also matches no folder at all.
      if (crossFolders && pattern.starts_with(L'/') && Match(pattern.substr(1), text)) return true;
      for (size_t taken = 0;; ++taken) {
        if (Match(pattern, text.substr(taken))) return true;
        if (taken == text.size() || (!crossFolders && text[taken] == L'/')) return false;
      }
    }
    if (text.empty()) return false;
    if (p == L'?' ? text.front() == L'/' : AsciiLower(p) != AsciiLower(text.front())) return false;
    pattern.remove_prefix(1);
    text.remove_prefix(1);
  }
  return text.empty();
}

}  // namespace

bool MatchesPackageGlob(std::wstring_view pattern, std::wstring_view path) {
  std::wstring normalized(pattern);
  for (wchar_t& c : normalized)
    if (c == L'\\') c = L'/';
  if (normalized.starts_with(L'/')) normalized.erase(0, 1);
  if (normalized.find(L'/') == std::wstring::npos) {
    size_t slash = path.rfind(L'/');
    if (slash != std::wstring_view::npos) path.remove_prefix(slash + 1);
  }
  return Match(normalized, path);
}

}  // namespace qh
