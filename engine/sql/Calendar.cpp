/*
 * Converts between day counts since 1899-12-30 and civil dates, weekdays, and signed
 * day-plus-fraction reals. Day numbers come from era arithmetic over 400-year cycles of 146097
 * days, with years starting in March so the leap day falls at the end. Moment splits a date into a
 * day and whole seconds, with seconds always counting up within the day.
 */
#include "engine/sql/Calendar.h"

#include <cmath>

namespace engine::sql {
namespace {

constexpr std::int64_t kUnixEpochDay = 25569;  // 1970-01-01

// Rounds toward negative infinity: FloorDiv(-1, 86400) is -1, where plain division gives 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

std::int64_t DaysFromEpoch(std::int64_t y, std::int64_t m, std::int64_t d) {
  // January and February count as months 11 and 12 of the previous year.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + kUnixEpochDay;
}

bool LeapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(std::int64_t y, std::int64_t m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && LeapYear(y) ? 29 : kDays[m - 1];
}

CivilDate CivilOf(std::int64_t days) {
  const std::int64_t z = days - kUnixEpochDay + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  CivilDate date;
  date.day = doy - (153 * mp + 2) / 5 + 1;
  date.month = mp < 10 ? mp + 3 : mp - 9;
  date.year = yoe + era * 400 + (date.month <= 2);
  return date;
}

int WeekdayOf(std::int64_t days) {
  // 1899-12-30 was a Saturday.
  return static_cast<int>(((days + 6) % 7 + 7) % 7);
}

Moment Moment::FromLinear(std::int64_t linear) {
  Moment moment;
  moment.day = FloorDiv(linear, 86400);
  moment.seconds = linear - moment.day * 86400;
  return moment;
}

bool InDateRange(std::int64_t day) { return day >= kFirstDay && day <= kLastDay; }

bool MomentOf(double date, Moment* moment) {
  // Written as a positive range test, so NaN fails it.
  if (!(date > static_cast<double>(kFirstDay - 1) && date < static_cast<double>(kLastDay + 1))) return false;
  const double whole = std::trunc(date);
  // For example, -1.25 gives whole -1 and 21600 seconds. The linear count -64800 becomes day -1,
  // 06:00.
  const auto seconds = static_cast<std::int64_t>(std::nearbyint(std::fabs(date - whole) * 86400.0));
  // A time that rounds up to midnight is the next day's.
  *moment = Moment::FromLinear(static_cast<std::int64_t>(whole) * 86400 + seconds);
  // Rounding up can move a time on the last day past kLastDay, so the range is checked again.
  return InDateRange(moment->day);
}

double DateOf(const Moment& moment) {
  const double fraction = static_cast<double>(moment.seconds) / 86400.0;
  // The reverse of MomentOf: day -1 with 21600 seconds gives -1.25.
  return moment.day < 0 ? static_cast<double>(moment.day) - fraction : static_cast<double>(moment.day) + fraction;
}

}  // namespace engine::sql
