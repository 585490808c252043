// The speed that Tempix and Rapalo are meant to reach, checked against one
// record count's figures: filling at most 1.2 times the reference for Tempix
// and 1.15 times for Rapalo, each walk at most 1.5 times for both, and both
// ahead of SQLiteCpp and Qt SQL on every stage. A check whose figures are
// missing is left out.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "speedtest/Summary.h"

namespace speedtest {

struct TargetCheck {
  std::string Text;  // e.g. "Tempix fill 1.31x the reference (target 1.20x)"
  bool Met = false;
};

std::vector<TargetCheck> CheckTargets(const CountSummary& Summary);

// The checks, one line each, under a heading; nothing when there are none.
void WriteTargets(std::ostream& Out, const std::vector<TargetCheck>& Checks);

}  // namespace speedtest
