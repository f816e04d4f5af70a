// The wall clock in local time.
#pragma once

namespace platform {

// Now, as a day number (see daytime.h): days since 30 December 1899, the
// fraction being the time of day to the millisecond.
double local_now();

}  // namespace platform
