/*
 * Asks Windows for the user's regional decimal separator and long time format, and falls back to a
 * fixed form when the call fails.
 */
#include <windows.h>

#include <cstdio>

#include "platform/locale_format.h"

namespace platform {

char decimal_separator() {
  char buffer[8] = {};
  // Only the first character is returned, even if the user's separator is longer.
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof buffer) > 0 && buffer[0])
    return buffer[0];
  return '.';
}

std::string format_long_time(int hour, int minute, int second) {
  SYSTEMTIME t{};
  t.wYear = 2000;
  t.wMonth = 1;
  t.wDay = 1;
  t.wHour = static_cast<WORD>(hour);
  t.wMinute = static_cast<WORD>(minute);
  t.wSecond = static_cast<WORD>(second);
  char buffer[128] = {};
  // No format given: the user's long time format.
  if (GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &t, nullptr, buffer, sizeof buffer) > 0) return buffer;
  // The hour is not padded: 9, 5, 3 gives 9:05:03.
  std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d", hour, minute, second);
  return buffer;
}

}  // namespace platform
