// The Start handler's run: create Rapalo.mdb with Table1, fill it, walk it
// forwards and backwards, and list each stage's time and the total.
#pragma once

#include <cstdint>

#include "direct/RunClock.h"
#include "direct/RunSurface.h"
#include "platform/dao/DaoInterfaces.h"

namespace rapalo {

inline constexpr const char* kDatabaseFile = "Rapalo.mdb";
inline constexpr int kMinimumRecords = 1000;
inline constexpr int kMaximumRecords = 100000;

enum class CountRule {
  Clamped,  // the handler's own: below 1000 becomes "1000", above 100000 "100000"
  AsGiven,  // the count is used as typed (for speed comparisons beyond 100000)
};

// The rows that a count asks for: every whole number from 1 up to it. The
// loop counter is a 32-bit integer, so a count from 2^31 up (or not a
// number) throws the Overflow error.
std::int64_t RowsForCount(double count);

// Runs the test through engine (DAO's global engine object) in the current
// directory. A failed DAO call throws its RunError at once: no further line
// is added and Start stays disabled. Every DAO reference taken is released
// on the way out, whichever way that is.
void RunSpeedTest(dao::DBEngine& engine, RunSurface& surface, RunClock& clock,
                  CountRule rule = CountRule::Clamped);

}  // namespace rapalo
