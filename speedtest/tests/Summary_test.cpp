#include "speedtest/Summary.h"

#include <gtest/gtest.h>

#include "speedtest/Statistics.h"

namespace speedtest {
namespace {

TEST(Median, TakesTheMiddleOfUnsortedSamples) {
  struct Case {
    std::vector<double> Samples;
    std::optional<double> Expected;
  };
  const std::vector<Case> Cases{
      {{}, std::nullopt}, {{7.0}, 7.0}, {{9.0, 1.0, 5.0}, 5.0}, {{4.0, 1.0, 3.0, 100.0}, 3.5}};
  for (const Case& Each : Cases)
    EXPECT_EQ(Median(Each.Samples), Each.Expected) << Each.Samples.size() << " samples";
}

TEST(Ratio, IsMissingWithoutAUsableReference) {
  EXPECT_DOUBLE_EQ(*Ratio(3.0, 2.0), 1.5);
  EXPECT_FALSE(Ratio(3.0, 0.0));
  EXPECT_FALSE(Ratio(3.0, std::nullopt));
  EXPECT_FALSE(Ratio(std::nullopt, 2.0));
  EXPECT_DOUBLE_EQ(*NanosecondsPerRow(2.5, 1000), 2500.0);
  EXPECT_FALSE(NanosecondsPerRow(2.5, 0));
}

RunSample Sample(double Fill, double Total, long Peak) {
  RunSample S;
  S.Times[Stage::Define] = 1.0;
  S.Times[Stage::Fill] = Fill;
  S.Times[Stage::Total] = Total;
  S.PeakKibibytes = Peak;
  return S;
}

TEST(Summarize, MediansRatiosToTheReferenceAndTheHighestPeak) {
  CountRuns Runs{1000,
                 {{"tempix", {Sample(30, 60, 900), Sample(10, 20, 700), Sample(12, 24, 800)}, false, {}},
                  {"reference", {Sample(10, 20, 500), Sample(8, 16, 400)}, false, {}},
                  {"rapalo", {}, false, "exit status 1: boom"}}};
  const CountSummary Summary = Summarize(Runs);
  ASSERT_EQ(Summary.Contenders.size(), 3u);

  const ContenderSummary& Tempix = Summary.Contenders[0];
  EXPECT_EQ(Tempix.Label, "Tempix (wrapper)");
  EXPECT_EQ(Tempix.Runs, 3);
  EXPECT_EQ(Tempix.PeakKibibytes, 900);
  EXPECT_DOUBLE_EQ(*Tempix[Stage::Fill].MedianMilliseconds, 12.0);
  EXPECT_DOUBLE_EQ(*Tempix[Stage::Fill].NanosecondsPerRow, 12000.0);
  EXPECT_DOUBLE_EQ(*Tempix[Stage::Fill].RatioToReference, 12.0 / 9.0);
  EXPECT_DOUBLE_EQ(*Tempix[Stage::Total].RatioToReference, 24.0 / 18.0);
  EXPECT_FALSE(Tempix[Stage::Forward].RatioToReference) << "a stage of 0 ms gives no ratio";

  EXPECT_DOUBLE_EQ(*Summary.Contenders[1][Stage::Define].RatioToReference, 1.0);

  const ContenderSummary& Failed = Summary.Contenders[2];
  EXPECT_EQ(Failed.Failure, "exit status 1: boom");
  EXPECT_FALSE(Failed.PeakKibibytes);
  EXPECT_FALSE(Failed[Stage::Total].MedianMilliseconds);
}

TEST(Summarize, GivesNoRatiosWithoutTheReference) {
  const CountSummary Summary = Summarize({10, {{"qtsql", {Sample(3, 6, 1)}, false, {}}}});
  for (Stage S : AllStages)
    EXPECT_FALSE(Summary.Contenders[0][S].RatioToReference) << StageName(S);
}

}  // namespace
}  // namespace speedtest
