/*
 * Converts between TDateTime, which counts days from 1899-12-30 as a double, and the engine's Unix
 * seconds and ISO 8601 text. Both directions pass through 100-nanosecond file-time ticks. Ticks
 * become SYSTEMTIME for the Windows time-zone calls and come back as ticks, and SystemTimeToTicks
 * doubles as the check that fields name a real moment. Reader reads the fixed-width fields, and
 * ParseISO8601 validates them before any conversion.
 */
#include "browser/date_time.h"

#include <cmath>
#include <optional>

namespace qh {
namespace {

// 100-nanosecond ticks of the system's file times, counted from 1601-01-01.
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
constexpr int64_t kDaysFrom1601To1899 = 109'205;  // to 1899-12-30, day 0 of TDateTime
// Subtracting this turns file-time ticks into ticks since 1970-01-01.
constexpr int64_t kUnixEpochTicks = 116'444'736'000'000'000;

// Negative ticks are refused before the unsigned split into the low and high halves of FILETIME.
std::optional<SYSTEMTIME> TicksToSystemTime(int64_t aTicks) {
  if (aTicks < 0) return std::nullopt;
  FILETIME file{static_cast<DWORD>(aTicks), static_cast<DWORD>(static_cast<uint64_t>(aTicks) >> 32)};
  SYSTEMTIME time{};
  if (!FileTimeToSystemTime(&file, &time)) return std::nullopt;
  return time;
}

// Also the check that the fields name a real date and time.
std::optional<int64_t> SystemTimeToTicks(const SYSTEMTIME& aTime) {
  FILETIME file{};
  if (!SystemTimeToFileTime(&aTime, &file)) return std::nullopt;
  return static_cast<int64_t>((static_cast<uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime);
}

int64_t DateTimeToTicks(TDateTime aValue) {
  // Rounds to whole milliseconds before scaling to ticks, so sub-millisecond parts of the double
  // are dropped. For example, 0.5 (noon of day 0) gives 109205.5 × 86,400,000 = 9,435,355,200,000
  // ms, which is 94,353,552,000,000,000 ticks.
  return static_cast<int64_t>(std::llround((aValue + kDaysFrom1601To1899) * 86'400'000.0)) * 10'000;
}

TDateTime TicksToDateTime(int64_t aTicks) {
  return static_cast<double>(aTicks) / kTicksPerDay - kDaysFrom1601To1899;
}

// A fixed-width run of decimal digits.
class Reader {
public:
  explicit Reader(std::wstring_view text) : text_(text) {}
  // On failure, nothing is consumed, but value may already hold the digits read before the bad
  // character.
  bool Number(size_t width, int& value) {
    if (text_.size() < width) return false;
    value = 0;
    for (size_t i = 0; i < width; ++i) {
      wchar_t c = text_[i];
      if (c < L'0' || c > L'9') return false;
      value = value * 10 + (c - L'0');
    }
    text_.remove_prefix(width);
    return true;
  }
  bool Skip(wchar_t c) {
    if (text_.empty() || text_.front() != c) return false;
    text_.remove_prefix(1);
    return true;
  }
  bool SkipEither(wchar_t a, wchar_t b) { return Skip(a) || Skip(b); }
  // Milliseconds of a decimal fraction; digits beyond the third are dropped.
  int Fraction() {
    int millis = 0, scale = 100;
    while (!text_.empty() && text_.front() >= L'0' && text_.front() <= L'9') {
      millis += (text_.front() - L'0') * scale;
      scale /= 10;
      text_.remove_prefix(1);
    }
    return millis;
  }
  bool AtEnd() const { return text_.empty(); }
  bool AtDigit() const { return !text_.empty() && text_.front() >= L'0' && text_.front() <= L'9'; }

private:
  std::wstring_view text_;
};

bool IsValidDate(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 1601 is the first year file times can hold.
  if (year < 1601 || month < 1 || month > 12 || day < 1) return false;
  // Gregorian rule: 1900 is not a leap year, and 2000 is.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

struct ParsedTime {
  SYSTEMTIME fields{};
  std::optional<int> offsetMinutes;  // east of UTC; none: local time
};

std::optional<ParsedTime> ParseISO8601(std::wstring_view aText) {
  Reader in(aText);
  ParsedTime parsed;
  int year, month, day, hour, minute, second = 0, millis = 0;
  // The widths are fixed, so "2024-1-5T9:00" fails where "2024-01-05T09:00" succeeds.
  if (!in.Number(4, year) || !in.Skip(L'-') || !in.Number(2, month) || !in.Skip(L'-') || !in.Number(2, day) ||
      !in.SkipEither(L'T', L't') || !in.Number(2, hour) || !in.Skip(L':') || !in.Number(2, minute))
    return std::nullopt;
  if (in.Skip(L':')) {
    if (!in.Number(2, second)) return std::nullopt;
    if (in.SkipEither(L'.', L',')) {
      if (!in.AtDigit()) return std::nullopt;
      millis = in.Fraction();
    }
  }
  if (in.SkipEither(L'Z', L'z')) {
    parsed.offsetMinutes = 0;
  } else if (bool east = in.Skip(L'+'); east || in.Skip(L'-')) {
    int offsetHours, offsetMinutes = 0;
    if (!in.Number(2, offsetHours)) return std::nullopt;
    if (in.Skip(L':')) {
      if (!in.Number(2, offsetMinutes)) return std::nullopt;
    } else if (in.AtDigit() && !in.Number(2, offsetMinutes)) {
      return std::nullopt;
    }
    if (offsetHours > 23 || offsetMinutes > 59) return std::nullopt;
    // For example, "-05:30" gives -330 minutes.
    parsed.offsetMinutes = (east ? 1 : -1) * (offsetHours * 60 + offsetMinutes);
  }
  // Checked here: not every system refuses a day the month lacks.
  if (!in.AtEnd() || !IsValidDate(year, month, day) || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  // The third field is the day of week, which is left at 0; SystemTimeToFileTime does not read it.
  parsed.fields = {static_cast<WORD>(year), static_cast<WORD>(month), 0, static_cast<WORD>(day),
                   static_cast<WORD>(hour), static_cast<WORD>(minute), static_cast<WORD>(second),
                   static_cast<WORD>(millis)};
  return parsed;
}

}  // namespace

// If any step of the zone conversion fails, the local ticks are used unchanged, as though they
// were already UTC.
int64_t LocalDateTimeToUnixSeconds(TDateTime aLocal, const TIME_ZONE_INFORMATION* aZone) {
  int64_t ticks = DateTimeToTicks(aLocal);
  if (auto local = TicksToSystemTime(ticks)) {
    SYSTEMTIME utc{};
    if (TzSpecificLocalTimeToSystemTime(aZone, &*local, &utc)) {
      // Whatever lies below a millisecond was lost on the way through SYSTEMTIME.
      if (auto utcTicks = SystemTimeToTicks(utc)) ticks = *utcTicks;
    }
  }
  // Integer division drops the fraction toward zero, before 1970 as after.
  return (ticks - kUnixEpochTicks) / kTicksPerSecond;
}

// With an offset, the fields are moved to UTC by subtracting it (10:00+02:00 becomes 08:00 UTC)
// and then into the zone's local time. Without one, they are taken as local already. Every failure
// gives 0.
TDateTime ISO8601ToLocalDateTime(std::wstring_view aText, const TIME_ZONE_INFORMATION* aZone) {
  auto parsed = ParseISO8601(aText);
  if (!parsed) return 0;
  auto ticks = SystemTimeToTicks(parsed->fields);
  if (!ticks) return 0;
  if (!parsed->offsetMinutes) return TicksToDateTime(*ticks);
  auto utc = TicksToSystemTime(*ticks - int64_t{*parsed->offsetMinutes} * 60 * kTicksPerSecond);
  SYSTEMTIME local{};
  if (!utc || !SystemTimeToTzSpecificLocalTime(aZone, &*utc, &local)) return 0;
  auto localTicks = SystemTimeToTicks(local);
  return localTicks ? TicksToDateTime(*localTicks) : 0;
}

}  // namespace qh
