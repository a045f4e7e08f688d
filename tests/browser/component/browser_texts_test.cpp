/*
 * Unit tests for the pure helpers behind the browser component: zoom step lookup and factor
 * validation, decoding of script and DevTools results, DevTools parameters for key events and for
 * clearing origin data, profile name filtering, and clamping a position to the desktop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "browser/component/browser.h"
#include "browser/component/browser_texts.h"

namespace qh {
namespace {

TEST(ZoomSteps, AReportedFactorSnapsToTheNearestStepTheLowerOnATie) {
  struct Case {
    double factor;
    int step;
  } cases[] = {{1.0, 6}, {1.2, 8}, {0.31, 1}, {0.825, 4}, {1.1, 7}, {0.1, 0}, {9.0, 15}, {0.25, 0}, {5.0, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    // Steps are looked up in percent, hence the factor times 100.
    EXPECT_EQ(NearestZoomStep(c.factor * 100), c.step);
  }
}

TEST(ZoomSteps, AFactorReadBackWithRoundingStillEqualsItsStep) {
  // 1.1 x 100 is 110.00000000000001 in doubles.
  EXPECT_EQ(ZoomStepEqualTo(1.1 * 100), 7);
  EXPECT_EQ(ZoomStepEqualTo(0.33 * 100), 1);
  // 120 % matches no step, so the between-steps value comes back instead of a step index.
  EXPECT_EQ(ZoomStepEqualTo(120), kZoomBetweenSteps);
}

TEST(ZoomSteps, BetweenStepsUpAndDownGoToTheNeighboursAndStopAtTheEnds) {
  struct Case {
    double pct;
    int above, below;
  } cases[] = {{120, 8, 7}, {20, 0, 16}, {700, 16, 15}, {26, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pct);
    EXPECT_EQ(ZoomStepAbove(c.pct), c.above);
    EXPECT_EQ(ZoomStepBelow(c.pct), c.below);
  }
}

TEST(ZoomSteps, OnlyAFinitePositiveFactorIsSent) {
  EXPECT_TRUE(IsSendableZoomFactor(0.25));
  // Zero, negative, NaN and infinite factors are all refused.
  for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(IsSendableZoomFactor(bad));
  }
}

TEST(ScriptResults, AnEncodedStringIsDecodedAndUnquoted) {
  struct Case {
    const wchar_t* raw;
    const wchar_t* decoded;
  } cases[] = {
      {L"\"%3Chtml%3E%3Cbody%3Ea%20b%3C%2Fbody%3E%3C%2Fhtml%3E\"", L"<html><body>a b</body></html>"},
      {L"\"%C3%A9t%C3%A9\"", L"\u00e9t\u00e9"},
      {L"\"\"", L""},
      {L"\"", L""},
      {L"null", L"null"},
      {L"\"a+b\"", L"a b"},
  };
  // Surrounding quotes are stripped, percent escapes are decoded as UTF-8 and a plus reads as a
  // space; a lone quote gives empty text, and unquoted text such as null is returned as it is.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(DecodeScriptResult(c.raw), c.decoded);
  }
}

TEST(ScriptResults, OnlyADataMemberOfAnObjectIsExtracted) {
  wvstring data = L"untouched";
  EXPECT_TRUE(ExtractJsonData(L"{\"data\": \"MIME-Version: 1.0\"}", data));
  EXPECT_EQ(data, L"MIME-Version: 1.0");
  // Empty input, an object without "data", an array, a truncated object and a bare string are all
  // refused.
  for (const wchar_t* bad : {L"", L"{}", L"[1]", L"{\"data\": ", L"\"data\""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ExtractJsonData(bad, data));
  }
}

// Only the type and the members that were set are written, each time in the same order.
TEST(KeyEvents, OnlyTheMembersSetAreWrittenInTheirOrder) {
  TWVKeyEvent typed;
  typed.type_ = ketChar;
  typed.text = L"a";
  EXPECT_EQ(KeyEventParameters(typed), L"{\"type\": \"char\", \"text\": \"a\"}");

  TWVKeyEvent full;
  full.type_ = ketKeyUp;
  full.modifiers = 256;
  full.timestamp = 5;
  // A quote in the text is written escaped as \".
  full.text = L"\"";
  full.unmodifiedtext = L"u";
  full.keyIdentifier = L"k";
  full.code = L"KeyA";
  full.key = L"a";
  full.windowsVirtualKeyCode = 114;
  // Written as a signed number: 0xC03D0001 read as int32 is 3225223169 minus 2^32, which is
  // -1069744127.
  full.nativeVirtualKeyCode = static_cast<int32_t>(0xC03D0001u);
  full.autoRepeat = full.isKeypad = full.isSystemKey = true;
  full.location = 1;
  EXPECT_EQ(KeyEventParameters(full),
            L"{\"type\": \"keyUp\", \"modifiers\": 256, \"timestamp\": 5, \"text\": \"\\\"\", "
            L"\"unmodifiedtext\": \"u\", \"keyIdentifier\": \"k\", \"code\": \"KeyA\", \"key\": \"a\", "
            L"\"windowsVirtualKeyCode\": 114, \"nativeVirtualKeyCode\": -1069744127, \"autoRepeat\": true, "
            L"\"isKeypad\": true, \"isSystemKey\": true, \"location\": 1}");
}

TEST(ClearDataForOrigin, TheOriginIsEscapedAndEachStorageTypeNamed) {
  EXPECT_EQ(ClearDataForOriginParameters(L"https://a.example", cdstAll),
            L"{\"origin\": \"https://a.example\", \"storageTypes\": \"all\"}");
  // Quotes in the origin are escaped, so the injected text stays inside the origin and only one
  // storageTypes member is written.
  EXPECT_EQ(ClearDataForOriginParameters(L"x\", \"storageTypes\": \"cookies", cdstLocalStorage),
            L"{\"origin\": \"x\\\", \\\"storageTypes\\\": \\\"cookies\", \"storageTypes\": \"local_storage\"}");
  EXPECT_EQ(ClearDataForOriginParameters(L"o", cdstServiceWorkers),
            L"{\"origin\": \"o\", \"storageTypes\": \"service_workers\"}");
}

TEST(ProfileNames, UnsafeCharactersGoAndTheNameIsCutThenTrimmed) {
  // The "!" goes, then trailing dots and spaces are trimmed; leading spaces stay.
  EXPECT_EQ(FilterProfileName(L"  My Profile!.. "), L"  My Profile");
  // é, the slash and the colon are all dropped.
  EXPECT_EQ(FilterProfileName(L"a\u00e9b/c:d"), L"abcd");
  std::wstring longName = std::wstring(62, L'x') + L"  . yyyy";
  // The cut falls within the spaces and dot after the 62 x's, and the trim then removes them, so
  // the y's never survive.
  EXPECT_EQ(FilterProfileName(longName), std::wstring(62, L'x'));
}

TEST(DesktopClamping, APositionStaysOnTheDesktopCountedFromItsOwnEdges) {
  struct Case {
    int position, size, start, extent, expected;
  } cases[] = {
      {-200, 800, 0, 1920, 0},      // before the left edge
      {5000, 800, 0, 1920, 1120},   // past the right edge
      {100, 800, 0, 1920, 100},     // fits
      {-1500, 800, -1920, 3840, -1500},  // on a monitor left of the primary one
      {-3000, 800, -1920, 3840, -1920},
      {50, 2500, 0, 1920, -580},    // larger than the desktop: the far edge wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    // The position is raised to start, then lowered to start + extent - size, so the far edge wins
    // when the form is wider than the desktop: 1920 - 2500 gives -580.
    EXPECT_EQ(ClampToDesktop(c.position, c.size, c.start, c.extent), c.expected);
  }
}

}  // namespace
}  // namespace qh
