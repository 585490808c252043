/*
 * Builds the Timer from the real-time clock in local time and measures spans between its readings.
 */
#include "direct/Timer.h"

#include <ctime>

namespace rapalo {

float Timer() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                         static_cast<double>(now.tv_nsec) / 1e9;
  return static_cast<float>(seconds);
}

double SecondsBetween(float start, float end) {
  const double seconds = static_cast<double>(end) - static_cast<double>(start);
  // E.g. from 86399.5 to 0.5 gives -86399 + 86400 = 1 second.
  return end < start ? seconds + kSecondsPerDay : seconds;
}

}  // namespace rapalo
