// Dates and times, on a clock the tests set, and once on the real clock.
#include <cmath>

#include "builtins_test_helpers.h"

using namespace builtintest;
using namespace zenprs::builtins;

namespace {

// 31 December 1999 (day 36525), 13:05:07.250.
const double kNewYearsEve = 36525 + (13 * 3600 + 5 * 60 + 7.25) / 86400.0;
// Global because the context takes its clock as a plain function. Tests may move it; SetUp puts it
// back before each one.
double fixed_now = kNewYearsEve;
double clock_for_tests() { return fixed_now; }

class BuiltinDates : public ::testing::Test {
 protected:
  void SetUp() override {
    fixed_now = kNewYearsEve;
    context.now = &clock_for_tests;
  }
  TValue run(std::int32_t routine, std::vector<TValue> args = {}) {
    return call(context, routine, std::move(args));
  }
  BuiltinContext context;
};

}  // namespace

TEST_F(BuiltinDates, ClockReadings) {
  TValue d = run(kDate);
  EXPECT_EQ(d.kind, ValueKind::Real);
  // The date is the whole part of the clock value and the time its fraction, so 36525.545 splits
  // into 36525 and about 0.545.
  EXPECT_EQ(d.number, 36525);

  TValue t = run(kTime);
  EXPECT_EQ(t.kind, ValueKind::Real);
  // Splitting the fraction off a number as large as 36525 costs some low digits, so an exact
  // comparison would be too strict.
  EXPECT_NEAR(t.number, (13 * 3600 + 5 * 60 + 7.25) / 86400.0, 1e-9);

  TValue y = run(kThisYear);
  EXPECT_EQ(y.kind, ValueKind::Integer);
  EXPECT_EQ(y.number, 1999);

  TValue n = run(kDayNumber, {real(0)});  // the argument is not used
  EXPECT_EQ(n.kind, ValueKind::Integer);
  EXPECT_EQ(n.number, 365);

  // Day 36526 is 1 January 2000, so 31 + 29 more days reach 1 March, day 61 of the year. The half
  // day must not round it up to 62.
  fixed_now = 36526 + 31 + 29 + 0.5;  // 1 March 2000, a leap year
  EXPECT_EQ(run(kDayNumber, {real(1)}).number, 61);
  EXPECT_EQ(run(kThisYear).number, 2000);
}

// Days run from Sunday as 1 to Saturday as 7. Below zero the fraction is still a time of day, so
// -1.5 is day -1 at noon; rounding down to -2 would give Thursday, 5.
TEST_F(BuiltinDates, DayOfWeek) {
  const struct {
    double date;
    double expected;
  } cases[] = {
      {0, 7},       // 30 December 1899, a Saturday
      {1, 1},       // Sunday
      {2.9, 2},     // Monday 1 January 1900, late in the day
      {-1, 6},      // Friday 29 December 1899
      {-1.5, 6},    // the same day at noon
      {-7, 7},
      {36525, 6},   // Friday 31 December 1999
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    TValue r = run(kDayOfWeek, {real(c.date)});
    EXPECT_EQ(r.kind, ValueKind::Integer);
    EXPECT_EQ(r.number, c.expected);
  }
}

// Day and month carry no leading zero, and a late hour such as 36525.999 does not move on to the
// next day.
TEST_F(BuiltinDates, DateToStr) {
  const struct {
    double date;
    const char* expected;
  } cases[] = {
      {36525, "31-12-1999"},
      {36525.999, "31-12-1999"},
      {0, "30-12-1899"},
      {-1.5, "29-12-1899"},
      {2, "1-1-1900"},
      {36526 + 31 + 28, "29-2-2000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    TValue r = run(kDateToStr, {real(c.date)});
    EXPECT_EQ(r.kind, ValueKind::String);
    EXPECT_EQ(r.text.view(), c.expected);
  }
}

TEST_F(BuiltinDates, DatesOutsideTheCalendarEndTheRun) {
  // NaN needs its own case, since each ordering comparison with it is false and a plain range test
  // can let it through.
  for (double bad : {1e10, -1e7, std::nan("")}) {
    SCOPED_TRACE(bad);
    Failure f = failure_of(context, kDateToStr, {real(bad)});
    EXPECT_EQ(f.code, 0);
    EXPECT_NE(f.message.find("is not a valid date"), std::string::npos) << f.message;
  }
  EXPECT_EQ(failure_of(context, kDayOfWeek, {real(std::nan(""))}).code, 0);
  EXPECT_EQ(failure_of(context, kTimeToStr, {real(std::nan(""))}).code, 0);
}

// Only the fraction counts, without its sign: -1.25 is 0.25 of a day, 06:00:00. Seconds are cut
// and not rounded, so 0.99999999999 stays 23:59:59 and 630.6 seconds give 00:10:30.
TEST_F(BuiltinDates, TimeToStr) {
  const struct {
    double time;
    const char* minutes_seconds;  // present in every long time format with ':'
    const char* posix;
  } cases[] = {
      {kNewYearsEve, ":05:07", "13:05:07"},
      {0.5, ":00:00", "12:00:00"},
      {0, ":00:00", "00:00:00"},
      {-1.25, ":00:00", "06:00:00"},
      {0.99999999999, ":59:59", "23:59:59"},
      {(10 * 60 + 30.6) / 86400.0, ":10:30", "00:10:30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.posix);
    TValue r = run(kTimeToStr, {real(c.time)});
    EXPECT_EQ(r.kind, ValueKind::String);
    // The hour may be written differently from one Windows setting to another, so only minutes and
    // seconds are compared everywhere; the full text is checked on other platforms.
    EXPECT_NE(r.text.view().find(c.minutes_seconds), std::string_view::npos) << r.text.view();
#ifndef _WIN32
    EXPECT_EQ(r.text.view(), c.posix);
#endif
  }
}

TEST(BuiltinDatesRealClock, ReadingsAgree) {
  BuiltinContext context;  // the system clock
  const double today = call(context, kDate, {}).number;
  const double now = call(context, kTime, {}).number;
  EXPECT_EQ(today, std::trunc(today));
  EXPECT_GT(today, 40000);  // after 2009
  EXPECT_GE(now, 0);
  EXPECT_LT(now, 1);
  const double year = call(context, kThisYear, {}).number;
  // The year is the last four characters, as in "31-12-1999" from position 6. Counting from the
  // end is needed because days and months have one or two digits.
  EXPECT_EQ(call(context, kDateToStr, {real(today)}).text.view().substr(
                call(context, kDateToStr, {real(today)}).text.size() - 4),
            std::to_string(static_cast<int>(year)));
}
