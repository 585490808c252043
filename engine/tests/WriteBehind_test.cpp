// Write-behind bounded in time: implicit work reaches the file when its
// delay is over even if the program makes no further call, other processes
// writing the same file lose nothing that was answered S_OK, and a writer
// killed at any moment keeps every row that was committed.
#include <signal.h>
#include <sys/wait.h>

#include <random>
#include <set>

#include "engine/session/ImplicitCommit.h"
#include "engine/tests/ChildWriter.h"
#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

class WriteBehindTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto db = CreateDatabase("Behind.mdb");
    DefineTable1(db.get());
  }
  std::string File() { return PathOf("Behind.mdb"); }
  long CountFromOutside(const std::string& where = "1") {
    const std::string text = Sqlite3(File(), "SELECT count(*) FROM Table1 WHERE " + where + ";");
    try {
      return std::stol(text);
    } catch (...) {
      return -1;
    }
  }
  // The rows "prefix <n>" in the file, by n.
  std::set<long> RowsOf(const std::string& prefix) {
    std::set<long> rows;
    const std::string text =
        Sqlite3(File(), "SELECT substr(TextField, " + std::to_string(prefix.size() + 2) +
                            ") FROM Table1 WHERE TextField LIKE '" + prefix + " %';");
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find('\n', at);
      rows.insert(std::stol(text.substr(at, end - at)));
      at = end + 1;
    }
    return rows;
  }
};

// Before, the implicit transaction stayed open until 10,000 rows, a close,
// Idle or BeginTrans: a program that stopped calling kept its rows from
// everyone, and a crash lost them.
TEST_F(WriteBehindTest, ImplicitWorkIsCommittedWhenItsDelayIsOverWithoutAnotherCall) {
  auto db = OpenDatabase("Behind.mdb");
  auto rs = OpenTable(db.get(), "Table1");
  AddRow(rs.get(), "one");
  AddRow(rs.get(), "two");
  EXPECT_TRUE(Eventually([&] { return CountFromOutside() == 2; }));
  // The delay is a setting: with a long one the rows wait for a commit.
  SetOption(dao::dbSharedAsyncDelay, 600000);
  AddRow(rs.get(), "three");
  EXPECT_EQ(CountFromOutside(), 2);
  ASSERT_EQ(engine_->Idle(omitted_.get()), S_OK);
  EXPECT_EQ(CountFromOutside(), 3);
}

TEST_F(WriteBehindTest, SettingsTakeDaosSetOptionNumbersAndRefuseWhatTheyCannotHold) {
  struct Case {
    SHORT option;
    OwnedVariant value;
    unsigned expected;  // 0: S_OK
  };
  const Case cases[] = {
      {dao::dbSharedAsyncDelay, OwnedVariant::I4(10), 0},
      {dao::dbExclusiveAsyncDelay, OwnedVariant::I4(0), 0},
      {dao::dbLockRetry, OwnedVariant::I2(5), 0},
      {dao::dbLockDelay, OwnedVariant::Text("250"), 0},
      {dao::dbSharedAsyncDelay, OwnedVariant::I4(-1), dao::errInvalidArgument},
      {dao::dbLockRetry, OwnedVariant::Text("many"), dao::errConversion},
      {dao::dbPageTimeout, OwnedVariant::I4(5000), dao::errNotSupported},
      {dao::dbFlushTransactionTimeout, OwnedVariant::I4(500), dao::errNotSupported},
      {1234, OwnedVariant::I4(1), dao::errInvalidArgument},
  };
  for (const Case& c : cases) {
    const HRESULT hr = engine_->SetDataAccessOption(c.option, c.value.get());
    EXPECT_EQ(Dao(hr), c.expected) << c.option;
    if (c.expected) {
      EXPECT_EQ(LastErrorNumber(), static_cast<long>(c.expected)) << c.option;
    }
  }
}

