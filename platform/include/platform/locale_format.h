// The user's number and time formats (the "C" locale's on posix).
#pragma once
#include <string>

namespace platform {

// The decimal separator of numbers shown to and read from the user.
char decimal_separator();

// A time of day (hour 0..23) in the user's long time format; posix gives
// "HH:MM:SS".
std::string format_long_time(int hour, int minute, int second);

}  // namespace platform
