/*
 * Fills a ContenderReport as a run goes. Each EndStage laps the stage stopwatch, so the stages
 * follow each other without gaps; it stores the span in milliseconds, in seconds and as a
 * printable line, and marks the stage for profiling. Finish does the same for the total, read from
 * the second stopwatch, and returns the report.
 */
#include "speedtest/RunTimer.h"

#include <cstdio>
#include <utility>

#include "platform/profiling/StageMark.h"

namespace speedtest {
namespace {

// Builds the printed line: the Fill stage of "Soci.sqlite" at 12.3456 ms gives "Filled
// Soci.sqlite: 12.346 ms".
std::string LineText(Stage S, const std::string& FileName, double Milliseconds) {
  std::string Head;
  switch (S) {
    case Stage::Define: Head = "Created " + FileName; break;
    case Stage::Fill: Head = "Filled " + FileName; break;
    case Stage::Forward: Head = "Walked forward through " + FileName; break;
    case Stage::Backward: Head = "Walked backward through " + FileName; break;
    case Stage::Total: Head = "Total time"; break;
  }
  char Figure[32];
  std::snprintf(Figure, sizeof Figure, ": %.3f ms", Milliseconds);
  return Head + Figure;
}

}  // namespace

RunTimer::RunTimer(std::int64_t Records, std::string FileName) : FileName_(std::move(FileName)) {
  Report_.Records = Records;
}

void RunTimer::EndStage(Stage Ended) {
  // Lap restarts the stage stopwatch, so the next stage's span starts exactly here.
  const double Milliseconds = Stage_.Lap();
  Report_.Times[Ended] = Milliseconds;
  Report_.Seconds[static_cast<std::size_t>(Ended)] = Milliseconds / 1000.0;
  Report_.Texts[static_cast<std::size_t>(Ended)] = LineText(Ended, FileName_, Milliseconds);
  profiling::MarkStageEnd(StageName(Ended).data());
}

ContenderReport RunTimer::Finish() {
  Report_.Times[Stage::Total] = Total_.ElapsedMilliseconds();
  Report_.Seconds[static_cast<std::size_t>(Stage::Total)] = Report_.Times[Stage::Total] / 1000.0;
  Report_.Texts[static_cast<std::size_t>(Stage::Total)] =
      LineText(Stage::Total, FileName_, Report_.Times[Stage::Total]);
  profiling::MarkStageEnd(StageName(Stage::Total).data());
  return Report_;
}

}  // namespace speedtest
