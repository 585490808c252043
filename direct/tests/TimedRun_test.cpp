/*
 * Runs RunSpeedTest against the FakeWorld recording fake, whose transcript numbers each object it
 * hands out (Recordset#1, #2, ...) and writes each call with its arguments' types and what it
 * returned, or FAILED with the HRESULT. ScriptTable supplies the EOF and BOF answers before a run
 * walks the table, RowsWritten reads the added rows back out of the transcript, and
 * FailWithDaoError makes one named call fail with a DAO number that DBEngine.Errors then reports.
 * Tear-down drops the engine's reference and checks that the world counts no live object and that
 * no BSTR outlived the test.
 */
#include "direct/TimedRun.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "direct/RunError.h"
#include "direct/tests/RunDoubles.h"
#include "platform/ole/Bstr.h"
#include "platform/ole/ComPtr.h"

namespace rapalo {
namespace {

using testing::EntryRows;
using testing::FakeWorld;
using testing::ListClock;
using testing::RecordingSurface;
using testing::RowsWritten;
using testing::ScriptTable;

class SpeedTestRun : public ::testing::Test {
 protected:
  void TearDown() override {
    // Released first so that LiveObjects reads zero unless the run kept a reference of its own.
    engine_.Reset();
    EXPECT_EQ(world_.LiveObjects(), 0u) << "a DAO reference was not given back";
    EXPECT_EQ(OleLiveBstrCount(), bstrsBefore_) << "a BSTR was not freed";
  }

  // Runs with the count text typed; the transcript gets the surface's events
  // between the DAO calls.
  RecordingSurface Run(const std::string& typed, RunClock& clock, CountRule rule = CountRule::Clamped) {
    // The surface writes its events into the same transcript as the DAO calls, so their order can
    // be compared together.
    RecordingSurface surface(typed, world_);
    RunSpeedTest(*engine_.get(), surface, clock, rule);
    return surface;
  }

  // The one failed call's line, after checking that the run made no call
  // after it but the reading of DBEngine.Errors.
  std::string FailedCall() const {
    const std::vector<std::string>& lines = world_.Lines();
    // The first line carrying " -> FAILED " is the failed call; any later one would be a further
    // failure.
    const auto failed = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find(" -> FAILED ") != std::string::npos;
    });
    // A text that matches no expected line, so the comparison fails with a readable message.
    if (failed == lines.end()) return "(no call failed)";
    // After the failure the run may only read DBEngine.Errors and its first Error to build its
    // report; any other line fails the test.
    for (auto line = failed + 1; line != lines.end(); ++line)
      EXPECT_TRUE(line->starts_with("DBEngine#1.get_Errors()") || line->starts_with("Errors#1.") ||
                  line->starts_with("Error#1."))
          << "a call was made after the failure: " << *line;
    return *failed;
  }

  // Taken before the world and the engine are built, since members are built in declaration order.
  const long bstrsBefore_ = OleLiveBstrCount();
  FakeWorld world_;
  ComPtr<dao::DBEngine> engine_ = ComPtr<dao::DBEngine>::Adopt(world_.NewEngine());
};

