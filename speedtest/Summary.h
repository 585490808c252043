// The measured runs of each contender at one record count, and what the
// comparison shows of them: per stage the median over runs, the time per
// row, the ratio to the best C program and the ratio to the reference; the
// largest peak memory of any run.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "speedtest/Stage.h"

namespace speedtest {

struct RunSample {
  StageTimes Times;
  long PeakKibibytes = 0;
};

struct ContenderRuns {
  std::string Name;
  std::vector<RunSample> Samples;
  bool NoLimit = false;  // the program's window limits were lifted
  std::string Failure;   // why the contender failed, empty when it did not
};

struct CountRuns {
  std::int64_t Records = 0;
  std::vector<ContenderRuns> Contenders;
};

struct StageSummary {
  std::optional<double> MedianMilliseconds;
  std::optional<double> NanosecondsPerRow;
  std::optional<double> RatioToBest;
  std::optional<double> RatioToReference;
};

struct ContenderSummary {
  std::string Name;
  std::string Label;
  std::array<StageSummary, StageCount> Stages;
  std::optional<long> PeakKibibytes;
  int Runs = 0;
  bool NoLimit = false;
  std::string Failure;

  const StageSummary& operator[](Stage S) const { return Stages[static_cast<std::size_t>(S)]; }
};

struct CountSummary {
  std::int64_t Records = 0;
  std::vector<ContenderSummary> Contenders;
};

// Ratios are taken to the contenders named "bestc" and "reference";
// without one, its ratios are missing. A contender's label comes from the list of contenders, or is its
// name.
CountSummary Summarize(const CountRuns& Runs);

}  // namespace speedtest
