// The clock that times a speed-test run. Every reading takes the system's
// 32-bit millisecond tick count, from which the listed whole-second figures
// come, and a steady clock with sub-millisecond precision, read at the same
// point, for machine-readable reports.
#pragma once

#include <cstdint>

#include "platform/ole/Types.h"

struct TClockReading {
  DWORD Tick = 0;             // the tick count, in milliseconds; wraps
  double Milliseconds = 0.0;  // a steady clock, in milliseconds
};

class TStageClock {
 public:
  virtual ~TStageClock() = default;
  // The system's clocks; tests give scripted readings instead.
  virtual TClockReading Read();
};

// Whole seconds from Start to End: the ticks are subtracted as signed 32-bit
// integers (so a wrap of the counter in between does no harm) and divided by
// 1000, truncating towards zero.
int32_t ElapsedSeconds(DWORD Start, DWORD End);
