// The engine's clock and the layer's local date-times: seconds since 1970 UTC
// and ISO 8601 texts, in time zones given to the conversion.
#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>

#include <cmath>

#include "browser/date_time.h"

namespace qh::test {
namespace {

// Bias is in minutes with UTC = local time + bias, so -120 is two hours east of UTC; the zeroed
// standard and daylight dates give no summer rule.
TIME_ZONE_INFORMATION FixedZone(LONG bias) {
  TIME_ZONE_INFORMATION zone{};
  zone.Bias = bias;
  return zone;
}

// Central European time: one hour east of UTC, two in summer (last Sunday of
// March at 02:00 to last Sunday of October at 03:00).
TIME_ZONE_INFORMATION CentralEurope() {
  TIME_ZONE_INFORMATION zone{};
  zone.Bias = -60;
  // Both dates are yearly rules: year 0, then month, weekday 0, occurrence 5 for the last such
  // weekday, and the hour. DaylightBias is added to Bias in summer, so the zone is -120 minutes
  // from UTC then.
  zone.StandardDate = {0, 10, 0, 5, 3, 0, 0, 0};
  zone.DaylightDate = {0, 3, 0, 5, 2, 0, 0, 0};
  zone.DaylightBias = -60;
  return zone;
}

// The date-time as the system's automation date (the same day count), plus milliseconds.
TDateTime DateTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second = 0, WORD millis = 0) {
  // The day of the week is left at 0. Milliseconds are added afterwards as a fraction of a day
  // (86,400,000 ms per day). If the conversion fails, value stays 0.
  SYSTEMTIME time{year, month, 0, day, hour, minute, second, 0};
  double value = 0;
  SystemTimeToVariantTime(&time, &value);
  return value + millis / 86'400'000.0;
}

// The tolerance for comparing day fractions: a result that is off by one whole millisecond still
// fails.
constexpr double kHalfAMillisecond = 0.5 / 86'400'000.0;

TEST(DateTime, LocalDateTimesBecomeWholeSecondsSince1970Utc) {
  const TIME_ZONE_INFORMATION utcPlus2 = FixedZone(-120);
  const TIME_ZONE_INFORMATION utcMinus5 = FixedZone(300);
  const TIME_ZONE_INFORMATION europe = CentralEurope();
  struct Case {
    const char* trace;
    TDateTime local;
    const TIME_ZONE_INFORMATION* zone;
    int64_t seconds;
  };
  // Worked case: 2024-05-01 12:00 two hours east is 10:00 UTC, which is 1714521600 for the day
  // plus 36000, giving 1714557600. Fractions go toward zero: 01:59:58.500 two hours east is -1.5
  // s, which gives -1, not -2.
  const Case cases[] = {
      {"the epoch two hours east", DateTime(1970, 1, 1, 2, 0), &utcPlus2, 0},
      {"a spring morning two hours east", DateTime(2024, 5, 1, 12, 0), &utcPlus2, 1714557600},
      {"the same instant five hours west", DateTime(2024, 5, 1, 5, 0), &utcMinus5, 1714557600},
      {"summer time counts", DateTime(2024, 7, 1, 12, 0), &europe, 1719828000},
      {"winter time counts", DateTime(2024, 1, 1, 12, 0), &europe, 1704106800},
      {"a fraction is dropped", DateTime(1970, 1, 1, 2, 0, 0, 900), &utcPlus2, 0},
      {"one second before the epoch", DateTime(1970, 1, 1, 1, 59, 59), &utcPlus2, -1},
      {"a fraction before the epoch is dropped toward it", DateTime(1970, 1, 1, 1, 59, 58, 500), &utcPlus2, -1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.trace);
    EXPECT_EQ(test.seconds, LocalDateTimeToUnixSeconds(test.local, test.zone));
  }
}

TEST(DateTime, Iso8601TextsBecomeLocalDateTimes) {
  const TIME_ZONE_INFORMATION utcPlus2 = FixedZone(-120);
  struct Case {
    const wchar_t* text;
    TDateTime local;
  };
  // An offset turns the text into UTC, then into local time two hours east. 10:00-0130 is 11:30
  // UTC, so 13:30 local. 23:30-03 is 02:30 UTC on May 2, so 04:30 local. A text without an offset
  // stays as written. The .2509999 case passes only if digits past milliseconds are dropped, not
  // rounded up to 251.
  const Case cases[] = {
      {L"2024-05-01T10:00:00Z", DateTime(2024, 5, 1, 12, 0)},
      {L"2024-05-01t10:00:00z", DateTime(2024, 5, 1, 12, 0)},
      {L"2024-05-01T10:00:00+02:00", DateTime(2024, 5, 1, 10, 0)},
      {L"2024-05-01T10:00:00-0130", DateTime(2024, 5, 1, 13, 30)},
      {L"2024-05-01T23:30:00-03", DateTime(2024, 5, 2, 4, 30)},
      {L"2024-05-01T10:00:00.250Z", DateTime(2024, 5, 1, 12, 0, 0, 250)},
      {L"2024-05-01T10:00:00.2509999Z", DateTime(2024, 5, 1, 12, 0, 0, 250)},
      {L"2024-05-01T10:00", DateTime(2024, 5, 1, 10, 0)},
      {L"2024-02-29T00:00:00Z", DateTime(2024, 2, 29, 2, 0)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << std::string(test.text, test.text + wcslen(test.text)));
    EXPECT_NEAR(test.local, ISO8601ToLocalDateTime(test.text, &utcPlus2), kHalfAMillisecond);
  }
}

TEST(DateTime, TextThatIsNoIso8601DateAndTimeGivesZero) {
  const TIME_ZONE_INFORMATION utcPlus2 = FixedZone(-120);
  // Zero is the failure answer. Each text fails for one reason: no time, a space for T, an
  // impossible month, day, hour or minute, a one-digit or out-of-range offset, junk after Z, a dot
  // with no digits, or a two-digit year.
  for (const wchar_t* text : {L"", L"tomorrow", L"2024-05-01", L"2024-05-01 10:00:00Z", L"2024-13-01T10:00:00Z",
                              L"2023-02-29T10:00:00Z", L"2024-05-01T24:00:00Z", L"2024-05-01T10:60:00Z",
                              L"2024-05-01T10:00:00+2", L"2024-05-01T10:00:00+02:60", L"2024-05-01T10:00:00Zjunk",
                              L"2024-05-01T10:00:00.Z", L"24-05-01T10:00:00Z"}) {
    SCOPED_TRACE(testing::Message() << std::string(text, text + wcslen(text)));
    EXPECT_EQ(0.0, ISO8601ToLocalDateTime(text, &utcPlus2));
  }
}

}  // namespace
}  // namespace qh::test
