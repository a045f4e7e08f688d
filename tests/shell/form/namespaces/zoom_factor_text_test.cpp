/*
 * Checks the zoom factor text helpers. Parsing accepts only plain, positive, finite numbers, and
 * formatting writes the shortest form with a full stop as the point.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/form/namespaces/zoom_factor_text.h"

namespace qh::bridge {
namespace {

TEST(ZoomFactorTextTest, OnlyFactorsThePageCanBeShownAt) {
  struct Case {
    const wchar_t* text;
    std::optional<double> factor;
  } cases[] = {
      {L"1.5", 1.5}, {L"2", 2.0},   {L"0.25", 0.25},       {L"1e0", 1.0},         {L"0", std::nullopt},
      {L"-1", std::nullopt},        {L"abc", std::nullopt}, {L"1e400", std::nullopt}, {L"inf", std::nullopt},
      {L"nan", std::nullopt},       {L"", std::nullopt},    {L" 1", std::nullopt},  {L"1.5x", std::nullopt},
      {L"1,5", std::nullopt},       {L"+1", std::nullopt},  {L"0x2", std::nullopt}, {L"true", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    // A leading space, a sign, trailing text, a comma for the point, hex and an out-of-range
    // exponent all come back as none.
    EXPECT_EQ(ZoomFactorFromText(c.text), c.factor);
  }
}

TEST(ZoomFactorTextTest, ShortestFormWithAFullStop) {
  struct Case {
    double factor;
    const wchar_t* text;
  } cases[] = {
      {1.0, L"1"}, {1.5, L"1.5"}, {1.25, L"1.25"}, {0.8, L"0.8"}, {1.1, L"1.1"}, {1.0 / 3, L"0.333333333333333"},
      {0.25, L"0.25"}, {5.0, L"5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    // Whole factors drop the point, and 1/3 is cut to fifteen significant digits.
    EXPECT_EQ(ZoomFactorText(c.factor), c.text);
  }
}

}  // namespace
}  // namespace qh::bridge
