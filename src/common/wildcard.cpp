#include "common/wildcard.h"

#include <windows.h>

namespace qh {
namespace {

constexpr size_t kNone = std::wstring_view::npos;

bool SameCharacter(wchar_t patternCharacter, wchar_t textCharacter) {
  return patternCharacter == textCharacter ||
         CompareStringOrdinal(&patternCharacter, 1, &textCharacter, 1, TRUE) == CSTR_EQUAL;
}

enum class Reach {
  Name,     // "*": within one name
  Any,      // "**": across separators
  Folders,  // "**/" at the start of a name: nothing, or whole folders
};

// A star in the pattern, and where in the text its run ends for now.
struct Star {
  size_t after = kNone;  // the pattern position after the star
  size_t runEnd = 0;
  Reach reach = Reach::Name;
};

// The star that starts at `at` (a "*"): how far it reaches and its length.
Star ReadStar(std::wstring_view pattern, size_t at, wchar_t separator) {
  size_t end = at + 1;
  while (end < pattern.size() && pattern[end] == L'*') ++end;
  Reach reach = separator && end - at == 1 ? Reach::Name : Reach::Any;
  if (reach == Reach::Any && separator && (at == 0 || pattern[at - 1] == separator) && end < pattern.size() &&
      pattern[end] == separator) {
    reach = Reach::Folders;
    ++end;
  }
  return {end, 0, reach};
}

}  // namespace

// Two pointers and the last star: on a mismatch the last star takes one more
// character (a name's star never a separator) and matching goes on from there.
// A star that crosses separators is remembered apart: when the name's star can
// take no more, that one takes more instead, and the stars after it start over.
// Trying every split at every star instead grew exponentially with the stars.
bool MatchesWildcard(std::wstring_view text, std::wstring_view pattern, wchar_t separator) {
  Star inName, across;
  size_t t = 0, p = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      Star star = ReadStar(pattern, p, separator);
      star.runEnd = t;
      p = star.after;
      if (star.reach == Reach::Name) {
        inName = star;
      } else {
        across = star;
        inName = {};
      }
    } else if (p < pattern.size() &&
               (pattern[p] == L'?' ? !separator || text[t] != separator : SameCharacter(pattern[p], text[t]))) {
      ++p;
      ++t;
    } else if (inName.after != kNone && text[inName.runEnd] != separator) {
      t = ++inName.runEnd;
      p = inName.after;
    } else if (across.after != kNone) {
      if (across.reach == Reach::Any) {
        ++across.runEnd;
      } else {
        const size_t next = text.find(separator, across.runEnd);
        if (next == kNone) return false;
        across.runEnd = next + 1;
      }
      t = across.runEnd;
      p = across.after;
      inName = {};
    } else {
      return false;
    }
  }
  // The rest of the pattern must match nothing: stars alone.
  while (p < pattern.size() && pattern[p] == L'*') p = ReadStar(pattern, p, separator).after;
  return p == pattern.size();
}

}  // namespace qh
