#include <gtest/gtest.h>

#include "bridge/escaping.h"

namespace qh::bridge {
namespace {

TEST(EscapingTest, EachVariantOnLineBreaksQuotesBackslashesAndNul) {
  // CR LF, a lone CR, a lone LF, a quote, a backslash, U+0000 and the two
  // characters older script engines took for line ends.
  const std::wstring text = std::wstring(L"a\r\nb\rc\nd\"e\\f") + L'\0' + L"g\u2028h\u2029i";
  struct Case {
    Escaping escaping;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {Escaping::String, L"a\\r\\nb\\rc\\nd\\\"e\\\\f\\u0000g\\u2028h\\u2029i"},
      {Escaping::LineFolding, L"a\\nb\\nc\\nd\\\"e\\\\f\\u0000g\\u2028h\\u2029i"},
      {Escaping::CarriageReturnDropping, L"a\\nbc\\nd\\\"e\\\\f\\u0000g\\u2028h\\u2029i"},
      {Escaping::LineBreakDropping, L"abcd\\\"e\\\\f\\u0000g\\u2028h\\u2029i"},
      {Escaping::SingleLineMessage, L"a bc d\\\"e\\\\f\\u0000g\\u2028h\\u2029i"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.escaping));
    EXPECT_EQ(Escape(text, c.escaping), c.expected);
  }
}

// Half a surrogate pair reaches the engine as its escape (raw, it would become
// U+FFFD); a whole pair stays as it is.
TEST(EscapingTest, HalfAPairIsWrittenAsItsEscapeAndAWholePairAsItIs) {
  const wchar_t high = 0xD83D, low = 0xDE00;
  struct Case {
    std::wstring text;
    std::wstring escaped;
  };
  const Case cases[] = {
      {{L'a', high, L'b'}, L"a\\uD83Db"},
      {{high}, L"\\uD83D"},
      {{low}, L"\\uDE00"},
      {{high, low}, {high, low}},
      {{low, high}, L"\\uDE00\\uD83D"},
      {{high, high, low}, std::wstring(L"\\uD83D") + high + low},
      {{high, low, low}, std::wstring{high, low} + L"\\uDE00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(Escape(c.text), c.escaped);
  }
  EXPECT_EQ(SingleQuoted(std::wstring{L'\'', low}), L"'\\'\\uDE00'");
}

TEST(EscapingTest, LineFoldingTakesEachBreakOnce) {
  EXPECT_EQ(Escape(L"\r\n\r\n\n\r", Escaping::LineFolding), L"\\n\\n\\n\\n");
  EXPECT_EQ(Escape(L"\n\r", Escaping::String), L"\\n\\r");
}

TEST(EscapingTest, QuotedArrayQuotesEachText) {
  EXPECT_EQ(QuotedArray({}), L"[]");
  EXPECT_EQ(QuotedArray({L"C:\\a\"b", L"x\ny"}), L"[\"C:\\\\a\\\"b\",\"x\\ny\"]");
}

TEST(EscapingTest, QuotedWrapsTheEscapedText) {
  EXPECT_EQ(Quoted(L"C:\\temp\\new"), L"\"C:\\\\temp\\\\new\"");
  EXPECT_EQ(Quoted(L"it's"), L"\"it's\"");
  EXPECT_EQ(SingleQuoted(L"it's \"so\"\r\n"), L"'it\\'s \"so\"\\r\\n'");
  EXPECT_EQ(Quoted(L""), L"\"\"");
  EXPECT_EQ(Quoted(L"x\ny", Escaping::SingleLineMessage), L"\"x y\"");
}

}  // namespace
}  // namespace qh::bridge
