/*
 * Keeps date-times as signed milliseconds counted from 1899-12-30 00:00, with no time zone.
 * Conversions run through day counts relative to 1970-01-01 on the proleptic Gregorian calendar.
 * Values can be built from the local clock or a file time, formatted as ISO 8601 text, and read
 * back with a strict parser. The parser accepts a date with an optional time, fraction and zone
 * mark, and refuses any leftover or out-of-range part.
 */
#include "project_editing/project_date_time.h"

#include <cstdio>

#include "common/failure.h"

namespace qh {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;
// Days from 1970-01-01 back to the epoch 1899-12-30.
constexpr int64_t kEpochToUnixDays = 25'569;
// 100-ns ticks from 1601-01-01 to the epoch 1899-12-30 (109,205 days).
constexpr int64_t kFileTimeEpochTicks = 109'205LL * kMsPerDay * 10'000;

// Proleptic Gregorian calendar, valid for every year (H. Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counts years from March, so February's leap day falls at the end of a year. For example,
  // 1970-01-01 gives 0 and 1899-12-30 gives -25569.
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = static_cast<unsigned>(y - era * 400);
  unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil: a day count from 1970-01-01 gives year, month (1 to 12) and day.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = static_cast<unsigned>(z - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// Rounds toward negative infinity, so FloorDiv(-1, 86400000) is -1 and an instant before the epoch
// falls on the previous day rather than on day 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

ProjectDateTime FromParts(int64_t y, unsigned m, unsigned d, unsigned h, unsigned n, unsigned s, unsigned ms) {
  // Shifted so that 1899-12-30 is day 0. The time of day is then added in milliseconds.
  int64_t days = DaysFromCivil(y, m, d) + kEpochToUnixDays;
  return days * kMsPerDay + ((h * 60 + n) * 60 + s) * 1000LL + ms;
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(int64_t y, unsigned m) {
  // m must be between 1 and 12, and callers check this before indexing.
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// A forward-only cursor over the text. A failed read can leave the cursor partly advanced, which
// is harmless because the parse is abandoned at once.
class Reader {
public:
  explicit Reader(std::wstring_view text) : text_(text) {}
  bool AtEnd() const { return at_ == text_.size(); }
  bool Take(wchar_t c) {
    if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
    return false;
  }
  bool TakeAny(std::wstring_view set) {
    if (at_ < text_.size() && set.find(text_[at_]) != std::wstring_view::npos) return ++at_, true;
    return false;
  }
  // Exactly `count` digits.
  std::optional<unsigned> Digits(size_t count) {
    unsigned value = 0;
    for (size_t i = 0; i < count; ++i, ++at_) {
      if (at_ >= text_.size() || text_[at_] < L'0' || text_[at_] > L'9') return std::nullopt;
      value = value * 10 + static_cast<unsigned>(text_[at_] - L'0');
    }
    return value;
  }
  // From `fewest` to `most` digits.
  std::optional<unsigned> Digits(size_t fewest, size_t most) {
    // Greedy up to `most` digits, so "20240-01-01" reads the year 20240.
    size_t count = 0;
    while (at_ + count < text_.size() && count < most && text_[at_ + count] >= L'0' && text_[at_ + count] <= L'9')
      ++count;
    return count < fewest ? std::nullopt : Digits(count);
  }
  // One or more digits, of which the first three give milliseconds.
  std::optional<unsigned> Fraction() {
    // Digits after the third are read but dropped, not rounded: ".5" gives 500 and ".1234" gives
    // 123.
    unsigned value = 0;
    size_t count = 0;
    while (at_ < text_.size() && text_[at_] >= L'0' && text_[at_] <= L'9') {
      if (count < 3) value = value * 10 + static_cast<unsigned>(text_[at_] - L'0');
      ++count, ++at_;
    }
    if (count == 0) return std::nullopt;
    for (; count < 3; ++count) value *= 10;
    return value;
  }

private:
  std::wstring_view text_;
  size_t at_ = 0;
};

std::optional<ProjectDateTime> TryParse(std::wstring_view text) {
  Reader in(text);
  // A file may be dated after the year 9999 (file times reach 30828), and its
  // date is written with every digit: what is written reads back.
  auto year = in.Digits(4, 6);
  if (!year || !in.Take(L'-')) return std::nullopt;
  auto month = in.Digits(2);
  if (!month || !in.Take(L'-')) return std::nullopt;
  auto day = in.Digits(2);
  // The day is checked against the month's real length, so "2023-02-29" is refused and
  // "2024-02-29" is accepted.
  if (!day || *month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month)) return std::nullopt;
  unsigned hour = 0, minute = 0, second = 0, ms = 0;
  // The time is optional and so are its seconds, so "2024-01-02" and "2024-01-02 03:04" both read.
  if (in.TakeAny(L"T ")) {
    auto h = in.Digits(2);
    if (!h || !in.Take(L':')) return std::nullopt;
    auto n = in.Digits(2);
    if (!n) return std::nullopt;
    hour = *h, minute = *n;
    if (in.Take(L':')) {
      auto s = in.Digits(2);
      if (!s) return std::nullopt;
      second = *s;
      if (in.TakeAny(L".,")) {
        auto fraction = in.Fraction();
        if (!fraction) return std::nullopt;
        ms = *fraction;
      }
    }
    // Hour 24 and second 60 are refused.
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    // The zone is only checked for form. The value keeps the written clock time and does not apply
    // the offset.
    if (in.Take(L'Z')) {
    } else if (in.TakeAny(L"+-")) {
      auto oh = in.Digits(2);
      if (!oh) return std::nullopt;
      // The colon in an offset is optional, so "+0530" and "+05:30" both pass, and the offset's
      // digits are not range-checked.
      in.Take(L':');
      if (!in.Digits(2)) return std::nullopt;
    }
  }
  // Any trailing text refuses the whole string.
  if (!in.AtEnd()) return std::nullopt;
  return FromParts(*year, *month, *day, hour, minute, second, ms);
}

}  // namespace

ProjectDateTime ProjectDateTimeNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return FromParts(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
}

// Returns nullopt when the system cannot convert the time to local. Ticks of 100 ns are moved to
// this epoch and floored to milliseconds.
std::optional<ProjectDateTime> LocalDateTimeOfFileTime(const FILETIME& utc) {
  FILETIME local{};
  if (!FileTimeToLocalFileTime(&utc, &local)) return std::nullopt;
  int64_t ticks = static_cast<int64_t>((uint64_t{local.dwHighDateTime} << 32) | local.dwLowDateTime);
  return FloorDiv(ticks - kFileTimeEpochTicks, 10'000);
}

std::wstring FormatIsoDateTime(ProjectDateTime value) {
  // The floor keeps `rest` between 0 and one day, even for negative values. For example, 0 formats
  // as "1899-12-30T00:00:00.000Z".
  int64_t days = FloorDiv(value, kMsPerDay);
  int64_t rest = value - days * kMsPerDay;
  int64_t year = 0;
  unsigned month = 0, day = 0;
  CivilFromDays(days - kEpochToUnixDays, year, month, day);
  wchar_t text[64];
  swprintf(text, std::size(text), L"%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ", static_cast<long long>(year),
           month, day, static_cast<long long>(rest / 3'600'000), static_cast<long long>(rest / 60'000 % 60),
           static_cast<long long>(rest / 1000 % 60), static_cast<long long>(rest % 1000));
  return text;
}

ProjectDateTime ParseIsoDateTime(std::wstring_view text) {
  // Throws Failure, quoting the text, when TryParse refuses it.
  if (auto value = TryParse(text)) return *value;
  throw Failure(L"\"" + std::wstring(text) + L"\" is not a valid ISO 8601 date and time");
}

}  // namespace qh
