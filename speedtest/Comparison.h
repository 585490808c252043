// Runs the comparison: for each record count, Runs rounds in which every
// chosen contender runs once, each time as its own child process in a fresh
// temporary folder. The order of the contenders turns by one place each
// round, so that drift on a noisy machine touches all of them alike.
//
// The comparison holds little memory while it measures (no Qt objects, no
// charts), so that the copy of it that each fork makes stays below what any
// contender needs by itself; see ChildProcess.h.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "speedtest/Contenders.h"
#include "speedtest/Options.h"
#include "speedtest/Summary.h"

namespace speedtest {

// The command line that runs Chosen once over Records rows: Tempix and
// Rapalo by their headless mode (with --no-limit above the window's limit),
// the best C program with --records, the others by speedtest itself (Self)
// with --contender.
std::vector<std::string> ContenderCommand(const Contender& Chosen, std::int64_t Records,
                                          const ComparisonOptions& Options,
                                          const std::filesystem::path& Self);

// Why Chosen cannot run: its program (Tempix, Rapalo or the best C
// program) is missing or not executable; empty when it can.
std::string MissingProgram(const Contender& Chosen, const ComparisonOptions& Options);

class Comparison {
 public:
  // Progress goes to Progress, one line per run.
  Comparison(ComparisonOptions Options, std::filesystem::path Self, std::ostream& Progress);

  // Runs every count; a contender that fails is reported and left out of
  // the later rounds of that count.
  std::vector<CountRuns> Run();

 private:
  CountRuns RunCount(std::int64_t Records);
  void RunOnce(const Contender& Chosen, std::int64_t Records, ContenderRuns& Into);

  ComparisonOptions Options_;
  std::filesystem::path Self_;
  std::ostream& Progress_;
};

}  // namespace speedtest
