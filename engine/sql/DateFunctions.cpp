// DAO's date functions over the engine's dates (Calendar.h), times to the
// second. Now, Date and Time read the local clock. Intervals: yyyy year, q
// quarter, m month, y day of the year, d day, w weekday, ww week, h hour,
// n minute, s second. The first day of the week is 1 (Sunday, and 0: the
// system's, Sunday) to 7; the first week of the year 1 (the week of 1
// January, and 0), 2 (the first of four days or more) or 3 (the first whole
// week).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <string>

#include "engine/sql/Calendar.h"
#include "engine/sql/FunctionSupport.h"

namespace engine::sql::functions {
namespace {

// 32-bit bounds for the optional first-day and first-week arguments. WholeArg can refuse very
// large values before the narrower 0 to 7 and 0 to 3 checks run.
constexpr std::int64_t kLongMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kLongMax = std::numeric_limits<std::int32_t>::max();

// IntervalArg maps a name to one of these values. DatePart, DateAdd and DateDiff each switch over
// all ten.
enum class Interval : std::uint8_t { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

// Division rounded toward negative infinity: FloorDiv(-1, 7) is -1, whereas plain division gives
// 0. FloorDiv(-7, 7) stays -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

bool IntervalArg(sqlite3_context* context, sqlite3_value* value, std::string_view function, Interval* out) {
  struct Name {
    std::string_view name;
    Interval interval;
  };
  static constexpr Name kNames[] = {
      {"yyyy", Interval::Year}, {"q", Interval::Quarter},   {"m", Interval::Month},   {"y", Interval::DayOfYear},
      {"d", Interval::Day},     {"w", Interval::Weekday},   {"ww", Interval::Week},   {"h", Interval::Hour},
      {"n", Interval::Minute},  {"s", Interval::Second},
  };
  // Matching is exact after ASCII lower-casing, so "YYYY" and "Ww" match, but "yy" or " d" do not.
  // The error quotes the lower-cased text.
  std::string text = TextArg(value);
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const Name& name : kNames) {
    if (name.name == text) {
      *out = name.interval;
      return true;
    }
  }
  Fail(context, Problem::InvalidCall, function, Quoted(text).append(" is no interval (yyyy q m y d w ww h n s)"));
  return false;
}

bool MomentArg(sqlite3_context* context, sqlite3_value* value, std::string_view function, Moment* out) {
  double date;
  // On false the caller returns at once, leaving whatever DateArg reported. Otherwise MomentOf
  // splits the date into day and seconds.
  if (!DateArg(context, value, function, &date)) return false;
  MomentOf(date, out);
  return true;
}

// The first day of the week, 1 (Sunday) to 7, from an optional argument.
bool FirstDayArg(sqlite3_context* context, int argc, sqlite3_value** args, int index, std::string_view function,
                 int* out) {
  // An absent argument means 1 (Sunday), and 0 is also turned into 1, so callers always receive 1
  // to 7.
  std::int64_t day = 1;
  if (argc > index && !WholeArg(context, args[index], function, kLongMin, kLongMax, &day)) return false;
  if (day < 0 || day > 7) {
    Fail(context, Problem::InvalidCall, function, "the first day of the week must be from 0 to 7");
    return false;
  }
  *out = day == 0 ? 1 : static_cast<int>(day);
  return true;
}

bool FirstWeekArg(sqlite3_context* context, int argc, sqlite3_value** args, int index, std::string_view function,
                  int* out) {
  // An absent argument and 0 both become 1, so callers receive 1 to 3.
  std::int64_t week = 1;
  if (argc > index && !WholeArg(context, args[index], function, kLongMin, kLongMax, &week)) return false;
  if (week < 0 || week > 3) {
    Fail(context, Problem::InvalidCall, function, "the first week of the year must be from 0 to 3");
    return false;
  }
  *out = week == 0 ? 1 : static_cast<int>(week);
  return true;
}

bool ResultDate(sqlite3_context* context, std::string_view function, const Moment& moment) {
  // Every date result passes through here, so a day out of range fails with InvalidCall instead of
  // being returned. The bool tells whether a result was set.
  if (!InDateRange(moment.day)) {
    Fail(context, Problem::InvalidCall, function, "the date is beyond the years 100 to 9999");
    return false;
  }
  sqlite3_result_double(context, DateOf(moment));
  return true;
}

// 1 to 7 from the week's first day.
int WeekdayFrom(std::int64_t day, int firstDay) { return (WeekdayOf(day) - (firstDay - 1) + 7) % 7 + 1; }

// Weeks counted from a day that begins one.
std::int64_t WeekIndex(std::int64_t day, int firstDay) {
  // offset is the first day from 0 onward that falls on firstDay: Sunday (1) gives 1, Monday (2)
  // gives 2, Saturday (7) gives 0. FloorDiv puts earlier days in week -1 and below.
  const std::int64_t offset = ((firstDay - 7) % 7 + 7) % 7;  // day 0 is a Saturday
  return FloorDiv(day - offset, 7);
}

// Week 1 starts on the firstDay on or before 1 January. It moves a week later when firstWeek 3
// asks for a whole week, or when firstWeek 2 asks for at least four January days in that week.
std::int64_t WeekOfYear(std::int64_t day, int firstDay, int firstWeek) {
  const CivilDate civil = CivilOf(day);
  const std::int64_t january1 = DaysFromEpoch(civil.year, 1, 1);
  // With firstDay 1 and 1 January on a Tuesday, WeekdayFrom gives 3, so before is 2 and week 1
  // would begin on 30 December.
  const int before = WeekdayFrom(january1, firstDay) - 1;  // days of its week before 1 January
  std::int64_t week1 = january1 - before;                  // the first day of week 1
  // In that example the week holds only five January days, so firstWeek 3 moves week 1 to Sunday 6
  // January. before > 3 means the week holds three January days or fewer.
  if (firstWeek == 3 && before > 0) week1 += 7;
  if (firstWeek == 2 && before > 3) week1 += 7;
  // Days before week 1 belong to the last week of the previous year. 31 December always lies in or
  // after its own year's week 1, so this recurses at most once.
  if (day < week1) return WeekOfYear(january1 - 1, firstDay, firstWeek);
  return (day - week1) / 7 + 1;
}

// ----- the clock
Moment LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, hence the offsets below.
  localtime_r(&now, &local);
  Moment moment;
  moment.day = DaysFromEpoch(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  // tm_sec can be 60 during a leap second, so the clamp keeps seconds below one day.
  moment.seconds = std::min(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec, 86399);
  return moment;
}

void NowFunction(sqlite3_context* context, int, sqlite3_value**) { ResultDate(context, "Now", LocalNow()); }
void DateFunction(sqlite3_context* context, int, sqlite3_value**) {
  // Only the day count, with no time part.
  sqlite3_result_double(context, static_cast<double>(LocalNow().day));
}
void TimeFunction(sqlite3_context* context, int, sqlite3_value**) {
  // The fraction of a day elapsed: 18:00 is 64800 / 86400 = 0.75.
  sqlite3_result_double(context, static_cast<double>(LocalNow().seconds) / 86400.0);
}

// ----- parts
template <Interval kPart>
void PartFunction(sqlite3_context* context, int argc, sqlite3_value** args, const char* name) {
  if (AnyNull(argc, args)) return;
  Moment moment;
  if (!MomentArg(context, args[0], name, &moment)) return;
  std::int64_t part = 0;
  // kPart is fixed for each instantiation, and the default branch serves Second. From 45296
  // seconds (12:34:56) the parts are hour 12, minute 754 % 60 = 34 and second 56.
  switch (kPart) {
    case Interval::Year: part = CivilOf(moment.day).year; break;
    case Interval::Month: part = CivilOf(moment.day).month; break;
    case Interval::Day: part = CivilOf(moment.day).day; break;
    case Interval::Hour: part = moment.seconds / 3600; break;
    case Interval::Minute: part = moment.seconds / 60 % 60; break;
    default: part = moment.seconds % 60; break;
  }
  sqlite3_result_int64(context, part);
}

void YearFunction(sqlite3_context* c, int n, sqlite3_value** a) { PartFunction<Interval::Year>(c, n, a, "Year"); }
void MonthFunction(sqlite3_context* c, int n, sqlite3_value** a) { PartFunction<Interval::Month>(c, n, a, "Month"); }
void DayFunction(sqlite3_context* c, int n, sqlite3_value** a) { PartFunction<Interval::Day>(c, n, a, "Day"); }
void HourFunction(sqlite3_context* c, int n, sqlite3_value** a) { PartFunction<Interval::Hour>(c, n, a, "Hour"); }
void MinuteFunction(sqlite3_context* c, int n, sqlite3_value** a) { PartFunction<Interval::Minute>(c, n, a, "Minute"); }
void SecondFunction(sqlite3_context* c, int n, sqlite3_value** a) { PartFunction<Interval::Second>(c, n, a, "Second"); }

void WeekdayFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  Moment moment;
  int firstDay;
  if (!MomentArg(context, args[0], "Weekday", &moment) || !FirstDayArg(context, argc, args, 1, "Weekday", &firstDay))
    return;
  // With firstDay 2 (Monday), a Wednesday (WeekdayOf 3) gives (3 - 1 + 7) % 7 + 1 = 3.
  sqlite3_result_int(context, WeekdayFrom(moment.day, firstDay));
}

void DatePartFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  Interval interval;
  Moment moment;
  int firstDay, firstWeek;
  // Every argument is parsed before any part is computed. The first failure stops the chain and
  // keeps its own report.
  if (!IntervalArg(context, args[0], "DatePart", &interval) || !MomentArg(context, args[1], "DatePart", &moment) ||
      !FirstDayArg(context, argc, args, 2, "DatePart", &firstDay) ||
      !FirstWeekArg(context, argc, args, 3, "DatePart", &firstWeek))
    return;
  const CivilDate civil = CivilOf(moment.day);
  std::int64_t part = 0;
  switch (interval) {
    case Interval::Year: part = civil.year; break;
    // Months 1 to 3 give quarter 1, and 10 to 12 give 4.
    case Interval::Quarter: part = (civil.month - 1) / 3 + 1; break;
    case Interval::Month: part = civil.month; break;
    // Counts from 1: 1 February is 31 + 1 = 32.
    case Interval::DayOfYear: part = moment.day - DaysFromEpoch(civil.year, 1, 1) + 1; break;
    case Interval::Day: part = civil.day; break;
    case Interval::Weekday: part = WeekdayFrom(moment.day, firstDay); break;
    case Interval::Week: part = WeekOfYear(moment.day, firstDay, firstWeek); break;
    case Interval::Hour: part = moment.seconds / 3600; break;
    case Interval::Minute: part = moment.seconds / 60 % 60; break;
    case Interval::Second: part = moment.seconds % 60; break;
  }
  sqlite3_result_int64(context, part);
}

