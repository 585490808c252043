/*
 * Drives RunSpeedTest against the FakeDaoWorld engine and a RecordingSurface, and checks the
 * transcript of DAO calls interleaved with the surface's events, the rows the world keeps, how the
 * count rule treats the typed text, and how a DAO failure ends the run. The fixture builds the
 * engine over its world, and tear-down drops the engine before checking that no fake object and no
 * BSTR remains alive. A ListClock feeds the readings, so every reported time follows from its
 * list.
 */
#include "direct/SpeedTest.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "direct/RunError.h"
#include "direct/tests/ComStub.h"
#include "direct/tests/FakeDao.h"
#include "direct/tests/RunDoubles.h"
#include "platform/ole/Bstr.h"

namespace rapalo {
namespace {

using testing::EntryRows;
using testing::FakeDaoWorld;
using testing::ListClock;
using testing::RecordingSurface;

class SpeedTestRun : public ::testing::Test {
 protected:
  // The reference is given back first so the live-object count below reads zero unless the run
  // kept a reference of its own.
  void TearDown() override {
    engine_.Reset();
    EXPECT_EQ(testing::gLiveFakeObjects, 0) << "a DAO reference was not given back";
    EXPECT_EQ(OleLiveBstrCount(), bstrsBefore_) << "a BSTR was not freed";
  }

  // Runs with the count text typed; the transcript gets the surface's events
  // between the DAO calls.
  RecordingSurface Run(const std::string& typed, RunClock& clock, CountRule rule = CountRule::Clamped) {
    RecordingSurface surface(typed, world_.transcript);
    RunSpeedTest(*engine_.get(), surface, clock, rule);
    return surface;
  }

