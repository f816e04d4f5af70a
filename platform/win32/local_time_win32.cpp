/*
 * Turns the local wall clock into a day number whose fraction is the time of day: 18:00 adds 0.75.
 */
#include <windows.h>

#include "platform/daytime.h"
#include "platform/local_time.h"

namespace platform {

double local_now() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  CivilTime day;
  day.year = t.wYear;
  day.month = t.wMonth;
  day.day = t.wDay;
  const double ms =
      ((t.wHour * 60.0 + t.wMinute) * 60.0 + t.wSecond) * 1000.0 + static_cast<double>(t.wMilliseconds);
  return to_day_number(day) + ms / 86400000.0;
}

}  // namespace platform