// ----- arithmetic
Moment AddMonths(const Moment& moment, std::int64_t months) {
  const CivilDate civil = CivilOf(moment.day);
  // Months are counted on one line from year 0, so adding carries into the year: November (index
  // 10) plus 3 is index 13, which is February of the next year. FloorDiv keeps negative totals
  // correct.
  const std::int64_t total = civil.year * 12 + (civil.month - 1) + months;
  const std::int64_t year = FloorDiv(total, 12);
  const std::int64_t month = total - year * 12 + 1;
  // The 31st of a shorter month is its last day.
  const std::int64_t day = std::min<std::int64_t>(civil.day, DaysInMonth(year, month));
  return Moment{DaysFromEpoch(year, month, day), moment.seconds};
}

void DateAddFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  Interval interval;
  double number;
  Moment moment;
  if (!IntervalArg(context, args[0], "DateAdd", &interval) || !NumberArg(context, args[1], "DateAdd", &number) ||
      !MomentArg(context, args[2], "DateAdd", &moment))
    return;
  // Dates span under 4e11 seconds: more than that leaves the range anyway.
  if (!(std::fabs(number) < 1e12)) {
    Fail(context, Problem::InvalidCall, "DateAdd", "the date is beyond the years 100 to 9999");
    return;
  }
  // The guard above also refuses NaN and keeps n * 3600 within 64 bits. Fractions are cut toward
  // zero, so 1.9 days adds 1 and -1.9 adds -1.
  const auto n = static_cast<std::int64_t>(std::trunc(number));
  Moment result = moment;
  switch (interval) {
    // Year, quarter and month go through AddMonths, which keeps the time and clamps the day.
    case Interval::Year: result = AddMonths(moment, n * 12); break;
    case Interval::Quarter: result = AddMonths(moment, n * 3); break;
    case Interval::Month: result = AddMonths(moment, n); break;
    case Interval::DayOfYear:
    case Interval::Day:
    // y, d and w all add whole days.
    case Interval::Weekday: result.day += n; break;
    case Interval::Week: result.day += 7 * n; break;
    // Time intervals work on the linear second count, so they carry across midnight.
    case Interval::Hour: result = Moment::FromLinear(moment.Linear() + n * 3600); break;
    case Interval::Minute: result = Moment::FromLinear(moment.Linear() + n * 60); break;
    case Interval::Second: result = Moment::FromLinear(moment.Linear() + n); break;
  }
  ResultDate(context, "DateAdd", result);
}

