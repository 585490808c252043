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

}  // namespace

CountSummary Summarize(const CountRuns& Runs) {
  const auto Reference =
      std::find_if(Runs.Contenders.begin(), Runs.Contenders.end(),
                   [](const ContenderRuns& Each) { return Each.Name == ReferenceName; });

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
      if (Reference != Runs.Contenders.end())
        Figures.RatioToReference = Ratio(Figures.MedianMilliseconds, StageMedian(*Reference, S));
    }
    Summary.Contenders.push_back(std::move(Line));
  }
  return Summary;
}

}  // namespace speedtest
