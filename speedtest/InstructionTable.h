// Instructions per row, load-independent: each contender counted by
// callgrind over two runs of different record counts, stage by stage, and
// the difference divided by the difference in rows, so that what a run
// does once (starting, loading libraries, creating the file) drops out.
// The targets: the whole run of Tempix at most 1.4 times the best C
// program's, of Rapalo at most 1.25 times.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "speedtest/CallgrindProfile.h"
#include "speedtest/Targets.h"

namespace speedtest {

struct ContenderInstructions {
  std::string Name;
  std::string Failure;                      // why it was not counted; empty when it was
  std::array<StageInstructions, 2> Counted;  // at the smaller count, then at the larger
};

struct InstructionCounts {
  std::array<std::int64_t, 2> Records{};  // the smaller count first
  std::vector<ContenderInstructions> Contenders;
};

struct InstructionsPerRow {
  std::array<double, StageCount> Stages{};
  double WholeRun = 0.0;
};

// Nothing for a contender that failed.
std::optional<InstructionsPerRow> PerRow(const ContenderInstructions& Contender,
                                         const std::array<std::int64_t, 2>& Records);

// The table: instructions per row per stage and for the whole run (with the
// file's closing and the exit), then each as a ratio to the best C program.
void WriteInstructionTable(std::ostream& Out, const InstructionCounts& Counts);

std::vector<TargetCheck> CheckInstructionTargets(const InstructionCounts& Counts);

}  // namespace speedtest
