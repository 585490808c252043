/*
 * Tests the target checks that turn summaries into pass or fail lines with readable text. For one
 * record count, CheckTargets bounds the tempix and rapalo ratios to the best C program and
 * compares both with each peer stage by stage. It also sets the ODBC path against libpq.
 * CheckMemoryTargets compares peaks across several counts. A check appears only when the programs
 * it needs were measured, so a missing contender shortens the list instead of failing it.
 */
#include "speedtest/Targets.h"

#include <gtest/gtest.h>

namespace speedtest {
namespace {

// Forward and backward both take Walk and the total sums all four, so 10,160,11 gives a total of
// 192 for the peer comparisons.
ContenderRuns Runs(std::string Name, double Define, double Fill, double Walk) {
  RunSample Sample;
  Sample.Times[Stage::Define] = Define;
  Sample.Times[Stage::Fill] = Fill;
  Sample.Times[Stage::Forward] = Walk;
  Sample.Times[Stage::Backward] = Walk;
  Sample.Times[Stage::Total] = Define + Fill + 2 * Walk;
  return {std::move(Name), {Sample}, false, {}};
}

std::vector<std::pair<std::string, bool>> Checked(const CountRuns& Measured) {
  std::vector<std::pair<std::string, bool>> Lines;
  for (const TargetCheck& Check : CheckTargets(Summarize(Measured)))
    Lines.emplace_back(Check.Text, Check.Met);
  return Lines;
}

TEST(CheckTargets, ComparesRatiosToTheBestAtTheirBoundsAndEveryStageWithThePeers) {
  const CountRuns Measured{1000,
                           {Runs("tempix", 10, 160, 11), Runs("rapalo", 10, 141, 10),
                            Runs("bestc", 10, 100, 10), Runs("reference", 10, 260, 10),
                            Runs("sqlitecpp", 11, 170, 16), Runs("soci", 12, 150, 20),
                            Runs("qtsql", 9, 200, 30)}};
  using Lines = std::vector<std::pair<std::string, bool>>;
  // A ratio equal to its bound passes: tempix fill 160/100 = 1.60 meets 1.60, while rapalo's
  // 141/100 = 1.41 misses 1.40. A peer check fails on any slower stage and names it, as with
  // tempix fill 160 against SOCI's 150. The reference yields no line.
  EXPECT_EQ(Checked(Measured),
            (Lines{{"Tempix fill 1.60x the best C program (target 1.60x)", true},
                   {"Tempix forward 1.10x the best C program (target 1.10x)", true},
                   {"Tempix backward 1.10x the best C program (target 1.10x)", true},
                   {"Rapalo fill 1.41x the best C program (target 1.40x)", false},
                   {"Rapalo forward 1.00x the best C program (target 1.10x)", true},
                   {"Rapalo backward 1.00x the best C program (target 1.10x)", true},
                   {"Tempix ahead of SQLiteCpp on every stage", true},
                   {"Tempix ahead of SOCI on every stage (behind on fill)", false},
                   {"Tempix ahead of Qt SQL on every stage (behind on define)", false},
                   {"Rapalo ahead of SQLiteCpp on every stage", true},
                   {"Rapalo ahead of SOCI on every stage", true},
                   {"Rapalo ahead of Qt SQL on every stage (behind on define)", false}}));
}

TEST(CheckTargets, SetsTheServerPathAgainstLibpqOnTheSameServer) {
  using Lines = std::vector<std::pair<std::string, bool>>;
  // Fill 130 against libpq's 100 is exactly 1.30 and passes; bestc adds nothing because neither
  // tempix nor rapalo ran.
  EXPECT_EQ(Checked({1000, {Runs("daoodbc", 50, 130, 20), Runs("libpq", 40, 100, 5), Runs("bestc", 1, 1, 1)}}),
            (Lines{{"DAO over ODBC fill 1.30x libpq on the same server (target 1.30x)", true}}));
  EXPECT_FALSE(Checked({1000, {Runs("daoodbc", 50, 131, 20), Runs("libpq", 40, 100, 5)}})[0].second);
  EXPECT_TRUE(Checked({1000, {Runs("daoodbc", 50, 131, 20)}}).empty());
  // With both, the yardstick is libpq sending the driver's savepoint per row.
  EXPECT_EQ(Checked({1000, {Runs("daoodbc", 50, 130, 20), Runs("libpq", 40, 60, 5), Runs("libpqsvp", 40, 100, 5)}}),
            (Lines{{"DAO over ODBC fill 1.30x libpq with the same savepoint per row on the same server (target 1.30x)",
                    true}}));
}

TEST(CheckTargets, LeavesOutWhatWasNotMeasured) {
  // Without bestc only the peer check against Qt SQL remains, giving one line.
  EXPECT_TRUE(Checked({1000, {Runs("tempix", 1, 1, 1), Runs("qtsql", 1, 1, 1)}}).size() == 1u);
  EXPECT_TRUE(Checked({1000, {Runs("bestc", 1, 1, 1), Runs("sqlitecpp", 1, 1, 1)}}).empty());
  // The plain reference is no yardstick for the targets any more.
  EXPECT_TRUE(Checked({1000, {Runs("tempix", 1, 2, 1), Runs("reference", 1, 1, 1)}}).empty());
}

CountSummary PeakAt(std::int64_t Records, long TempixKib, long RapaloKib) {
  CountRuns Measured{Records, {Runs("tempix", 1, 1, 1), Runs("rapalo", 1, 1, 1)}};
  Measured.Contenders[0].Samples[0].PeakKibibytes = TempixKib;
  Measured.Contenders[1].Samples[0].PeakKibibytes = RapaloKib;
  return Summarize(Measured);
}

TEST(CheckMemoryTargets, HoldsEachProgramsLargestPeakAgainstItsPeakAtTheSmallestCount) {
  // The counts are listed out of order; the baseline is the peak at the smallest count, 10,000,
  // not the first one listed.
  const std::vector<CountSummary> Counts{PeakAt(100000, 10240, 8192), PeakAt(10000, 10240, 8192),
                                         PeakAt(1000000, 11264, 9216)};
  std::vector<std::pair<std::string, bool>> Lines;
  for (const TargetCheck& Check : CheckMemoryTargets(Counts))
    Lines.emplace_back(Check.Text, Check.Met);
  using Expected = std::vector<std::pair<std::string, bool>>;
  // 10240 KiB is 10.0 MiB and the largest tempix peak, 11264 KiB, is 11.0 MiB, a ratio of exactly
  // 1.10 that passes; rapalo grows from 8.0 to 9.0 MiB, 1.125, and fails.
  EXPECT_EQ(Lines, (Expected{{"Tempix peak memory flat: 10.0 MiB at 10,000 records, at most 11.0 MiB (at "
                              "1,000,000, target 1.10x)",
                              true},
                             {"Rapalo peak memory flat: 8.0 MiB at 10,000 records, at most 9.0 MiB (at "
                              "1,000,000, target 1.10x)",
                              false}}));
  EXPECT_TRUE(CheckMemoryTargets(std::vector<CountSummary>{PeakAt(1000, 1, 1)}).empty())
      << "one count shows no growth";
}

}  // namespace
}  // namespace speedtest
