/*
 * Turns the raw runs of one record count into table lines. For every contender it takes each
 * stage's median over its samples, divides that by the record count for time per row, and divides
 * it by the same stage's median of the best C program and of the reference when those contenders
 * were run. Peak memory is the largest over the samples.
 */
#include "speedtest/Summary.h"

#include <algorithm>

#include "speedtest/Contenders.h"
#include "speedtest/Statistics.h"

namespace speedtest {
namespace {

std::optional<double> StageMedian(const ContenderRuns& Runs, Stage S) {
  std::vector<double> Samples;
  for (const RunSample& Sample : Runs.Samples)
    Samples.push_back(Sample.Times[S]);
  return Median(Samples);
}

const ContenderRuns* Find(const CountRuns& Runs, std::string_view Name) {
  const auto Found = std::find_if(Runs.Contenders.begin(), Runs.Contenders.end(),
                                  [Name](const ContenderRuns& Each) { return Each.Name == Name; });
  // Returns the first contender with that name, or null when it was not run, which leaves that
  // ratio empty on every line.
  return Found == Runs.Contenders.end() ? nullptr : &*Found;
}

}  // namespace

CountSummary Summarize(const CountRuns& Runs) {
  const ContenderRuns* const Best = Find(Runs, BestCName);
  const ContenderRuns* const Reference = Find(Runs, ReferenceName);

  CountSummary Summary{Runs.Records, {}};
  for (const ContenderRuns& Each : Runs.Contenders) {
    ContenderSummary Line;
    Line.Name = Each.Name;
    const std::optional<Contender> Known = FindContender(Each.Name);
    Line.Label = Known ? std::string(Known->Label) : Each.Name;
    Line.Runs = static_cast<int>(Each.Samples.size());
    Line.NoLimit = Each.NoLimit;
    Line.Failure = Each.Failure;
    for (const RunSample& Sample : Each.Samples)
      Line.PeakKibibytes = std::max(Line.PeakKibibytes.value_or(0), Sample.PeakKibibytes);
    for (Stage S : AllStages) {
      StageSummary& Figures = Line.Stages[static_cast<std::size_t>(S)];
      Figures.MedianMilliseconds = StageMedian(Each, S);
      if (Figures.MedianMilliseconds)
        Figures.NanosecondsPerRow = NanosecondsPerRow(*Figures.MedianMilliseconds, Runs.Records);
      if (Best)
        Figures.RatioToBest = Ratio(Figures.MedianMilliseconds, StageMedian(*Best, S));
      if (Reference)
        Figures.RatioToReference = Ratio(Figures.MedianMilliseconds, StageMedian(*Reference, S));
    }
    Summary.Contenders.push_back(std::move(Line));
  }
  return Summary;
}

}  // namespace speedtest
