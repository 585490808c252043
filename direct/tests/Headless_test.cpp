#include "direct/Headless.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "direct/tests/RunDoubles.h"
#include "platform/ole/ComPtr.h"

namespace rapalo {
namespace {

using testing::EntryRows;
using testing::RowsWritten;
using testing::ScriptTable;

struct ParseCase {
  std::vector<std::string> args;
  bool ok;
  const char* records;
  bool json;
  bool noLimit;
  friend void PrintTo(const ParseCase& c, std::ostream* os) {
    if (c.args.empty()) *os << "(no arguments)";
    for (const std::string& arg : c.args) *os << arg << ' ';
  }
};

class ParseHeadlessTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseHeadlessTest, ReadsTheOptions) {
  std::vector<std::string> args = {"rapalo"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  std::string error;
  const auto options = ParseHeadless(args, &error);
  ASSERT_EQ(options.has_value(), GetParam().ok) << error;
  EXPECT_EQ(WantsHeadless(args), GetParam().ok || error != "not a headless command line");
  if (!options) return;
  EXPECT_EQ(options->records, GetParam().records);
  EXPECT_EQ(options->json, GetParam().json);
  EXPECT_EQ(options->noLimit, GetParam().noLimit);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParseHeadlessTest,
    ::testing::Values(ParseCase{{"--headless"}, true, "0", false, false},
                      ParseCase{{"--headless", "--records", "10000"}, true, "10000", false, false},
                      ParseCase{{"--json", "--records", "2500abc", "--headless", "--no-limit"}, true, "2500abc", true, true},
                      ParseCase{{"--headless", "--records"}, false, "", false, false},
                      ParseCase{{"--headless", "--fast"}, false, "", false, false},
                      ParseCase{{}, false, "", false, false}));

class HeadlessRun : public ::testing::Test {
 protected:
  int Run(const HeadlessOptions& options) {
    testing::ListClock clock({45000.0f, 45000.0f, 45000.5f, 45000.5f, 45001.0f});
    return RunHeadless(options, [this]() -> dao::DBEngine& { return *engine_.get(); }, clock, out_, err_);
  }

  testing::FakeWorld world_;
  ComPtr<dao::DBEngine> engine_ = ComPtr<dao::DBEngine>::Adopt(world_.NewEngine());
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(HeadlessRun, PrintsTheFiveLines) {
  ScriptTable(world_, 1000);
  EXPECT_EQ(Run({"1000", false, false}), 0);
  EXPECT_EQ(out_.str(),
            "Created Rapalo.MDB -  .5\n"
            "Filled Rapalo.MDB With Data -  .5\n"
            "Navigated Forward Through Rapalo.MDB -  0\n"
            "Navigated Backward Through Rapalo.MDB -  0\n"
            "Total Time:  1\n");
  EXPECT_EQ(err_.str(), "");
}

TEST_F(HeadlessRun, TypesTheRecordsIntoABoxOfSixCharacters) {
  ScriptTable(world_, 2500);
  EXPECT_EQ(Run({"2500abc", true, false}), 0);
  EXPECT_EQ(RowsWritten(world_), EntryRows(2500));
  EXPECT_EQ(out_.str().rfind(R"({"records":2500,"limited":true,"lines":[{"text":"Created Rapalo.MDB -  .5","ms":500.000},)", 0), 0u)
      << out_.str();
}

TEST_F(HeadlessRun, WithoutTheLimitUsesTheCountAsGiven) {
  ScriptTable(world_, 3);
  EXPECT_EQ(Run({"3", true, true}), 0);
  EXPECT_EQ(RowsWritten(world_), EntryRows(3));
  EXPECT_EQ(out_.str().rfind(R"({"records":3,"limited":false,)", 0), 0u) << out_.str();
}

TEST_F(HeadlessRun, ASecondRunReportsTheErrorAndFails) {
  ScriptTable(world_, 1000);
  ASSERT_EQ(Run({"0", false, false}), 0);
  // the file is there now
  testing::FailWithDaoError(world_, "Workspace.CreateDatabase", dao::errDatabaseExists, "Database already exists.");
  out_.str("");
  EXPECT_EQ(Run({"0", true, false}), 1);
  EXPECT_EQ(err_.str(), "Run-time error '3204': Database already exists.\n");
  EXPECT_EQ(out_.str(), "");
}

}  // namespace
}  // namespace rapalo
