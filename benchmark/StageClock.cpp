#include "benchmark/StageClock.h"

#include <chrono>

#include "platform/ole/TickCount.h"

TClockReading TStageClock::Read() {
  const DWORD Tick = GetTickCount();
  const std::chrono::duration<double, std::milli> Steady =
      std::chrono::steady_clock::now().time_since_epoch();
  return {Tick, Steady.count()};
}

int32_t ElapsedSeconds(DWORD Start, DWORD End) {
  // Unsigned subtraction wraps; reading the difference as signed gives what a
  // signed 32-bit subtraction gives, without its overflow.
  return static_cast<int32_t>(End - Start) / 1000;
}
