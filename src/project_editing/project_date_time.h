#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qh {

// A local wall-clock date-time as milliseconds since 1899-12-30 00:00, the
// epoch of the project files' date-times; 0 is that epoch. Whole milliseconds
// keep a value exact through any number of writes and reads.
using ProjectDateTime = int64_t;

ProjectDateTime ProjectDateTimeNow();
// A file time (UTC) as the local wall-clock time, to the millisecond.
std::optional<ProjectDateTime> LocalDateTimeOfFileTime(const FILETIME& utc);

// yyyy-mm-ddThh:nn:ss.zzzZ of the stored value, without a time-zone conversion.
std::wstring FormatIsoDateTime(ProjectDateTime value);
// ISO 8601 as a date (a year of four to six digits), optionally with a time
// ("T" or a blank between), seconds and fraction optional, and a "Z" or
// "+hh:mm" suffix that is ignored: the result is the wall-clock time the text
// names. Throws qh::Failure otherwise.
ProjectDateTime ParseIsoDateTime(std::wstring_view text);

}  // namespace qh
