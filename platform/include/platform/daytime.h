// Calendar dates as the system's day numbers: days since 30 December 1899,
// the fraction being the time of day.
#pragma once
#include <cstdint>

namespace platform {

struct CivilTime {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;
};

double to_day_number(const CivilTime& t);
// Whole seconds; false for values outside years 1 to 9999 (or not a number).
bool from_day_number(double value, CivilTime& out);

}  // namespace platform
