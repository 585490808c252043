// Times the stages of one in-process run and turns them into the report that
// the contender prints. The total runs from construction to Finish. Like the
// total line of Tempix and Rapalo, it ends with the backward walk: Finish
// comes before the file is closed. Each stage's end is marked for callgrind
// (platform/profiling/StageMark.h).
#pragma once

#include <cstdint>
#include <string>

#include "speedtest/ContenderReport.h"
#include "speedtest/Stopwatch.h"

namespace speedtest {

class RunTimer {
 public:
  RunTimer(std::int64_t Records, std::string FileName);

  // Ends Stage (define, fill, forward or backward): its span runs from the
  // end of the previous stage, or from construction.
  void EndStage(Stage Ended);
  ContenderReport Finish();

 private:
  Stopwatch Total_;
  Stopwatch Stage_;
  std::string FileName_;
  ContenderReport Report_;
};

}  // namespace speedtest
