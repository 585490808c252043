// The engine's dates: days since 1899-12-30 as a real, the time of day as
// the fraction. Before 1899-12-30 the day counts down and the time still
// counts up: -1.25 is 1899-12-29 06:00, as DAO keeps dates. DAO's dates run
// from 1 January 100 to 31 December 9999 (proleptic Gregorian calendar).
#pragma once

#include <cstdint>

namespace engine::sql {

// Days from 1899-12-30 to y-m-d.
std::int64_t DaysFromEpoch(std::int64_t y, std::int64_t m, std::int64_t d);
bool LeapYear(std::int64_t y);
int DaysInMonth(std::int64_t y, std::int64_t m);  // m from 1 to 12

// The first and last day DAO takes: 100-01-01 and 9999-12-31.
inline constexpr std::int64_t kFirstDay = -657434;
inline constexpr std::int64_t kLastDay = 2958465;

// A date as a calendar day and the seconds into it (time rounded to the
// second), and the other way. A moment is the same as one count of seconds
// from the epoch that runs straight through 1899-12-30 (day * 86400 +
// seconds), so times add and subtract across the epoch.
struct Moment {
  std::int64_t day = 0;      // days since 1899-12-30
  std::int64_t seconds = 0;  // 0 to 86399
  std::int64_t Linear() const { return day * 86400 + seconds; }
  static Moment FromLinear(std::int64_t linear);
};

// False for NaN or a date beyond DAO's range.
bool MomentOf(double date, Moment* moment);
double DateOf(const Moment& moment);
bool InDateRange(std::int64_t day);

struct CivilDate {
  std::int64_t year = 0, month = 0, day = 0;
};
CivilDate CivilOf(std::int64_t days);

// 0 for Sunday to 6 for Saturday.
int WeekdayOf(std::int64_t days);

}  // namespace engine::sql
