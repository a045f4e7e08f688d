#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "common/failure.h"
#include "common/text.h"
#include "common/text_file.h"
#include "support/scratch.h"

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

// Address space for a text longer than an int counts, only its first page
// backed: a conversion that reads past "abc" ends the test, and one that cut the
// size to an int would answer empty or "abc" for the whole.
class LongTextView {
public:
  explicit LongTextView(size_t bytes)
      : base_(static_cast<char*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS))), bytes_(bytes) {
    if (base_) VirtualAlloc(base_, 4096, MEM_COMMIT, PAGE_READWRITE);
    if (base_) std::memcpy(base_, "a\0b\0c\0", 6);
  }
  ~LongTextView() {
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
  }
  LongTextView(const LongTextView&) = delete;
  LongTextView& operator=(const LongTextView&) = delete;
  bool reserved() const { return base_ != nullptr; }
  std::string_view Bytes(size_t size) const { return {base_, size}; }
  std::wstring_view Wide(size_t size) const { return {reinterpret_cast<const wchar_t*>(base_), size}; }

private:
  char* base_;
  size_t bytes_;
};

TEST(Utf8Test, RefusesTextLongerThanTheSystemConvertsAtOnce) {
  const size_t kPastFourGiB = (size_t{1} << 32) + 3;
  const LongTextView view(2 * kPastFourGiB);
  ASSERT_TRUE(view.reserved());
  for (const size_t size : {size_t{1} << 31, kPastFourGiB}) {
    SCOPED_TRACE(size);
    EXPECT_THROW(Utf8ToWide(view.Bytes(size)), Failure);
    EXPECT_THROW(Utf8ToWideStrict(view.Bytes(size)), Failure);
    EXPECT_THROW(AnsiToWide(view.Bytes(size)), Failure);
    EXPECT_THROW(WideToUtf8(view.Wide(size)), Failure);
  }
  EXPECT_EQ(WideToUtf8(view.Wide(3)), "abc");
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

// The start reads files the page wrote: one that is not a short text file
// reads as none, never as its first bytes and never as a failure.
TEST(ReadShortTextFileTest, AnythingButAShortFileIsNoFile) {
  test::ScratchFolder folder;
  std::filesystem::create_directories(folder.path() / L"folder.txt");
  struct Case {
    const char* name;
    std::wstring file;
    std::string bytes;  // written unless the file is there already
    std::optional<std::wstring> text;
  };
  const Case cases[] = {
      {"with a mark", L"mark.txt", "\xEF\xBB\xBFmulti\r\n", L"multi\r\n"},
      {"at the limit", L"limit.txt", std::string(16, 'a'), std::wstring(16, L'a')},
      {"past the limit", L"long.txt", "single" + std::string(11, ' '), std::nullopt},
      {"missing", L"missing.txt", {}, std::nullopt},
      {"a folder", L"folder.txt", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) folder.Write(c.file, c.bytes);
    EXPECT_EQ(ReadShortTextFile((folder.path() / c.file).wstring(), 16), c.text);
  }
}

TEST(Hex8Test, PrintsEightUpperCaseDigits) {
  EXPECT_EQ(Hex8(0), L"00000000");
  EXPECT_EQ(Hex8(0xDE1F1DAB), L"DE1F1DAB");
}

TEST(UnicodeEscapeTest, WritesFourUpperCaseDigitsWhateverTheUnit) {
  EXPECT_EQ(UnicodeEscape(L'\0'), L"\\u0000");
  EXPECT_EQ(UnicodeEscape(L'\x1F'), L"\\u001F");
  EXPECT_EQ(UnicodeEscape(L'\xDC0A'), L"\\uDC0A");  // half of a pair
  EXPECT_EQ(UnicodeEscape(L'\xFFFF'), L"\\uFFFF");
}

}  // namespace
}  // namespace qh
