// Dates and times. A date-time is a Real: whole days since 30 December 1899
// plus the time of day as a fraction (before that day, the whole part is
// the day and the fraction counts away from zero).
#include <cmath>
#include <cstdio>
#include <string>

#include "builtins/builtins.h"
#include "interp/run_time_error.h"
#include "platform/daytime.h"
#include "platform/local_time.h"
#include "platform/locale_format.h"

namespace zenprs::builtins {
namespace {

double now(const BuiltinContext& c) { return c.now ? c.now() : platform::local_now(); }

// The calendar day of a date-time's whole part.
platform::CivilTime day_of(double value) {
  platform::CivilTime day;
  if (!std::isfinite(value) || !platform::from_day_number(std::trunc(value), day)) {
    std::string text = std::isfinite(value) ? std::to_string(value) : "NAN";
    interp::raise_other_error("'" + text + "' is not a valid date");
  }
  return day;
}

platform::CivilTime today(const BuiltinContext& c) { return day_of(now(c)); }

void date(BuiltinContext& c, Args, TValue& r) { set_real(r, std::trunc(now(c))); }

void time(BuiltinContext& c, Args, TValue& r) {
  const double t = now(c);
  set_real(r, std::fabs(t - std::trunc(t)));
}

void datetostr(BuiltinContext&, Args a, TValue& r) {
  const platform::CivilTime d = day_of(a[0].number);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%d-%d-%d", d.day, d.month, d.year);
  set_string(r, buffer);
}

void timetostr(BuiltinContext&, Args a, TValue& r) {
  const double x = a[0].number;
  if (!std::isfinite(x)) interp::raise_other_error("Invalid floating point operation");
  // To the millisecond, then the whole seconds; a fraction that rounds up to
  // a whole day stays on the last millisecond of the day.
  long long ms = std::llround(std::fabs(x - std::trunc(x)) * 86400000.0);
  if (ms >= 86400000) ms = 86399999;
  const int seconds = static_cast<int>(ms / 1000);
  set_string(r, platform::format_long_time(seconds / 3600, seconds / 60 % 60, seconds % 60));
}

void daynumber(BuiltinContext& c, Args, TValue& r) {
  // The argument has been evaluated; today's number is what counts.
  const platform::CivilTime d = today(c);
  platform::CivilTime first_of_year;
  first_of_year.year = d.year;
  first_of_year.month = 1;
  first_of_year.day = 1;
  set_integer(r, platform::to_day_number(d) - platform::to_day_number(first_of_year) + 1);
}

void dayofweek(BuiltinContext&, Args a, TValue& r) {
  // Day 0 (30 December 1899) was a Saturday; 1 is Sunday, 7 Saturday.
  const std::int64_t day = interp::truncate_to_int64(a[0].number);
  const std::int64_t weekday = ((day + 6) % 7 + 7) % 7;
  set_integer(r, static_cast<double>(weekday + 1));
}

void thisyear(BuiltinContext& c, Args, TValue& r) { set_integer(r, today(c).year); }

using namespace rows;

constexpr Routine kRows[] = {
    own(175, "date", "() : Real", "", R, "Date-function")
        .runs(&date),
    own(176, "datetostr", "(Date : Real) : String", "r", S, "DateToStr-function")
        .runs(&datetostr),
    own(177, "daynumber", "(Date : Real) : Integer", "r", I, "DayNumber-function")
        .runs(&daynumber),
    own(179, "thisyear", "() : Integer", "", I, "ThisYear-function")
        .runs(&thisyear),
    common(208, "dayofweek", "(Date : Real) : Integer", "r", I)
        .runs(&dayofweek),
    own(237, "time", "() : Real", "", R, "Time-function")
        .runs(&time),
    own(238, "timetostr", "(Time : Real) : String", "r", S, "TimeToStr-function")
        .runs(&timetostr),
};

}  // namespace

RoutineList date_routines() { return list_of(kRows); }

}  // namespace zenprs::builtins
