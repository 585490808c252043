// What one contender prints for one run: one JSON object with the number of
// records, whether the program's window limits were lifted, and one line per
// stage with its text and duration in milliseconds:
//   {"records":10000,"noLimit":false,
//    "lines":[{"text":"Created Tempix.MDB: 0","milliseconds":2.5},...]}
// Tempix and Rapalo print this form in their headless mode; the contenders
// that speedtest runs itself print it too.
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
  StageTimes Times;
};

// One line of compact JSON, without the newline.
std::string WriteContenderReport(const ContenderReport& Report);

// Reads the report out of a contender's standard output: the last line that
// holds a JSON object, so that anything printed before it does no harm.
// A stage's duration is read from "milliseconds" (or "ms"), or else from
// "seconds" times 1000; the stage list from "lines" (or "stages"); lifted
// limits from "noLimit", or from "limited" being false.
// Throws std::runtime_error naming what is missing or malformed.
ContenderReport ParseContenderReport(std::string_view Output);

}  // namespace speedtest
