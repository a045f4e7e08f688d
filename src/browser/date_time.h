#pragma once
#include <windows.h>

#include <cstdint>
#include <string_view>

#include "browser/types.h"

namespace qh {

// The engine counts time in seconds since 1970-01-01 00:00 UTC and writes
// points in time as ISO 8601 text; the layer's callers hold local date-times.
// `aZone` names the time zone to convert in; null means the system's own.

// Whole seconds (fractions dropped, negative before 1970) of local `aLocal`.
int64_t LocalDateTimeToUnixSeconds(TDateTime aLocal, const TIME_ZONE_INFORMATION* aZone = nullptr);

// Reads "YYYY-MM-DDThh:mm[:ss[.fraction]]" with an optional "Z" or a "+hh:mm",
// "+hhmm" or "+hh" offset (or "-"), and gives the local date-time it names;
// without a designator the text is taken as local time already. Anything else,
// the empty text included, gives 0: a download with no estimate is no error.
TDateTime ISO8601ToLocalDateTime(std::wstring_view aText, const TIME_ZONE_INFORMATION* aZone = nullptr);

}  // namespace qh
