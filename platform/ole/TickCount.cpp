// The millisecond tick count, from the monotonic clock.
#include "platform/ole/TickCount.h"

#include <chrono>

DWORD GetTickCount() {
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
  // Keeping the low 32 bits is the wrap-around after about 49.7 days.
  return static_cast<DWORD>(static_cast<std::uint64_t>(milliseconds));
}
