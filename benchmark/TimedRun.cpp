/*
 * Builds each stage's result line and runs the speed test over the real DAO wrapper engine.
 */
#include "benchmark/TimedRun.h"

#include "dao/DDDatabase.h"
#include "dao/DDEngine.h"
#include "dao/DDObject.h"
#include "dao/DDRecordset.h"
#include "dao/DDTableDef.h"

namespace timed_run {

void AddResultLine(const TResultSink& AddLine, TStageClock& Clock, std::string_view Caption,
                   const TClockReading& Start) {
  // The end reading is taken first, so building the text is not timed.
  const TClockReading End = Clock.Read();
  TResultLine Line;
  Line.Seconds = ElapsedSeconds(Start.Tick, End.Tick);
  Line.Milliseconds = End.Milliseconds - Start.Milliseconds;
  // Twelve characters leave room for any int32 with its sign, which is at most eleven.
  Line.Text.reserve(Caption.size() + 12);
  Line.Text.append(Caption).append(std::to_string(Line.Seconds));
  AddLine(Line);
}

}  // namespace timed_run

void RunSpeedTest(int32_t Records, const TResultSink& AddLine, TStageClock& Clock) {
  RunSpeedTestWith<TDDdbEngine>(Records, AddLine, Clock);
}
