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
