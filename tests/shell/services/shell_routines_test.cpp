/*
 * Table tests for the text conversions in the shell routines: zoom factors both ways, the web-URL
 * test, colour text, edge-position names, ROT13, and selecting a combo item by its text. Each
 * table pairs an input with its expected result, and SCOPED_TRACE names the failing row.
 */
#include <gtest/gtest.h>

#include "shell/services/shell_routines.h"
#include "ui/combo_box.h"

namespace qh {
namespace {

// Both '.' and the given separator are read as the decimal point, but ',' is not read when '.' is
// the separator. Values are clamped to 0.1..5.0, so 9 gives 5 while 0 and -2 give 0.1. Empty,
// non-finite, overflowing, trailing-junk, grouped or non-ASCII-digit text gives 1.0. Surrounding
// spaces and a leading plus are accepted.
TEST(ZoomTextTest, ReadsUnderEitherSeparatorAndKeepsTheRange) {
  struct Case {
    const wchar_t* text;
    wchar_t separator;
    double expected;
  };
  const Case cases[] = {
      {L"1.5", L'.', 1.5},   {L"1,5", L'.', 1.0},  {L"1.5", L',', 1.5},   {L"1,5", L',', 1.5},
      {L"9", L'.', 5.0},     {L"0", L'.', 0.1},    {L"-2", L'.', 0.1},    {L"", L'.', 1.0},
      {L"nan", L'.', 1.0},   {L"inf", L',', 1.0},  {L"1e400", L'.', 1.0}, {L"2e-1", L'.', 0.2},
      {L" 2.5 ", L'.', 2.5}, {L"+1.25", L'.', 1.25}, {L"1.5x", L'.', 1.0}, {L"banana", L'.', 1.0},
      {L"1.000,5", L',', 1.0}, {L"\x0661", L'.', 1.0},
  };
  for (const Case& c : cases) {
    // The cast to char prints the separator correctly only because the separators used here are
    // ASCII.
    SCOPED_TRACE(testing::Message() << "\"" << c.text << "\" with '" << static_cast<char>(c.separator) << "'");
    EXPECT_DOUBLE_EQ(StrToZoomFactor(c.text, c.separator), c.expected);
  }
}

// The text has no trailing zeros and always uses a point. Reading it back with ',' as the
// separator shows that the point is still accepted. The comparison is exact, so 1/3 must be
// written with enough digits to come back unchanged.
TEST(ZoomTextTest, WritesShortestTextWithAPointThatReadsBack) {
  EXPECT_EQ(ZoomFactorToStr(1.5), L"1.5");
  EXPECT_EQ(ZoomFactorToStr(1.0), L"1");
  EXPECT_EQ(ZoomFactorToStr(0.1), L"0.1");
  for (double factor : {0.1, 0.25, 1.0 / 3.0, 1.1, 4.999}) {
    SCOPED_TRACE(factor);
    EXPECT_EQ(StrToZoomFactor(ZoomFactorToStr(factor), L','), factor);
  }
}

// Schemes match in any case, and ftp counts as a web scheme here. A single slash, a leading space,
// a bare host, mailto and file do not count.
TEST(IsWebUrlTest, OnlyWebSchemesInAnyCase) {
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"HTTPS://EXAMPLE.ORG/", true}, {L"http://a", true},          {L"Ftp://files.example.org", true},
      {L"www.example.org", false},     {L"mailto:a@example.org", false}, {L"file:///C:/a.txt", false},
      {L"https:/example.org", false},  {L"", false},                 {L" http://a", false},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(IsWebUrl(text), expected);
  }
}

// Names are matched in any case. The text may be decimal, '$' hex, 0x hex, or bare hex that is not
// a decimal number: "FF8000" is hex, while "10" stays decimal. -1 wraps to 0xFFFFFFFF. Values over
// 32 bits and trailing spaces fail.
TEST(TryStrToColorTest, NamesNumbersAndBareHexadecimal) {
  struct Case {
    const wchar_t* text;
    std::optional<ui::Color> expected;
  };
  const Case cases[] = {
      {L"clRed", ui::clRed},          {L"255", ui::clRed},          {L"clbtnface", ui::clBtnFace},
      {L"FF8000", 0xFF8000},           {L"$000C0C0C", 0x0C0C0C},     {L"0x10", 0x10},
      {L"-1", 0xFFFFFFFF},             {L"$FFFFFFFF", 0xFFFFFFFF},   {L"10", 10},
      {L"banana", std::nullopt},       {L"", std::nullopt},          {L"$", std::nullopt},
      {L"$1FFFFFFFF", std::nullopt},   {L"99999999999", std::nullopt}, {L"12 ", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Colour is preset so that each failing case can show the output is left untouched.
    ui::Color color = 0x123456;
    EXPECT_EQ(TryStrToColor(c.text, color), c.expected.has_value());
    EXPECT_EQ(color, c.expected.value_or(0x123456));
  }
}

// Names map exactly both ways, and parsing ignores case. Unknown or empty text gives epLeft, and
// an out-of-range position is written as "epLeft".
TEST(EdgePositionTest, NamesBothWays) {
  const std::pair<TEdgePosition, const wchar_t*> names[] = {
      {epLeft, L"epLeft"}, {epTop, L"epTop"}, {epRight, L"epRight"}, {epBottom, L"epBottom"}};
  for (const auto& [position, name] : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(EdgePositionToStr(position), name);
    EXPECT_EQ(StrToEdgePosition(name), position);
  }
  EXPECT_EQ(StrToEdgePosition(L"EPBOTTOM"), epBottom);
  EXPECT_EQ(StrToEdgePosition(L"bottom"), epLeft);
  EXPECT_EQ(StrToEdgePosition(L""), epLeft);
  EXPECT_EQ(EdgePositionToStr(static_cast<TEdgePosition>(7)), L"epLeft");
}

// Only ASCII letters rotate, each keeping its case, so accented letters, digits and punctuation
// pass through. Rotating twice restores the text.
TEST(Rot13Test, RotatesAsciiLettersOnly) {
  EXPECT_EQ(Rot13(L"abc"), L"nop");
  EXPECT_EQ(Rot13(L"NOPz"), L"ABCm");
  EXPECT_EQ(Rot13(L"\u00C4 1-2!"), L"\u00C4 1-2!");
  std::wstring text = L"Hello, World \u00E9";
  Rot13InPlace(text);
  EXPECT_EQ(text, L"Uryyb, Jbeyq \u00E9");
  EXPECT_EQ(Rot13(text), L"Hello, World \u00E9");
}

// The match is exact and case-sensitive. With "two" at indices 1 and 3, the first one, 1, is
// chosen. Text that matches nothing clears the selection to -1.
TEST(SelectComboItemByTextTest, FirstExactMatchOrNone) {
  ui::ComboBox combo(nullptr);
  combo.SetItems({L"One", L"two", L"Two", L"two"});
  SelectComboItemByText(combo, L"two");
  EXPECT_EQ(combo.ItemIndex(), 1);
  SelectComboItemByText(combo, L"Two");
  EXPECT_EQ(combo.ItemIndex(), 2);
  SelectComboItemByText(combo, L"TWO");
  EXPECT_EQ(combo.ItemIndex(), -1);
}

}  // namespace
}  // namespace qh
