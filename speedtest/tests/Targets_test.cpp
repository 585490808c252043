#include "speedtest/Targets.h"

#include <gtest/gtest.h>

namespace speedtest {
namespace {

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

TEST(CheckTargets, ComparesRatiosAtTheirBoundsAndEveryStageWithThePeers) {
  const CountRuns Measured{1000,
                           {Runs("tempix", 10, 120, 15), Runs("rapalo", 10, 116, 10),
                            Runs("reference", 10, 100, 10), Runs("sqlitecpp", 11, 130, 16),
                            Runs("qtsql", 9, 200, 30)}};
  using Lines = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(Checked(Measured),
            (Lines{{"Tempix fill 1.20x the reference (target 1.20x)", true},
                   {"Tempix forward 1.50x the reference (target 1.50x)", true},
                   {"Tempix backward 1.50x the reference (target 1.50x)", true},
                   {"Rapalo fill 1.16x the reference (target 1.15x)", false},
                   {"Rapalo forward 1.00x the reference (target 1.50x)", true},
                   {"Rapalo backward 1.00x the reference (target 1.50x)", true},
                   {"Tempix ahead of SQLiteCpp on every stage", true},
                   {"Tempix ahead of Qt SQL on every stage (behind on define)", false},
                   {"Rapalo ahead of SQLiteCpp on every stage", true},
                   {"Rapalo ahead of Qt SQL on every stage (behind on define)", false}}));
}

TEST(CheckTargets, LeavesOutWhatWasNotMeasured) {
  EXPECT_TRUE(Checked({1000, {Runs("tempix", 1, 1, 1), Runs("qtsql", 1, 1, 1)}}).size() == 1u);
  EXPECT_TRUE(Checked({1000, {Runs("reference", 1, 1, 1), Runs("sqlitecpp", 1, 1, 1)}}).empty());
}

}  // namespace
}  // namespace speedtest
