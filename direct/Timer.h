// The form platform's clock: seconds since local midnight.
#pragma once

namespace rapalo {

inline constexpr double kSecondsPerDay = 86400.0;

// Seconds since local midnight, with a fractional part, as a single-precision
// number (so it steps by 1/256 s in the daytime hours). Starts again at 0 at
// midnight.
float Timer();

// The seconds from one Timer reading to a later one, in double precision.
// A reading below the start means the clock passed midnight in between, so a
// day is added.
double SecondsBetween(float start, float end);

}  // namespace rapalo