  // Members are built in declaration order, so the BSTR count is taken before the world and the
  // engine exist.
  const long bstrsBefore_ = OleLiveBstrCount();
  FakeDaoWorld world_;
  ComPtr<dao::DBEngine> engine_ = testing::MakeFakeEngine(world_);
};

TEST_F(SpeedTestRun, MakesDaosCallsInOrderWithSixteenBitIntegersAndOmittedArguments) {
  // run start, then start and end of each stage, then the total's end
  ListClock clock({45000.0f, 45000.0f, 45000.25f, 45000.25f, 45002.69921875f, 45010.0f, 45010.0f, 86399.5f, 0.25f,
                   0.25f});
  // Creation takes 45000.25 - 45000 = .25 and filling 45002.69921875 - 45000.25 = 2.44921875; the
  // backward walk ends past midnight, 0.25 + 86400 - 86399.5 = .75, and the total is 0.25 + 86400
  // - 45000 = 41400.25. AsGiven keeps the typed 3 as the row count.
  const RecordingSurface surface = Run("3", clock, CountRule::AsGiven);

  // An optional argument left out travels as a VARIANT of VT_ERROR holding DISP_E_PARAMNOTFOUND.
  const std::string omitted = "VT_ERROR DISP_E_PARAMNOTFOUND";
  const std::string open = R"(Database.OpenRecordset("Table1", VT_I2 1, VT_I2 0))";
  std::vector<std::string> expected = {
      "[start] off",
      "DBEngine.Workspaces",
      "Workspaces.Item(VT_I2 0)",
      R"(Workspace.CreateDatabase("Rapalo.mdb", ";LANGID=0x0409;CP=1252;COUNTRY=0", VT_I2 32))",
      R"(Database.CreateTableDef(VT_BSTR "Table1", )" + omitted + ", " + omitted + ", " + omitted + ")",
      R"(TableDef.CreateField(VT_BSTR "IntField", VT_I2 4, )" + omitted + ")",
      "Field.Attributes(IntField) = 16",
      R"(TableDef.CreateField(VT_BSTR "TextField", VT_I2 10, )" + omitted + ")",
      "Field.Size(TextField) = 30",
      "TableDef.Fields",
      "Fields.Append(IntField)",
      "Fields.Append(TextField)",
      "Database.TableDefs",
      "TableDefs.Append(Table1)",
      "[line] Created Rapalo.MDB -  .25",
      open};
  // Each row is one AddNew, the TextField put and one Update, numbered from 1.
  for (const char* n : {"1", "2", "3"}) {
    expected.push_back("Recordset.AddNew()");
    expected.push_back(std::string(R"(Recordset.Collect(VT_BSTR "TextField") = VT_BSTR "Entry # )") + n + '"');
    expected.push_back("Recordset.Update()");
  }
  const std::vector<std::string> walks = {
      "Recordset.Close()",
      "[line] Filled Rapalo.MDB With Data -  2.44921875",
      open,
      "Recordset.EOF", "Recordset.MoveNext()", "Recordset.EOF", "Recordset.MoveNext()", "Recordset.EOF",
      "Recordset.MoveNext()", "Recordset.EOF",
      "Recordset.Close()",
      "[line] Navigated Forward Through Rapalo.MDB -  0",
      open,
      // the move comes before the test, three moves back over three rows
      "Recordset.MoveLast()",
      "Recordset.MovePrevious()", "Recordset.BOF", "Recordset.MovePrevious()", "Recordset.BOF",
      "Recordset.MovePrevious()", "Recordset.BOF",
      "Recordset.Close()",
      // across midnight: the clock started again at 0
      "[line] Navigated Backward Through Rapalo.MDB -  .75",
      "[start] on",
      "[line] Total Time:  41400.25"};
  expected.insert(expected.end(), walks.begin(), walks.end());
  // The whole transcript is compared at once, so any extra, missing or reordered call fails.
  EXPECT_EQ(world_.transcript, expected);

  EXPECT_EQ(world_.rows, EntryRows(3));
  ASSERT_EQ(surface.Lines().size(), 5u);
  // The steady times stand at the timer's seconds, so 250 is (45000.25 - 45000) × 1000 and
  // 2449.21875 is 2.44921875 × 1000; both are exact in float.
  EXPECT_DOUBLE_EQ(surface.Lines()[0].steadyMs, 250.0);
  EXPECT_DOUBLE_EQ(surface.Lines()[1].steadyMs, 2449.21875);
}

// The typed text, the text the box must show after the run, and the number of rows the run must
// write.
struct CountCase {
  const char* typed;
  const char* textAfter;
  int rows;
  friend void PrintTo(const CountCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }
};

class CountRuleTest : public SpeedTestRun, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountRuleTest, SetsTheTextAndWritesThatManyRows) {
  // The transcript is off here because these runs write up to 100000 rows.
  world_.keepTranscript = false;
  ListClock clock;
  const RecordingSurface surface = Run(GetParam().typed, clock);
  EXPECT_EQ(surface.NumRecsText(), GetParam().textAfter);
  EXPECT_EQ(world_.rows, EntryRows(GetParam().rows));
  EXPECT_EQ(surface.Lines().size(), 5u);
  EXPECT_TRUE(surface.StartEnabled());
}

// Under the default rule "0", "50" and "" run 1000 rows and the box then shows "1000"; "2500abc"
// runs 2500 and "1000.5" runs 1000, both keeping their text; "100001" is brought down to 100000.
INSTANTIATE_TEST_SUITE_P(Counts, CountRuleTest,
                         ::testing::Values(CountCase{"0", "1000", 1000}, CountCase{"50", "1000", 1000},
                                           CountCase{"", "1000", 1000}, CountCase{"2500abc", "2500abc", 2500},
                                           CountCase{"1000.5", "1000.5", 1000}, CountCase{"100001", "100000", 100000}));

// No failure is scripted: the fake itself answers the second CreateDatabase with 3204.
TEST_F(SpeedTestRun, ASecondRunInTheSameFolderEndsWithTheDatabaseExistsError) {
  ListClock clock;
  Run("0", clock);
  // Cleared so the last line read below belongs to the second run.
  world_.transcript.clear();
  RecordingSurface second("0", world_.transcript);
  try {
    RunSpeedTest(*engine_.get(), second, clock);
    FAIL() << "the second run went through";
  } catch (const RunError& error) {
    EXPECT_EQ(error.Report(), "Run-time error '3204':\nDatabase already exists.");
  }
  EXPECT_TRUE(second.Lines().empty());
  // The run ends before listing anything, and Start stays disabled.
  EXPECT_FALSE(second.StartEnabled());
  EXPECT_EQ(world_.transcript.back(), R"(Workspace.CreateDatabase("Rapalo.mdb", ";LANGID=0x0409;CP=1252;COUNTRY=0", VT_I2 32))");
}

// The prefix of the transcript line that must fail, and how many result lines come before it.
struct FailureCase {
  const char* call;
  std::size_t linesBefore;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.call; }
};

class FailureTest : public SpeedTestRun, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, EndsTheRunAtTheFailedCallWithStartLeftDisabled) {
  world_.failCall = GetParam().call;
  world_.failNumber = 3021;
  world_.failDescription = "No current record.";
  ListClock clock;
  RecordingSurface surface("0", world_.transcript);
  try {
    RunSpeedTest(*engine_.get(), surface, clock);
    FAIL() << "the run went through";
  } catch (const RunError& error) {
    EXPECT_EQ(error.Number(), "3021");
    EXPECT_EQ(error.Description(), "No current record.");
  }
  // The last line starting with the failed call shows that nothing was called after it.
  EXPECT_EQ(world_.transcript.back().rfind(GetParam().call, 0), 0u) << "a call was made after the failure";
  EXPECT_EQ(surface.Lines().size(), GetParam().linesBefore);
  EXPECT_FALSE(surface.StartEnabled());
}

// A failed Collect falls in the fill, after the creation line, so one line; MoveNext falls in the
// forward walk, so two; MoveLast and BOF fall in the backward walk, so three.
INSTANTIATE_TEST_SUITE_P(Calls, FailureTest,
                         ::testing::Values(FailureCase{"DBEngine.Workspaces", 0}, FailureCase{"TableDefs.Append", 0},
                                           FailureCase{"Recordset.Collect", 1}, FailureCase{"Recordset.MoveNext", 2},
                                           FailureCase{"Recordset.MoveLast", 3}, FailureCase{"Recordset.BOF", 3}));

// The run ends with error number 6 and no row written.
TEST_F(SpeedTestRun, ACountBeyondTheLoopCountersRangeOverflows) {
  ListClock clock;
  try {
    Run("3e9", clock, CountRule::AsGiven);
    FAIL() << "the run went through";
  } catch (const RunError& error) {
    EXPECT_EQ(error.Number(), "6");
  }
  EXPECT_TRUE(world_.rows.empty());
}

}  // namespace
}  // namespace rapalo