// DateDiff counts the boundaries of the interval crossed from the first
// date to the second: DateDiff("yyyy", #12/31/2019#, #1/1/2020#) is 1.
void DateDiffFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  Interval interval;
  Moment a, b;
  int firstDay, firstWeek;
  if (!IntervalArg(context, args[0], "DateDiff", &interval) || !MomentArg(context, args[1], "DateDiff", &a) ||
      !MomentArg(context, args[2], "DateDiff", &b) || !FirstDayArg(context, argc, args, 3, "DateDiff", &firstDay) ||
      !FirstWeekArg(context, argc, args, 4, "DateDiff", &firstWeek))
    return;
  const CivilDate ca = CivilOf(a.day), cb = CivilOf(b.day);
  std::int64_t difference = 0;
  switch (interval) {
    // Only the year fields are compared: 31 December to 1 January is one year, and 1 January to 31
    // December is none.
    case Interval::Year: difference = cb.year - ca.year; break;
    case Interval::Quarter:
      difference = (cb.year * 4 + (cb.month - 1) / 3) - (ca.year * 4 + (ca.month - 1) / 3);
      break;
    // 31 January to 1 February counts as 1 month.
    case Interval::Month: difference = (cb.year * 12 + cb.month) - (ca.year * 12 + ca.month); break;
    case Interval::DayOfYear:
    case Interval::Day: difference = b.day - a.day; break;
    // w counts whole seven-day spans, cut toward zero: 13 days give 1, and -13 give -1.
    case Interval::Weekday: difference = (b.day - a.day) / 7; break;
    // ww counts how many firstDay boundaries lie between the two days.
    case Interval::Week: difference = WeekIndex(b.day, firstDay) - WeekIndex(a.day, firstDay); break;
    // Flooring the linear seconds counts the hour marks crossed: 0:59:59 to 1:00:00 is 1 hour.
    case Interval::Hour: difference = FloorDiv(b.Linear(), 3600) - FloorDiv(a.Linear(), 3600); break;
    case Interval::Minute: difference = FloorDiv(b.Linear(), 60) - FloorDiv(a.Linear(), 60); break;
    case Interval::Second: difference = b.Linear() - a.Linear(); break;
  }
  sqlite3_result_int64(context, difference);
}

