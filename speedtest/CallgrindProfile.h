// What speedtest reads of a callgrind profile: the instructions of each
// stage of a contender's run.
//
// A contender run under `valgrind --tool=callgrind --combine-dumps=yes`
// marks the end of each stage (platform/profiling/StageMark.h), and callgrind
// writes one part per mark into one file, then a last part at the program's
// end:
//   part: 2
//   desc: Trigger: Client Request: fill
//   ...
//   totals: 29046402
// The parts come in the stages' order, define, fill, forward, backward,
// total; the last part ("Program termination") holds what comes after the
// total: closing the file and the program's exit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "speedtest/Stage.h"

namespace speedtest {

struct ProfilePart {
  std::string Trigger;  // "Client Request: fill", "Program termination"
  std::uint64_t Instructions = 0;
};

// The parts of a profile with combined dumps, in order. Throws
// std::runtime_error when a part has no trigger or no total, or when there
// is no part at all.
std::vector<ProfilePart> ParseCallgrindParts(std::string_view Profile);

struct StageInstructions {
  // Each stage's own instructions; the total is the sum of the four stages
  // and of the total line, from the start to the total's mark, as the
  // contenders' total runs from their start to the end of the backward walk.
  std::array<std::uint64_t, StageCount> Stages{};
  // The whole run: the total, then closing the file and the program's exit.
  std::uint64_t WholeRun = 0;
};

// Throws std::runtime_error naming what is missing when the parts are not
// the five marks in the stages' order followed by the program's end.
StageInstructions SplitStages(const std::vector<ProfilePart>& Parts);

}  // namespace speedtest
