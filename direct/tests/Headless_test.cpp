/*
 * Runs RunHeadless against the recording fake's engine with a clock of five readings, and checks
 * what it prints: the five result lines as plain text or as JSON, the rows the count actually ran,
 * and, when DAO fails, one line on the error stream with exit status 1 and nothing on the output.
 */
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

class HeadlessRun : public ::testing::Test {
 protected:
  int Run(const HeadlessOptions& options) {
    // Past its fifth reading the list repeats 45001, so the stages come out as .5 (45000 to
    // 45000.5), .5 (45000.5 to 45001), 0 and 0, and the total is 45001 - 45000 = 1, as the first
    // test's lines show.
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
  // The second field selects JSON output and the third lifts the limit on the count, as the
  // outputs in the tests below show; false and false give plain lines.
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
  // "2500abc" is cut to the six characters "2500ab", which runs as 2500; the JSON keeps each
  // line's milliseconds and seconds beside its text.
  EXPECT_EQ(Run({"2500abc", true, false}), 0);
  EXPECT_EQ(RowsWritten(world_), EntryRows(2500));
  EXPECT_EQ(out_.str(),
            R"({"lines":[{"milliseconds":500,"seconds":0.5,"text":"Created Rapalo.MDB -  .5"},)"
            R"({"milliseconds":500,"seconds":0.5,"text":"Filled Rapalo.MDB With Data -  .5"},)"
            R"({"milliseconds":0,"seconds":0,"text":"Navigated Forward Through Rapalo.MDB -  0"},)"
            R"({"milliseconds":0,"seconds":0,"text":"Navigated Backward Through Rapalo.MDB -  0"},)"
            R"({"milliseconds":1000,"seconds":1,"text":"Total Time:  1"}],"noLimit":false,"records":2500})"
            "\n");
}

TEST_F(HeadlessRun, WithoutTheLimitUsesTheCountAsGiven) {
  ScriptTable(world_, 3);
  EXPECT_EQ(Run({"3", true, true}), 0);
  EXPECT_EQ(RowsWritten(world_), EntryRows(3));
  EXPECT_NE(out_.str().find(R"(],"noLimit":true,"records":3})"), std::string::npos) << out_.str();
}

TEST_F(HeadlessRun, ASecondRunReportsTheErrorAndFails) {
  ScriptTable(world_, 1000);
  // Under the limit "0" runs as 1000 rows, which matches the table of 1000 scripted above.
  ASSERT_EQ(Run({"0", false, false}), 0);
  // the file is there now
  testing::FailWithDaoError(world_, "Workspace.CreateDatabase", dao::errDatabaseExists, "Database already exists.");
  // The output is emptied so the check below sees only the second run; err_ held nothing after the
  // first.
  out_.str("");
  // The failing run prints its report on one line to err_, whereas the form's report in the other
  // tests has a newline after the number.
  EXPECT_EQ(Run({"0", true, false}), 1);
  EXPECT_EQ(err_.str(), "Run-time error '3204': Database already exists.\n");
  EXPECT_EQ(out_.str(), "");
}

}  // namespace
}  // namespace rapalo
