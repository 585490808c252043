/*
 * Reads the seconds-since-midnight Timer and the steady clock back to back, so both halves of a
 * reading describe nearly one moment.
 */
#include "direct/RunClock.h"

#include "direct/Timer.h"

namespace rapalo {

ClockReading SystemClock::Read() { return {Timer(), std::chrono::steady_clock::now()}; }

}  // namespace rapalo
