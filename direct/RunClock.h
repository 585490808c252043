// The clock that a run reads at the start and end of each stage.
#pragma once

#include <chrono>

namespace rapalo {

// One reading: the form platform's Timer, from which the figures are made,
// and a steady clock read at the same moment, for exact durations.
struct ClockReading {
  float timer = 0;
  std::chrono::steady_clock::time_point steady;
};

class RunClock {
 public:
  virtual ~RunClock() = default;
  virtual ClockReading Read() = 0;
};

class SystemClock final : public RunClock {
 public:
  ClockReading Read() override;
};

}  // namespace rapalo
