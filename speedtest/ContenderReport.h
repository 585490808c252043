// What one contender prints for one run: one line of JSON, the report that
// Tempix and Rapalo print with --json and that the contenders run inside
// speedtest print too:
//   {"lines":[{"milliseconds":2.5,"seconds":0,"text":"Created Tempix.MDB: 0"},...],
//    "noLimit":false,"records":10000}
// - records: the records written, a whole number from 0 up;
// - noLimit: whether the program's window limits on the count were lifted;
// - lines: one object per stage, define, fill, forward, backward and total,
//   with exactly these keys: text, the result line as the program lists it;
//   seconds, the figure of seconds that the line shows (whole seconds for
//   Tempix, seconds with fractions for Rapalo); milliseconds, the stage's
//   duration by a steady clock, which is what speedtest compares.
// The reader takes this form and nothing else: a missing, unknown or mistyped
// key is an error that names it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "speedtest/Stage.h"

namespace speedtest {

struct ContenderReport {
  std::int64_t Records = 0;
  bool NoLimit = false;
  std::array<std::string, StageCount> Texts;  // the result lines, stage by stage
  std::array<double, StageCount> Seconds{};   // the seconds that each line shows
  StageTimes Times;                           // by the steady clock
};

// One line of compact JSON, without the newline.
std::string WriteContenderReport(const ContenderReport& Report);

// Reads the report out of a contender's standard output: the last line that
// holds a JSON object, so that anything printed before it does no harm.
// Throws std::runtime_error naming what is missing or malformed.
ContenderReport ParseContenderReport(std::string_view Output);

}  // namespace speedtest