// DateSerial: months and days beyond their range roll over (month 13 is
// January of the next year, day 0 the last of the month before); years 0 to
// 29 are 2000 to 2029, 30 to 99 are 1930 to 1999.
void DateSerialFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  std::int64_t year, month, day;
  // Each part must fit in 16 bits.
  if (!WholeArg(context, args[0], "DateSerial", -32768, 32767, &year) ||
      !WholeArg(context, args[1], "DateSerial", -32768, 32767, &month) ||
      !WholeArg(context, args[2], "DateSerial", -32768, 32767, &day))
    return;
  // Only years 0 to 99 are shifted; negative years and years from 100 on stay as given.
  if (year >= 0 && year < 100) year += year < 30 ? 2000 : 1900;
  // Year and month are folded into one month count, then day is added as an offset from the 1st.
  // For (2020, 13, 0): total 24252 gives year 2021, month 1, and 1 January 2021 minus one day is
  // 31 December 2020.
  const std::int64_t total = year * 12 + month - 1;
  const std::int64_t y = FloorDiv(total, 12);
  ResultDate(context, "DateSerial", Moment{DaysFromEpoch(y, total - y * 12 + 1, 1) + day - 1, 0});
}

void TimeSerialFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
  if (AnyNull(argc, args)) return;
  std::int64_t hour, minute, second;
  if (!WholeArg(context, args[0], "TimeSerial", -32768, 32767, &hour) ||
      !WholeArg(context, args[1], "TimeSerial", -32768, 32767, &minute) ||
      !WholeArg(context, args[2], "TimeSerial", -32768, 32767, &second))
    return;
  // The three parts become one signed count of seconds, so (0, 90, 0) and (1, 30, 0) give the same
  // moment. ResultDate then checks the range.
  ResultDate(context, "TimeSerial", Moment::FromLinear(hour * 3600 + minute * 60 + second));
}

}  // namespace

// Now, Date and Time take no arguments and pass false where the other functions leave Register's
// default. The wider counts of the others leave room for the optional first-day and first-week
// arguments.
void RegisterDateFunctions(sqlite3* db) {
  Register(db, "DaoNow", 0, 0, NowFunction, false);
  Register(db, "DaoDate", 0, 0, DateFunction, false);
  Register(db, "DaoTime", 0, 0, TimeFunction, false);
  Register(db, "DaoYear", 1, 1, YearFunction);
  Register(db, "DaoMonth", 1, 1, MonthFunction);
  Register(db, "DaoDay", 1, 1, DayFunction);
  Register(db, "DaoHour", 1, 1, HourFunction);
  Register(db, "DaoMinute", 1, 1, MinuteFunction);
  Register(db, "DaoSecond", 1, 1, SecondFunction);
  Register(db, "DaoWeekday", 1, 2, WeekdayFunction);
  Register(db, "DaoDatePart", 2, 4, DatePartFunction);
  Register(db, "DaoDateAdd", 3, 3, DateAddFunction);
  Register(db, "DaoDateDiff", 3, 5, DateDiffFunction);
  Register(db, "DaoDateSerial", 3, 3, DateSerialFunction);
  Register(db, "DaoTimeSerial", 3, 3, TimeSerialFunction);
}

}  // namespace engine::sql::functions
