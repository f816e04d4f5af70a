/*
 * Gives fixed formats whatever the locale: a point for decimals and times such as 09:05:00.
 */
#include <cstdio>

#include "platform/locale_format.h"

namespace platform {

char decimal_separator() { return '.'; }

std::string format_long_time(int hour, int minute, int second) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", hour, minute, second);
  return buffer;
}

}  // namespace platform
