#pragma once
#include <string>

namespace qh {

// A local date-time (days since 1899-12-30) as the user's short date and long
// time; the time is left out at midnight.
std::wstring DateTimeToStr(double dateTime);

}  // namespace qh
