/*
 * Turns a pattern's backslashes into slashes and drops one leading slash, then matches with "/" as
 * the folder separator.
 */
#include "tools/package_glob.h"

#include <string>

#include "common/wildcard.h"

namespace qh {

bool MatchesPackageGlob(std::wstring_view pattern, std::wstring_view path) {
  std::wstring normalized(pattern);
  for (wchar_t& c : normalized)
    if (c == L'\\') c = L'/';
  if (normalized.starts_with(L'/')) normalized.erase(0, 1);
  // No slash left, so "*.js" meets "lib/a.js" as "a.js".
  if (normalized.find(L'/') == std::wstring::npos) {
    size_t slash = path.rfind(L'/');
    if (slash != std::wstring_view::npos) path.remove_prefix(slash + 1);
  }
  return MatchesWildcard(path, normalized, L'/');
}

}  // namespace qh