TEST_F(SpeedTestRun, MakesDaosCallsInOrderWithSixteenBitIntegersAndOmittedArguments) {
  // run start, then start and end of each stage, then the total's end
  ListClock clock({45000.0f, 45000.0f, 45000.25f, 45000.25f, 45002.69921875f, 45010.0f, 45010.0f, 86399.5f, 0.25f,
                   0.25f});
  // Three rows: the forward walk's EOF answers 0, 0, 0, then -1, and the backward walk's BOF 0, 0,
  // then -1.
  ScriptTable(world_, 3);
  const RecordingSurface surface = Run("3", clock, CountRule::AsGiven);

  const std::string omitted = "VT_ERROR 0x80020004";  // DISP_E_PARAMNOTFOUND
  const auto open = [](const char* recordset) {
    // The object returned is part of the line, so three opens giving Recordset#1, #2 and #3 show
    // each stage opening its own recordset.
    return std::string(R"(Database#1.OpenRecordset(BSTR "Table1", VT_I2 1, VT_I2 0) -> )") + recordset;
  };
  // BSTR marks a string passed as a plain BSTR argument and VT_BSTR one inside a VARIANT; the type
  // and option arguments are sixteen-bit VT_I2, while put_Attributes and put_Size take I4 values.
  std::vector<std::string> expected = {
      "[start] off",
      "DBEngine#1.get_Workspaces() -> Workspaces#1",
      "Workspaces#1.get_Item(VT_I2 0) -> Workspace#1",
      R"(Workspace#1.CreateDatabase(BSTR "Rapalo.mdb", BSTR ";LANGID=0x0409;CP=1252;COUNTRY=0", VT_I2 32))"
      " -> Database#1",
      R"(Database#1.CreateTableDef(VT_BSTR "Table1", )" + omitted + ", " + omitted + ", " + omitted + ") -> TableDef#1",
      R"(TableDef#1.CreateField(VT_BSTR "IntField", VT_I2 4, )" + omitted + ") -> Field#1",
      "Field#1.put_Attributes(I4 16)",
      R"(TableDef#1.CreateField(VT_BSTR "TextField", VT_I2 10, )" + omitted + ") -> Field#2",
      "Field#2.put_Size(I4 30)",
      "TableDef#1.get_Fields() -> Fields#1",
      "Fields#1.Append(Field#1)",
      "Fields#1.Append(Field#2)",
      "Database#1.get_TableDefs() -> TableDefs#1",
      "TableDefs#1.Append(TableDef#1)",
      "[line] Created Rapalo.MDB -  .25",
      open("Recordset#1")};
  // Each row is AddNew, the TextField put and Update on the fill's Recordset#1.
  for (const char* n : {"1", "2", "3"}) {
    expected.push_back("Recordset#1.AddNew()");
    expected.push_back(std::string(R"(Recordset#1.put_Collect(VT_BSTR "TextField", VT_BSTR "Entry # )") + n + "\")");
    expected.push_back("Recordset#1.Update()");
  }
  // The forward walk tests EOF before each move, four tests for three rows; the backward walk
  // starts at MoveLast and moves before it tests, three tests. True comes back as I2 -1.
  const std::vector<std::string> walks = {
      "Recordset#1.Close()",
      "[line] Filled Rapalo.MDB With Data -  2.44921875",
      open("Recordset#2"),
      "Recordset#2.get_EOF() -> I2 0", "Recordset#2.MoveNext()", "Recordset#2.get_EOF() -> I2 0",
      "Recordset#2.MoveNext()", "Recordset#2.get_EOF() -> I2 0", "Recordset#2.MoveNext()",
      "Recordset#2.get_EOF() -> I2 -1",
      "Recordset#2.Close()",
      "[line] Navigated Forward Through Rapalo.MDB -  0",
      open("Recordset#3"),
      // the move comes before the test, three moves back over three rows
      "Recordset#3.MoveLast()",
      "Recordset#3.MovePrevious()", "Recordset#3.get_BOF() -> I2 0", "Recordset#3.MovePrevious()",
      "Recordset#3.get_BOF() -> I2 0", "Recordset#3.MovePrevious()", "Recordset#3.get_BOF() -> I2 -1",
      "Recordset#3.Close()",
      // across midnight: the clock started again at 0
      "[line] Navigated Backward Through Rapalo.MDB -  .75",
      "[start] on",
      "[line] Total Time:  41400.25"};
  expected.insert(expected.end(), walks.begin(), walks.end());
  EXPECT_EQ(world_.Lines(), expected);

  // The rows are recovered from the transcript, the same lines compared above.
  EXPECT_EQ(RowsWritten(world_), EntryRows(3));
  ASSERT_EQ(surface.Lines().size(), 5u);
  // 250 is (45000.25 - 45000) × 1000 and 2449.21875 is (45002.69921875 - 45000.25) × 1000, both
  // exact in float.
  EXPECT_DOUBLE_EQ(surface.Lines()[0].steadyMs, 250.0);
  EXPECT_DOUBLE_EQ(surface.Lines()[1].steadyMs, 2449.21875);
}

// The typed text, the text the box must show after, and the rows the run must write.
struct CountCase {
  const char* typed;
  const char* textAfter;
  int rows;
  friend void PrintTo(const CountCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }
};

class CountRuleTest : public SpeedTestRun, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountRuleTest, SetsTheTextAndWritesThatManyRows) {
  ListClock clock;
  // The table is scripted at the row count this case expects, since the walks' EOF and BOF have no
  // other answers.
  ScriptTable(world_, GetParam().rows);
  const RecordingSurface surface = Run(GetParam().typed, clock);
  EXPECT_EQ(surface.NumRecsText(), GetParam().textAfter);
  EXPECT_EQ(RowsWritten(world_), EntryRows(GetParam().rows));
  EXPECT_EQ(surface.Lines().size(), 5u);
  EXPECT_TRUE(surface.StartEnabled());
}

// "0", "50" and "" run 1000 rows and set the box to "1000"; "2500abc" and "1000.5" keep their text
// and run 2500 and 1000; "100001" is brought down to 100000.
INSTANTIATE_TEST_SUITE_P(Counts, CountRuleTest,
                         ::testing::Values(CountCase{"0", "1000", 1000}, CountCase{"50", "1000", 1000},
                                           CountCase{"", "1000", 1000}, CountCase{"2500abc", "2500abc", 2500},
                                           CountCase{"1000.5", "1000.5", 1000}, CountCase{"100001", "100000", 100000}));

TEST_F(SpeedTestRun, ASecondRunInTheSameFolderEndsWithTheDatabaseExistsError) {
  ListClock clock;
  // The first run, with "0", writes 1000 rows, so the table is scripted to match.
  ScriptTable(world_, 1000);
  Run("0", clock);
  // the file is there now
  testing::FailWithDaoError(world_, "Workspace.CreateDatabase", dao::errDatabaseExists, "Database already exists.");
  // Cleared so FailedCall sees only the second run's lines.
  world_.ClearTranscript();
  RecordingSurface second("0", world_);
  try {
    RunSpeedTest(*engine_.get(), second, clock);
    FAIL() << "the second run went through";
  } catch (const RunError& error) {
    EXPECT_EQ(error.Report(), "Run-time error '3204':\nDatabase already exists.");
  }
  EXPECT_TRUE(second.Lines().empty());
  EXPECT_FALSE(second.StartEnabled());
  // 0x800A0C84 carries facility 10 (0x0A) and code 0x0C84, which is 3204, the number in the
  // report.
  EXPECT_EQ(FailedCall(), R"(Workspace#1.CreateDatabase(BSTR "Rapalo.mdb", BSTR ";LANGID=0x0409;CP=1252;COUNTRY=0", )"
                          "VT_I2 32) -> FAILED 0x800A0C84");
}

struct FailureCase {
  const char* target;  // the call that fails, as the fake names it
  const char* line;    // its line in the transcript
  std::size_t linesBefore;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.target; }
};