// Another process writes the file while this one writes and reads it:
// every Update of either that answered S_OK is in the file, and this
// process's recordset meets the other's rows as they are committed.
TEST_F(WriteBehindTest, TwoProcessesWritingOneFileKeepEveryRowAnsweredOk) {
  constexpr long kRows = 2000;
  ChildWriter child(File(), "child", kRows);
  ASSERT_TRUE(child.WaitFor("ok 1", std::chrono::seconds(60))) << child.Failures();
  auto db = OpenDatabase("Behind.mdb");
  auto rs = OpenTable(db.get(), "Table1");
  std::set<long> mine;
  for (long row = 1; row <= kRows; ++row) {
    ASSERT_EQ(rs->AddNew(), S_OK);
    ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("TextField").get(),
                              OwnedVariant::Text("parent " + std::to_string(row)).get()),
              S_OK);
    const HRESULT hr = rs->Update();
    if (SUCCEEDED(hr)) {
      mine.insert(row);
    } else {
      ADD_FAILURE() << "row " << row << ": " << LastErrorDescription();
      ASSERT_EQ(rs->CancelUpdate(), S_OK);
    }
    if (row % 50 == 0) {
      ASSERT_EQ(rs->MoveLast(), S_OK);  // reads between the writes
    }
  }
  ASSERT_TRUE(child.WaitFor("done", std::chrono::seconds(120))) << child.Failures();
  EXPECT_TRUE(WIFEXITED(child.Wait()));
  EXPECT_EQ(child.Failures(), "");
  EXPECT_EQ(child.Ok().size(), static_cast<std::size_t>(kRows));
  EXPECT_TRUE(Eventually([&] { return Texts(rs.get()).size() == mine.size() + child.Ok().size(); }));
  ASSERT_EQ(rs->Close(), S_OK);
  ASSERT_EQ(db->Close(), S_OK);
  EXPECT_EQ(RowsOf("parent"), mine);
  EXPECT_EQ(RowsOf("child"), child.Ok());
  EXPECT_EQ(Sqlite3(File(), "PRAGMA integrity_check;"), "ok\n");
}

// A writer that stops calling after a random number of rows and is then
// killed: its rows were committed by the engine itself once their delay was
// over, and every one of them is in the file. A writer killed at a random
// moment while it writes keeps every row a reader saw committed, and loses
// only rows of its open implicit transaction.
TEST_F(WriteBehindTest, AWriterKilledKeepsItsCommittedRows) {
  std::mt19937 random(std::random_device{}());
  {
    const long idleAfter = std::uniform_int_distribution<long>(1, 300)(random);
    SCOPED_TRACE("idle after " + std::to_string(idleAfter) + " rows");
    ChildWriter child(File(), "idle", 1000, idleAfter);
    ASSERT_TRUE(child.WaitFor("idle", std::chrono::seconds(120))) << child.Failures();
    ASSERT_EQ(child.Ok().size(), static_cast<std::size_t>(idleAfter));
    EXPECT_TRUE(Eventually([&] { return CountFromOutside("TextField LIKE 'idle %'") == idleAfter; }));
    child.Kill();
    const int status = child.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(RowsOf("idle"), child.Ok());
  }
  {
    const long killAt = std::uniform_int_distribution<long>(1, 3000)(random);
    SCOPED_TRACE("killed after " + std::to_string(killAt) + " rows");
    ChildWriter child(File(), "killed", 1000000);
    ASSERT_TRUE(child.WaitFor("ok " + std::to_string(killAt), std::chrono::seconds(120))) << child.Failures();
    child.Stop();
    const long committed = CountFromOutside("TextField LIKE 'killed %'");
    child.Kill();
    child.Wait();
    const std::set<long> present = RowsOf("killed");
    const long answered = child.Ok().empty() ? 0 : *child.Ok().rbegin();
    EXPECT_GE(static_cast<long>(present.size()), committed);
    EXPECT_LE(static_cast<long>(present.size()), answered + 1);  // one more: killed after its commit, before "ok"
    EXPECT_GE(static_cast<long>(present.size()), answered - engine::kImplicitCommitRows);
    // Rows are committed in order: what is there is the first ones.
    if (!present.empty()) {
      EXPECT_EQ(*present.begin(), 1);
      EXPECT_EQ(*present.rbegin(), static_cast<long>(present.size()));
    }
  }
  EXPECT_EQ(Sqlite3(File(), "PRAGMA integrity_check;"), "ok\n");
}

}  // namespace
}  // namespace enginetest
