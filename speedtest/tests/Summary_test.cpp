/*
 * Tests the statistics helpers and Summarize. Summarize turns per-run samples into per-contender
 * medians, costs per row, ratios to the best C program and the reference, and a memory peak. The
 * figures are worked out by hand from small sample sets, and several checks cover the cases where
 * a figure must be missing.
 */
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
  // Empty gives no median, and an even count averages the two middle values: 4,1,3,100 sorts to
  // 1,3,4,100, so (3+4)/2 = 3.5.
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
  // Times are in milliseconds, so 2.5 ms is 2,500,000 ns over 1000 rows; zero rows gives no
  // figure.
  EXPECT_DOUBLE_EQ(*NanosecondsPerRow(2.5, 1000), 2500.0);
  EXPECT_FALSE(NanosecondsPerRow(2.5, 0));
}

// Only define, fill and total are set; the other stages keep their default, which the forward
// checks below treat as 0 ms.
RunSample Sample(double Fill, double Total, long Peak) {
  RunSample S;
  S.Times[Stage::Define] = 1.0;
  S.Times[Stage::Fill] = Fill;
  S.Times[Stage::Total] = Total;
  S.PeakKibibytes = Peak;
  return S;
}

TEST(Summarize, MediansRatiosToTheBestAndTheReferenceAndTheHighestPeak) {
  CountRuns Runs{1000,
                 {{"tempix", {Sample(30, 60, 900), Sample(10, 20, 700), Sample(12, 24, 800)}, false, {}},
                  {"reference", {Sample(10, 20, 500), Sample(8, 16, 400)}, false, {}},
                  {"bestc", {Sample(4, 8, 300)}, false, {}},
                  {"rapalo", {}, false, "exit status 1: boom"}}};
  // Tempix fill samples 30,10,12 give median 12 and the reference's 10,8 give 9, hence 12/9; 12 ms
  // over 1000 rows is 12000 ns. The peak is the largest sample, 900, not the median.
  const CountSummary Summary = Summarize(Runs);
  ASSERT_EQ(Summary.Contenders.size(), 4u);

  const ContenderSummary& Tempix = Summary.Contenders[0];
  EXPECT_EQ(Tempix.Label, "Tempix (wrapper)");
  EXPECT_EQ(Tempix.Runs, 3);
  EXPECT_EQ(Tempix.PeakKibibytes, 900);
  EXPECT_DOUBLE_EQ(*Tempix[Stage::Fill].MedianMilliseconds, 12.0);
  EXPECT_DOUBLE_EQ(*Tempix[Stage::Fill].NanosecondsPerRow, 12000.0);
  EXPECT_DOUBLE_EQ(*Tempix[Stage::Fill].RatioToReference, 12.0 / 9.0);
  EXPECT_DOUBLE_EQ(*Tempix[Stage::Total].RatioToReference, 24.0 / 18.0);
  EXPECT_FALSE(Tempix[Stage::Forward].RatioToReference) << "a stage of 0 ms gives no ratio";
  EXPECT_DOUBLE_EQ(*Tempix[Stage::Fill].RatioToBest, 12.0 / 4.0);
  EXPECT_DOUBLE_EQ(*Tempix[Stage::Total].RatioToBest, 24.0 / 8.0);
  EXPECT_FALSE(Tempix[Stage::Forward].RatioToBest) << "a stage of 0 ms gives no ratio";

  EXPECT_DOUBLE_EQ(*Summary.Contenders[1][Stage::Define].RatioToReference, 1.0);
  EXPECT_DOUBLE_EQ(*Summary.Contenders[1][Stage::Fill].RatioToBest, 9.0 / 4.0);
  EXPECT_DOUBLE_EQ(*Summary.Contenders[2][Stage::Fill].RatioToBest, 1.0);
  EXPECT_DOUBLE_EQ(*Summary.Contenders[2][Stage::Fill].RatioToReference, 4.0 / 9.0);

  const ContenderSummary& Failed = Summary.Contenders[3];
  EXPECT_EQ(Failed.Failure, "exit status 1: boom");
  EXPECT_FALSE(Failed.PeakKibibytes);
  EXPECT_FALSE(Failed[Stage::Total].MedianMilliseconds);
  EXPECT_FALSE(Failed[Stage::Total].RatioToBest);
}

TEST(Summarize, GivesNoRatiosWithoutTheirYardsticks) {
  // With only qtsql there is neither a reference nor a best C program, so every ratio stays
  // missing.
  const CountSummary Summary = Summarize({10, {{"qtsql", {Sample(3, 6, 1)}, false, {}}}});
  for (Stage S : AllStages) {
    EXPECT_FALSE(Summary.Contenders[0][S].RatioToReference) << StageName(S);
    EXPECT_FALSE(Summary.Contenders[0][S].RatioToBest) << StageName(S);
  }
  // A best C program that failed gives no ratios either.
  const CountSummary Failed =
      Summarize({10, {{"qtsql", {Sample(3, 6, 1)}, false, {}}, {"bestc", {}, false, "exit status 1"}}});
  EXPECT_FALSE(Failed.Contenders[0][Stage::Fill].RatioToBest);
}

}  // namespace
}  // namespace speedtest
