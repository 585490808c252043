// Transactions: nested levels commit and roll back together; implicit work
// is committed by Idle, by closing and at its bound of rows (the bound in
// time, WriteBehind_test, is set out of the way here).
#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

// Each test gets a fresh Transactions.mdb with Table1 and no rows.
class TransactionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    db_ = CreateDatabase("Transactions.mdb");
    DefineTable1(db_.get());
  }
  void TearDown() override {
    db_.Reset();
    EngineTest::TearDown();
  }
  // Opens a new table recordset on the same connection. It counts this connection's uncommitted
  // rows too, unlike CountFromOutside.
  LONG Count() {
    auto rs = OpenTable(db_.get(), "Table1");
    LONG count = -1;
    EXPECT_EQ(rs->get_RecordCount(&count), S_OK);
    return count;
  }
  // Rows another connection sees (committed ones only).
  std::string CountFromOutside() { return Sqlite3(PathOf("Transactions.mdb"), "select count(*) from Table1"); }
  ComPtr<dao::Database> db_;
};

// BeginTrans on the engine, the workspace and the database all nest in one stack of levels.
// Nothing is seen outside until the outermost level commits.
TEST_F(TransactionTest, NestedLevelsCommitAndRollBack) {
  auto workspace = DefaultWorkspace();
  auto rs = OpenTable(db_.get(), "Table1");
  ASSERT_EQ(engine_->BeginTrans(), S_OK);
  AddRow(rs.get(), "outer");
  ASSERT_EQ(workspace->BeginTrans(), S_OK);
  AddRow(rs.get(), "inner, rolled back");
  ASSERT_EQ(rs->AddNew(), S_OK);
  // Rolling back the inner level drops its row and cancels the AddNew still pending.
  ASSERT_EQ(workspace->Rollback(), S_OK);
  SHORT mode = -1;
  ASSERT_EQ(rs->get_EditMode(&mode), S_OK);
  EXPECT_EQ(mode, dao::dbEditNone);  // a rollback cancels the pending AddNew
  EXPECT_EQ(Dao(rs->Update()), dao::errUpdateWithoutAddNew);
  ASSERT_EQ(db_->BeginTrans(), S_OK);
  AddRow(rs.get(), "inner, committed");
  ASSERT_EQ(db_->CommitTrans(), S_OK);
  // The inner commit is not final: the outer level is still open.
  EXPECT_EQ(CountFromOutside(), "0\n");
  ASSERT_EQ(engine_->CommitTrans(), S_OK);
  // The outer row and the committed inner row make 2.
  EXPECT_EQ(CountFromOutside(), "2\n");
  EXPECT_EQ(Count(), 2);

  ASSERT_EQ(engine_->BeginTrans(), S_OK);
  ASSERT_EQ(engine_->BeginTrans(), S_OK);
  AddRow(rs.get(), "undone by the outer level");
  // This inner commit folds its row into the outer level, and the Rollback that follows undoes it.
  ASSERT_EQ(engine_->CommitTrans(), S_OK);
  ASSERT_EQ(engine_->Rollback(), S_OK);
  EXPECT_EQ(Count(), 2);
}

// Committing or rolling back with no level open fails. At most five levels nest, and a sixth is
// refused.
TEST_F(TransactionTest, LevelsAreCountedAndBounded) {
  EXPECT_EQ(Dao(engine_->CommitTrans()), dao::errNoTransaction);
  EXPECT_EQ(Dao(engine_->Rollback()), dao::errNoTransaction);
  for (int level = 1; level <= 5; ++level) ASSERT_EQ(engine_->BeginTrans(), S_OK) << level;
  EXPECT_EQ(Dao(engine_->BeginTrans()), dao::errTooManyTransactions);
  for (int level = 5; level >= 1; --level) ASSERT_EQ(engine_->Rollback(), S_OK) << level;
  EXPECT_EQ(Dao(engine_->Rollback()), dao::errNoTransaction);
}

TEST_F(TransactionTest, ImplicitWorkIsCommittedByIdleAndByClose) {
  // A delay of 600000 keeps the time bound from committing anything during the test.
  SetOption(dao::dbSharedAsyncDelay, 600000);
  auto rs = OpenTable(db_.get(), "Table1");
  AddRow(rs.get(), "one");
  AddRow(rs.get(), "two");
  EXPECT_EQ(CountFromOutside(), "0\n");
  // Idle commits the two pending rows, so another connection now sees them.
  ASSERT_EQ(engine_->Idle(omitted_.get()), S_OK);
  EXPECT_EQ(CountFromOutside(), "2\n");
  AddRow(rs.get(), "three");
  // Closing the recordset commits the third row.
  ASSERT_EQ(rs->Close(), S_OK);
  EXPECT_EQ(CountFromOutside(), "3\n");
}

TEST_F(TransactionTest, ABoundOfPendingRowsCommitsImplicitWork) {
  SetOption(dao::dbSharedAsyncDelay, 600000);
  auto rs = OpenTable(db_.get(), "Table1");
  // 10001 rows are added, but only 10000 are seen outside. Reaching 10000 pending rows commits
  // them, and the last row stays pending.
  for (int i = 0; i < 10001; ++i) AddRow(rs.get(), "row");
  EXPECT_EQ(CountFromOutside(), "10000\n");
}

}  // namespace
}  // namespace enginetest
