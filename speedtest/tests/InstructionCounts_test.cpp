/*
 * Tests deriving instructions per row from callgrind counts taken at two record counts. PerRow
 * divides the difference of the two runs by the difference in records. WriteInstructionTable
 * prints the figures and their ratios to the best C program, along with any failures.
 * CheckInstructionTargets holds the whole-run figures against targets. CountInstructions is run
 * both for real under valgrind and against a missing program.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "speedtest/InstructionRuns.h"
#include "speedtest/InstructionTable.h"

namespace speedtest {
namespace {

// A contender's counts at two record counts: each stage grows by PerRow[i]
// for every row more, from a start of Base instructions.
ContenderInstructions Counted(std::string Name, std::array<std::uint64_t, StageCount> PerRow,
                              std::array<std::int64_t, 2> Records) {
  // Each of the first four stages is 1,000,000 + PerRow[S] × records. The total stage is their sum
  // plus 50. The whole run adds a further 300,000 plus PerRow[4] × records, so PerRow[4] shows
  // only in the whole run.
  ContenderInstructions Each{std::move(Name), {}, {}};
  for (std::size_t Run = 0; Run < 2; ++Run) {
    StageInstructions& Split = Each.Counted[Run];
    std::uint64_t Sum = 0;
    for (std::size_t S = 0; S + 1 < StageCount; ++S) {
      Split.Stages[S] = 1000000 + PerRow[S] * static_cast<std::uint64_t>(Records[Run]);
      Sum += Split.Stages[S];
    }
    Split.Stages[StageCount - 1] = Sum + 50;
    Split.WholeRun = Sum + 50 + 300000 + PerRow[StageCount - 1] * static_cast<std::uint64_t>(Records[Run]);
  }
  return Each;
}

InstructionCounts Example() {
  const std::array<std::int64_t, 2> Records{20000, 40000};
  InstructionCounts Counts{Records, {}};
  Counts.Contenders.push_back(Counted("tempix", {1, 2755, 300, 300, 3}, Records));
  Counts.Contenders.push_back(Counted("rapalo", {1, 2622, 200, 200, 1}, Records));
  Counts.Contenders.push_back(Counted("bestc", {0, 2000, 200, 200, 0}, Records));
  // A contender with a Failure text and no counts.
  Counts.Contenders.push_back({"soci", "exit status 1: no soci here", {}});
  return Counts;
}

TEST(PerRow, TakesTheDifferenceBetweenTheCountsOverTheRowsBetween) {
  const InstructionCounts Counts = Example();
  const std::optional<InstructionsPerRow> Tempix = PerRow(Counts.Contenders[0], Counts.Records);
  ASSERT_TRUE(Tempix);
  // (1,000,000 + 2755×40,000) − (1,000,000 + 2755×20,000) over 20,000 rows = 2755. The constant
  // start cancels out.
  EXPECT_DOUBLE_EQ(Tempix->Stages[static_cast<std::size_t>(Stage::Fill)], 2755.0);
  // The constant 50 cancels, leaving 1 + 2755 + 300 + 300 = 3356.
  EXPECT_DOUBLE_EQ(Tempix->Stages[static_cast<std::size_t>(Stage::Total)], 1.0 + 2755 + 300 + 300);
  EXPECT_DOUBLE_EQ(Tempix->WholeRun, 1.0 + 2755 + 300 + 300 + 3);
  EXPECT_FALSE(PerRow(Counts.Contenders[3], Counts.Records)) << "a failed contender has no figures";
}

TEST(WriteInstructionTable, ShowsFiguresRatiosToTheBestAndFailures) {
  std::ostringstream Out;
  WriteInstructionTable(Out, Example());
  const std::string Table = Out.str();
  for (const char* Expected :
       {"callgrind's count at 40,000 records less its count at 20,000", "ratio to the best C program",
        "  Tempix (wrapper)                  1     2,755       300       300     3,356     3,359",
        "  Tempix (wrapper)                         1.38      1.50      1.50      1.40      1.40",
        "  SOCI (sqlite3)           failed: exit status 1: no soci here"})
    EXPECT_NE(Table.find(Expected), std::string::npos) << Expected << "\n" << Table;
}

TEST(CheckInstructionTargets, HoldsTheWholeRunAgainstTheBestCPrograms) {
  std::vector<std::pair<std::string, bool>> Lines;
  for (const TargetCheck& Check : CheckInstructionTargets(Example()))
    Lines.emplace_back(Check.Text, Check.Met);
  using Expected = std::vector<std::pair<std::string, bool>>;
  // Rapalo's whole run is 1+2622+200+200+1 = 3024, and 3024/2400 = 1.26 misses 1.25. Tempix's
  // 3359/2400 = 1.3996 meets 1.40.
  EXPECT_EQ(Lines, (Expected{{"Tempix whole run 1.40x the best C program's instructions per row (target 1.40x)", true},
                             {"Rapalo whole run 1.26x the best C program's instructions per row (target 1.25x)",
                              false}}));
  InstructionCounts WithoutBest = Example();
  // Removing bestc leaves nothing to measure against, so no checks are made.
  WithoutBest.Contenders.erase(WithoutBest.Contenders.begin() + 2);
  EXPECT_TRUE(CheckInstructionTargets(WithoutBest).empty());
}

// The best C program counted for real, under valgrind: its marks split the
// run into the stages, and the fill's instructions grow with the rows.
TEST(CountInstructions, CountsTheBestCProgramStageByStageUnderCallgrind) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a program built with AddressSanitizer does not run under valgrind";
#else
  std::filesystem::path Valgrind;
  try {
    Valgrind = FindValgrind();
  } catch (const std::runtime_error& Error) {
    GTEST_SKIP() << Error.what();
  }
  InstructionOptions Options;
  // Two small record counts keep the run under valgrind short.
  Options.Which.Records = {200, 712};
  Options.Which.Contenders = {"bestc"};
  Options.Which.BestCProgram = BESTC_PATH;
  std::ostringstream Progress;
  // The speedtest path is not a real program. The bestc contender runs its own program, so this
  // run still succeeds.
  const InstructionCounts Counts = CountInstructions(Options, "/no/speedtest/needed", Valgrind, Progress);
  ASSERT_EQ(Counts.Contenders.size(), 1u);
  ASSERT_EQ(Counts.Contenders[0].Failure, "") << Progress.str();
  const std::optional<InstructionsPerRow> Row = PerRow(Counts.Contenders[0], Counts.Records);
  ASSERT_TRUE(Row);
  const double Fill = Row->Stages[static_cast<std::size_t>(Stage::Fill)];
  EXPECT_GT(Fill, 100.0);
  EXPECT_GT(Row->Stages[static_cast<std::size_t>(Stage::Forward)], 10.0);
  // Stepping forward over a row costs fewer instructions than inserting it.
  EXPECT_LT(Row->Stages[static_cast<std::size_t>(Stage::Forward)], Fill);
  EXPECT_GT(Row->WholeRun, Fill);
  EXPECT_NE(Progress.str().find("[callgrind] bestc, 712 records ... "), std::string::npos) << Progress.str();
#endif
}

TEST(CountInstructions, ReportsAContenderThatCannotRunAndCountsTheRest) {
  InstructionOptions Options;
  Options.Which.Records = {10, 20};
  Options.Which.Contenders = {"bestc"};
  Options.Which.BestCProgram = "/no/such/speedtest_bestc";
  std::ostringstream Progress;
  // Neither path exists. The missing program is reported as the contender's Failure instead of
  // throwing.
  const InstructionCounts Counts = CountInstructions(Options, "/no/speedtest", "/no/valgrind", Progress);
  ASSERT_EQ(Counts.Contenders.size(), 1u);
  EXPECT_EQ(Counts.Contenders[0].Failure,
            "no program at /no/such/speedtest_bestc (build the speedtest_bestc target or pass --bestc PATH)");
}

}  // namespace
}  // namespace speedtest