class FailureTest : public SpeedTestRun, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, EndsTheRunAtTheFailedCallWithStartLeftDisabled) {
  // The named call fails with 0x800A0BCD: facility 10 and code 0x0BCD, which is 3021, the number
  // the error must carry.
  testing::FailWithDaoError(world_, GetParam().target, dao::errNoCurrentRecord, "No current record.");
  ListClock clock;
  // With "0" the run writes 1000 rows, so the walks need a table of 1000.
  ScriptTable(world_, 1000);
  RecordingSurface surface("0", world_);
  try {
    RunSpeedTest(*engine_.get(), surface, clock);
    FAIL() << "the run went through";
  } catch (const RunError& error) {
    EXPECT_EQ(error.Number(), "3021");
    EXPECT_EQ(error.Description(), "No current record.");
  }
  EXPECT_EQ(FailedCall(), std::string(GetParam().line) + " -> FAILED 0x800A0BCD");
  EXPECT_EQ(surface.Lines().size(), GetParam().linesBefore);
  EXPECT_FALSE(surface.StartEnabled());
}

// Workspaces and TableDefs.Append fail before the first result line, the put in the fill after
// one, MoveNext in the forward walk after two, MoveLast and get_BOF in the backward walk after
// three.
INSTANTIATE_TEST_SUITE_P(
    Calls, FailureTest,
    ::testing::Values(FailureCase{"DBEngine.get_Workspaces", "DBEngine#1.get_Workspaces()", 0},
                      FailureCase{"TableDefs.Append", "TableDefs#1.Append(TableDef#1)", 0},
                      FailureCase{"Recordset.put_Collect",
                                  R"(Recordset#1.put_Collect(VT_BSTR "TextField", VT_BSTR "Entry # 1"))", 1},
                      FailureCase{"Recordset.MoveNext", "Recordset#2.MoveNext()", 2},
                      FailureCase{"Recordset.MoveLast", "Recordset#3.MoveLast()", 3},
                      FailureCase{"Recordset.get_BOF", "Recordset#3.get_BOF()", 3}));

TEST_F(SpeedTestRun, ACountBeyondTheLoopCountersRangeOverflows) {
  ListClock clock;
  try {
    // AsGiven keeps "3e9" as typed; the run must end with error number 6 before any row is added.
    Run("3e9", clock, CountRule::AsGiven);
    FAIL() << "the run went through";
  } catch (const RunError& error) {
    EXPECT_EQ(error.Number(), "6");
  }
  EXPECT_TRUE(RowsWritten(world_).empty());
}

}  // namespace
}  // namespace rapalo
