/*
 * Turns the system clock into local time as a day number whose fraction is the time of day; 18:00
 * is 64800000 ms and adds 0.75. Returns 0 if the local conversion fails.
 */
#include <time.h>

#include "platform/daytime.h"
#include "platform/local_time.h"

namespace platform {

double local_now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  time_t seconds = ts.tv_sec;
  if (!localtime_r(&seconds, &local)) return 0;
  CivilTime day;
  day.year = local.tm_year + 1900;
  day.month = local.tm_mon + 1;
  day.day = local.tm_mday;
  const double ms = ((local.tm_hour * 60.0 + local.tm_min) * 60.0 + local.tm_sec) * 1000.0 +
                    static_cast<double>(ts.tv_nsec / 1000000);
  return to_day_number(day) + ms / 86400000.0;
}

}  // namespace platform
