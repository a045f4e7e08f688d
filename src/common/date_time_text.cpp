/*
 * Turns an automation date into the user's short date, and appends the locale's time only when the
 * hour, minute or second is not zero.
 */
#include "common/date_time_text.h"

#include <windows.h>
#include <oleauto.h>

namespace qh {

std::wstring DateTimeToStr(double dateTime) {
  SYSTEMTIME time{};
  // A value the system cannot convert gives empty text.
  if (!VariantTimeToSystemTime(dateTime, &time)) return L"";
  wchar_t date[128] = L"";
  GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, date, 128, nullptr);
  std::wstring text = date;
  if (time.wHour || time.wMinute || time.wSecond) {
    wchar_t clock[128] = L"";
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, nullptr, clock, 128);
    text += L" ";
    text += clock;
  }
  return text;
}

}  // namespace qh
