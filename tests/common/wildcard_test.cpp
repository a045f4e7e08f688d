#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "common/wildcard.h"
#include "support/import_patch.h"

namespace qh {
namespace {

// The plain reading of a pattern with folders, trying every split at every
// star: slow, and plainly right, to hold the quick matcher against.
bool SlowMatch(std::wstring_view pattern, std::wstring_view text, bool nameStart = true) {
  if (pattern.empty()) return text.empty();
  if (pattern.front() == L'*') {
    const size_t stars = std::min(pattern.find_first_not_of(L'*'), pattern.size());
    const bool across = stars > 1;
    const std::wstring_view rest = pattern.substr(stars);
    if (across && nameStart && rest.starts_with(L'/') && SlowMatch(rest.substr(1), text, true)) return true;
    for (size_t taken = 0;; ++taken) {
      if (SlowMatch(rest, text.substr(taken), false)) return true;
      if (taken == text.size() || (!across && text[taken] == L'/')) return false;
    }
  }
  if (text.empty()) return false;
  const wchar_t p = pattern.front();
  if (p == L'?' ? text.front() == L'/' : AsciiLower(p) != AsciiLower(text.front())) return false;
  return SlowMatch(pattern.substr(1), text.substr(1), p == L'/');
}

// Every text of up to `longest` characters drawn from `alphabet`.
std::vector<std::wstring> AllTexts(std::wstring_view alphabet, size_t longest) {
  std::vector<std::wstring> texts = {L""};
  for (size_t at = 0; at < texts.size(); ++at)
    if (texts[at].size() < longest)
      for (wchar_t c : alphabet) texts.push_back(texts[at] + c);
  return texts;
}

// The quick matcher keeps only the last star of each kind: every short
// pattern against every short path shows whether that ever loses a match.
TEST(WildcardTest, AgreesWithTryingEverySplit) {
  const std::vector<std::wstring> patterns = AllTexts(L"aB/*?", 5);
  const std::vector<std::wstring> paths = AllTexts(L"ab/", 5);
  for (const std::wstring& pattern : patterns)
    for (const std::wstring& path : paths)
      ASSERT_EQ(MatchesWildcard(path, pattern, L'/'), SlowMatch(pattern, path))
          << testing::PrintToString(pattern) << " ~ " << testing::PrintToString(path);
}

int gComparisons = 0;
decltype(&CompareStringOrdinal) gCompare = nullptr;

int WINAPI CountedCompare(LPCWCH a, int aLength, LPCWCH b, int bLength, BOOL ignoreCase) {
  ++gComparisons;
  return gCompare(a, aLength, b, bLength, ignoreCase);
}

// A "**" followed by a "*" against a long path costs at most one step per
// character of the text and of the pattern. The steps are counted as the
// comparisons of a pattern character with a text character in other letter
// case: running the name's star again from the start at each character the
// "**" took cost the text's length times the name's times the pattern's.
TEST(WildcardTest, AStarAfterADoubleStarIsNotRunAgainAtEachCharacter) {
  test::ScopedImportPatch patch("kernel32.dll", "CompareStringOrdinal", reinterpret_cast<void*>(&CountedCompare),
                                reinterpret_cast<void**>(&gCompare));
  ASSERT_TRUE(patch.patched());
  const std::wstring name(250, L'A');
  const struct {
    std::wstring pattern, path;
    bool matches;
  } cases[] = {
      {L"**a*b", name + L"/" + name, false},
      {L"**a*b", name + L"/" + name + L"B", true},
      {L"**a*a*b", name + L"/" + name, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.pattern));
    gComparisons = 0;
    EXPECT_EQ(MatchesWildcard(c.path, c.pattern, L'/'), c.matches);
    EXPECT_LE(static_cast<size_t>(gComparisons), c.path.size() * c.pattern.size());
    // Every "A" of the first name meets the pattern's "a" at least once: fewer
    // counted would mean the count missed the matcher's work, and the bound
    // above held of nothing.
    EXPECT_GE(static_cast<size_t>(gComparisons), name.size());
  }
}

}  // namespace
}  // namespace qh
