/*
 * Converts between calendar dates and fractional day numbers. Both directions pass through a count
 * of days from 1 January 1970, which kEpoch (-25569) shifts to the 30 December 1899 origin. Years
 * run from March, so the leap day falls last, and repeat in eras of 400 years or 146097 days.
 */
#include "platform/daytime.h"

#include <cmath>

namespace platform {
namespace {

// Days from 1 March of year 0 style civil arithmetic (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  // Division truncates toward zero, so taking off 399 first rounds down: year -1 gives era -1 and
  // yoe 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Leap days come out before the division: an era's last day gives 146096 - 100 + 4 - 1 = 145999,
  // hence year 399 and not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

const std::int64_t kEpoch = days_from_civil(1899, 12, 30);

}  // namespace

double to_day_number(const CivilTime& t) {
  const std::int64_t days = days_from_civil(t.year, static_cast<unsigned>(t.month),
                                            static_cast<unsigned>(t.day)) - kEpoch;
  const double fraction = (t.hour * 3600.0 + t.minute * 60.0 + t.second) / 86400.0;
  // Before the epoch the system counts the fraction away from zero.
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

bool from_day_number(double value, CivilTime& out) {
  if (!std::isfinite(value) || value < -693593.0 || value > 2958466.0) return false;
  double whole = std::trunc(value);
  double fraction = std::fabs(value - whole);
  long long seconds = std::llround(fraction * 86400.0);
  if (seconds >= 86400) {
    seconds -= 86400;
    whole += value >= 0 ? 1 : -1;
  }
  civil_from_days(static_cast<std::int64_t>(whole) + kEpoch, out.year, out.month, out.day);
  out.hour = static_cast<int>(seconds / 3600);
  out.minute = static_cast<int>(seconds / 60 % 60);
  out.second = static_cast<int>(seconds % 60);
  // 2958466 passes the range test but is 1 January 10000, so the year decides; out is already
  // overwritten by then.
  return out.year >= 1 && out.year <= 9999;
}

}  // namespace platform
