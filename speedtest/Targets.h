// The speed that Tempix and Rapalo are meant to reach, set against the best
// C program (the same work as fast as SQLite's C API allows) and checked
// against one record count's figures: filling at most 1.6 times its time
// for Tempix and 1.4 times for Rapalo, each walk at most 1.1 times for both,
// and both ahead of SQLiteCpp, SOCI and Qt SQL on every stage. Across the
// counts, each program's peak memory stays flat. A check whose figures are
// missing is left out.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "speedtest/Summary.h"

namespace speedtest {

// DAO's fill through the engine and ODBC at most this many times that of
// libpq on the same server, with the same batching and the same statements
// per row (the savepoint that the ODBC driver sends before each).
inline constexpr double ServerFillTarget = 1.3;

struct TargetCheck {
  std::string Text;  // e.g. "Tempix fill 1.31x the best C program (target 1.60x)"
  bool Met = false;
};

std::vector<TargetCheck> CheckTargets(const CountSummary& Summary);

// The largest peak of Tempix and of Rapalo over the counts at most
// FlatMemoryGrowth times the peak at the smallest count; nothing with fewer
// than two counts.
inline constexpr double FlatMemoryGrowth = 1.1;
std::vector<TargetCheck> CheckMemoryTargets(std::span<const CountSummary> Summaries);

// The checks, one line each, under a heading; nothing when there are none.
void WriteTargets(std::ostream& Out, const std::vector<TargetCheck>& Checks);

}  // namespace speedtest
