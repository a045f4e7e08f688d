#include "common/wildcard.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace qh {
namespace {

bool SameCharacter(wchar_t patternCharacter, wchar_t textCharacter) {
  return patternCharacter == textCharacter ||
         CompareStringOrdinal(&patternCharacter, 1, &textCharacter, 1, TRUE) == CSTR_EQUAL;
}

enum class Kind {
  Character,  // matches itself, letter case ignored
  AnyOne,     // "?"
  NameStar,   // "*": any run within one name
  AnyStar,    // "**": any run across separators
};

struct Step {
  Kind kind = Kind::Character;
  wchar_t character = 0;
  // "**" with a separator right after it, at the start of a name: the two may
  // also match nothing at all, no folder.
  bool mayMatchNoFolder = false;
};

// A run of stars is one step: "*" within a name, two or more across them (any
// run when there is no separator).
std::vector<Step> StepsOf(std::wstring_view pattern, wchar_t separator) {
  std::vector<Step> steps;
  for (size_t at = 0; at < pattern.size();) {
    if (pattern[at] != L'*') {
      steps.push_back({pattern[at] == L'?' ? Kind::AnyOne : Kind::Character, pattern[at]});
      ++at;
      continue;
    }
    size_t end = at + 1;
    while (end < pattern.size() && pattern[end] == L'*') ++end;
    const bool across = !separator || end - at > 1;
    const bool nameStart = at == 0 || pattern[at - 1] == separator;
    steps.push_back({across ? Kind::AnyStar : Kind::NameStar, L'*',
                     across && separator && nameStart && end < pattern.size() && pattern[end] == separator});
    at = end;
  }
  return steps;
}

// How the text read so far can stand at a step: arrived there just now, or
// inside a star that has taken characters.
constexpr char kArrived = 1;
constexpr char kInside = 2;

// Adds every step that can be reached from those in `at` without taking a
// character: past a star, and past a star and its separator where the two
// match no folder, which only a star just arrived at can. Steps only lead
// forward, so one pass does.
void Close(const std::vector<Step>& steps, std::vector<char>& at) {
  for (size_t i = 0; i < steps.size(); ++i) {
    if (!at[i] || (steps[i].kind != Kind::NameStar && steps[i].kind != Kind::AnyStar)) continue;
    at[i + 1] |= kArrived;
    if ((at[i] & kArrived) && steps[i].mayMatchNoFolder) at[i + 2] |= kArrived;
  }
}

}  // namespace

// Every step of the pattern that the text read so far can have reached, kept
// as a set: each character of the text moves the whole set once, so no step is
// ever tried twice for the same character, however the stars are placed.
bool MatchesWildcard(std::wstring_view text, std::wstring_view pattern, wchar_t separator) {
  const std::vector<Step> steps = StepsOf(pattern, separator);
  std::vector<char> at(steps.size() + 1, 0), next(steps.size() + 1, 0);
  at[0] = kArrived;
  Close(steps, at);
  for (const wchar_t c : text) {
    std::fill(next.begin(), next.end(), 0);
    bool any = false;
    const bool inName = !separator || c != separator;
    for (size_t i = 0; i < steps.size(); ++i) {
      if (!at[i]) continue;
      switch (steps[i].kind) {
        case Kind::Character:
          if (SameCharacter(steps[i].character, c)) next[i + 1] |= kArrived, any = true;
          break;
        case Kind::AnyOne:
          if (inName) next[i + 1] |= kArrived, any = true;
          break;
        case Kind::NameStar:
          if (inName) next[i] |= kInside, any = true;
          break;
        case Kind::AnyStar:
          next[i] |= kInside, any = true;
          break;
      }
    }
    if (!any) return false;
    Close(steps, next);
    at.swap(next);
  }
  return at[steps.size()] != 0;
}

}  // namespace qh
