#include <gtest/gtest.h>

#include "common/text.h"
#include "common/text_file.h"

namespace qh {
namespace {

TEST(TrimTest, RemovesBlanksAndControlCharactersAtBothEnds) {
  EXPECT_EQ(Trim(L" \t\r\n single \r\n\x01"), L"single");
  EXPECT_EQ(Trim(L"a b"), L"a b");
  EXPECT_EQ(Trim(L"\r\n"), L"");
  EXPECT_EQ(Trim(L""), L"");
}

TEST(CutToLengthTest, NeverEndsBetweenTheHalvesOfACharacter) {
  const std::wstring clef = L"ab\U0001D11E";  // a, b, then one character in two code units
  struct Case {
    size_t limit;
    std::wstring expected;
  };
  const Case cases[] = {{0, L""}, {2, L"ab"}, {3, L"ab"}, {4, clef}, {10, clef}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    EXPECT_EQ(CutToLength(clef, c.limit), c.expected);
  }
  EXPECT_EQ(CutToLength(L"\U0001D11E", 1), L"");
}

TEST(EqualsIgnoreAsciiCaseTest, FoldsOnlyAsciiLetters) {
  EXPECT_TRUE(EqualsIgnoreAsciiCase(L"--new-Window", L"--NEW-WINDOW"));
  EXPECT_FALSE(EqualsIgnoreAsciiCase(L"\u00E9", L"\u00C9"));
  EXPECT_FALSE(EqualsIgnoreAsciiCase(L"abc", L"abcd"));
}

TEST(Utf8Test, RoundTripsAndRefusesInvalidBytesWhenStrict) {
  std::wstring text = L"caf\u00E9 \U0001F600";
  EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
  EXPECT_FALSE(Utf8ToWideStrict("\xC3\x28").has_value());
  EXPECT_EQ(Utf8ToWideStrict("ok").value(), L"ok");
}

TEST(DecodeTextBytesTest, ByteOrderMarkSelectsTheEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
    std::wstring text;
  };
  const Case cases[] = {
      {"utf-8 with mark", "\xEF\xBB\xBFsingle\r\n", L"single\r\n"},
      {"utf-16 le", std::string("\xFF\xFEm\0u\0", 6), L"mu"},
      {"utf-16 be", std::string("\xFE\xFF\0m\0u", 6), L"mu"},
      {"utf-8 without mark", "caf\xC3\xA9", L"caf\u00E9"},
      {"empty", "", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeTextBytes(c.bytes), c.text);
  }
}

TEST(Hex8Test, PrintsEightUpperCaseDigits) {
  EXPECT_EQ(Hex8(0), L"00000000");
  EXPECT_EQ(Hex8(0xDE1F1DAB), L"DE1F1DAB");
}

}  // namespace
}  // namespace qh
