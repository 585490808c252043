// A workspace is a session: its Databases on one file see each other's
// uncommitted work and share its transactions; other workspaces see what
// was committed, and a positioned recordset neither hides their commits
// nor makes its own Update fail.
#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

class SessionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto db = CreateDatabase("Shared.mdb");
    DefineTable1(db.get());
    auto rs = OpenTable(db.get(), "Table1");
    for (const char* text : {"one", "two", "three"}) AddRow(rs.get(), text);
  }
  std::string CountFromOutside() { return Sqlite3(PathOf("Shared.mdb"), "SELECT count(*) FROM Table1;"); }
  // The recordset sees a row with text, looked for from its first row.
  bool Sees(dao::Recordset* rs, const std::string& text) {
    for (const auto& seen : Texts(rs))
      if (seen == text) return true;
    return false;
  }
};

// Before, a recordset positioned on a row kept its connection on an old
// snapshot: another session's committed rows stayed hidden from every
// statement of that connection, and its own Update failed at once with
// 3260.
TEST_F(SessionTest, APositionedRecordsetSeesAnotherSessionsCommitsAndStillWrites) {
  auto mine = OpenDatabase("Shared.mdb");
  auto rs = OpenTable(mine.get(), "Table1");
  auto other = NewWorkspace("Other");
  auto theirs = OpenDatabaseIn(other.get(), "Shared.mdb");
  auto commitTheirs = [&](const std::string& text) {
    auto writer = OpenTable(theirs.get(), "Table1");
    AddRow(writer.get(), text);
    ASSERT_EQ(writer->Close(), S_OK);  // commits
  };

  ASSERT_EQ(Collect(rs.get(), "TextField"), "one");  // positioned, a value read
  commitTheirs("theirs 1");
  ASSERT_EQ(rs->AddNew(), S_OK);
  ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("TextField").get(), OwnedVariant::Text("mine").get()), S_OK);
  EXPECT_EQ(rs->Update(), S_OK) << LastErrorDescription();

  // Positioned again, the recordset stays where it is while another
  // session commits; its connection sees the row all the same.
  ASSERT_EQ(rs->MoveFirst(), S_OK);
  ASSERT_EQ(Collect(rs.get(), "TextField"), "one");
  commitTheirs("theirs 2");
  auto second = OpenTable(mine.get(), "Table1");
  EXPECT_TRUE(Eventually([&] { return Sees(second.get(), "theirs 2"); }));
  LONG count = 0;
  ASSERT_EQ(rs->get_RecordCount(&count), S_OK);
  EXPECT_EQ(count, 6);
  ASSERT_EQ(Collect(rs.get(), "TextField"), "one");
  ASSERT_EQ(rs->MoveLast(), S_OK);  // the rows appear on a later move
  EXPECT_EQ(Collect(rs.get(), "TextField"), "theirs 2");
  ASSERT_EQ(rs->Close(), S_OK);
  ASSERT_EQ(other->Close(), S_OK);
  EXPECT_EQ(CountFromOutside(), "6\n");
}

// Before, rows added outside BeginTrans through one Database were invisible
// to a second Database of the same workspace, whose Update gave 3260 until
// the first closed its recordset.
TEST_F(SessionTest, DatabasesOfOneWorkspaceSeeEachOthersUncommittedRows) {
  SetOption(dao::dbSharedAsyncDelay, 600000);  // nothing committed by time here
  auto first = OpenDatabase("Shared.mdb");
  auto second = OpenDatabase("Shared.mdb");
  auto rs1 = OpenTable(first.get(), "Table1");
  auto rs2 = OpenTable(second.get(), "Table1");
  AddRow(rs1.get(), "from the first");
  EXPECT_EQ(CountFromOutside(), "3\n");  // not committed
  EXPECT_TRUE(Sees(rs2.get(), "from the first"));
  LONG count = 0;
  ASSERT_EQ(rs2->get_RecordCount(&count), S_OK);
  EXPECT_EQ(count, 4);
  ASSERT_EQ(rs2->AddNew(), S_OK);
  ASSERT_EQ(rs2->put_Collect(OwnedVariant::Text("TextField").get(), OwnedVariant::Text("from the second").get()), S_OK);
  EXPECT_EQ(rs2->Update(), S_OK) << LastErrorDescription();
  EXPECT_TRUE(Sees(rs1.get(), "from the second"));

  // Another workspace is another session: it sees what was committed.
  auto other = NewWorkspace("Other");
  auto theirs = OpenDatabaseIn(other.get(), "Shared.mdb");
  auto rs3 = OpenTable(theirs.get(), "Table1");
  EXPECT_FALSE(Sees(rs3.get(), "from the first"));
  ASSERT_EQ(engine_->Idle(omitted_.get()), S_OK);
  EXPECT_TRUE(Eventually([&] { return Sees(rs3.get(), "from the second"); }));
  EXPECT_EQ(CountFromOutside(), "5\n");
  rs3.Reset();
  ASSERT_EQ(other->Close(), S_OK);
}

// Before, the second Database's write in the workspace's transaction gave
// 3260 and CommitTrans kept only the first's row.
TEST_F(SessionTest, OneWorkspaceTransactionWritesThroughTwoDatabasesOnOneFile) {
  auto workspace = DefaultWorkspace();
  auto first = OpenDatabase("Shared.mdb");
  auto second = OpenDatabase("Shared.mdb");
  auto rs1 = OpenTable(first.get(), "Table1");
  auto rs2 = OpenTable(second.get(), "Table1");
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "CommitTrans" : "Rollback");
    const std::string tag = commit ? " kept" : " undone";
    const std::string before = CountFromOutside();
    ASSERT_EQ(workspace->BeginTrans(), S_OK);
    AddRow(rs1.get(), "first" + tag);
    ASSERT_EQ(workspace->BeginTrans(), S_OK);
    AddRow(rs2.get(), "second" + tag);
    ASSERT_EQ(workspace->CommitTrans(), S_OK);
    EXPECT_EQ(CountFromOutside(), before);
    ASSERT_EQ(commit ? workspace->CommitTrans() : workspace->Rollback(), S_OK);
  }
  EXPECT_EQ(Sqlite3(PathOf("Shared.mdb"), "SELECT TextField FROM Table1 WHERE TextField LIKE '%kept' OR "
                                          "TextField LIKE '%undone' ORDER BY 1;"),
            "first kept\nsecond kept\n");
  EXPECT_FALSE(Sees(rs2.get(), "first undone"));
}

// A write of another session waits for the implicit transaction that holds
// the file's lock, which the engine commits when its delay is over; an
// explicit transaction holds the lock until it ends, and a write that
// waited LockRetry x LockDelay for it gives 3260, and succeeds once it ended.
TEST_F(SessionTest, AnotherSessionsWriteWaitsForTheLockAndGives3260OnlyPastTheBound) {
  auto mine = OpenDatabase("Shared.mdb");
  auto rs = OpenTable(mine.get(), "Table1");
  auto other = NewWorkspace("Other");
  auto theirs = OpenDatabaseIn(other.get(), "Shared.mdb");
  auto writer = OpenTable(theirs.get(), "Table1");
  for (int round = 0; round < 3; ++round) {
    AddRow(rs.get(), "mine " + std::to_string(round));
    AddRow(writer.get(), "theirs " + std::to_string(round));  // waits for mine's implicit commit
  }
  ASSERT_EQ(engine_->Idle(omitted_.get()), S_OK);  // nothing holds the lock now
  SetOption(dao::dbLockRetry, 2);
  SetOption(dao::dbLockDelay, 20);
  auto workspace = DefaultWorkspace();
  ASSERT_EQ(workspace->BeginTrans(), S_OK);
  AddRow(rs.get(), "in a transaction");
  ASSERT_EQ(writer->AddNew(), S_OK);
  ASSERT_EQ(writer->put_Collect(OwnedVariant::Text("TextField").get(), OwnedVariant::Text("locked out").get()), S_OK);
  EXPECT_EQ(Dao(writer->Update()), 3260u);
  EXPECT_NE(LastErrorDescription().find("another session"), std::string::npos) << LastErrorDescription();
  ASSERT_EQ(workspace->CommitTrans(), S_OK);
  EXPECT_EQ(writer->Update(), S_OK) << LastErrorDescription();
  ASSERT_EQ(writer->Close(), S_OK);
  ASSERT_EQ(rs->Close(), S_OK);
  EXPECT_EQ(CountFromOutside(), "11\n");
  ASSERT_EQ(other->Close(), S_OK);
}

// A Database opened read-only beside one that writes shares its work but
// refuses its own writes, rows and definitions alike.
TEST_F(SessionTest, AReadOnlyDatabaseBesideOneThatWritesSeesItsWorkAndRefusesItsOwn) {
  auto writer = OpenDatabase("Shared.mdb");
  auto reader = OpenDatabase("Shared.mdb", false, true);
  auto rs = OpenTable(writer.get(), "Table1");
  AddRow(rs.get(), "uncommitted");
  auto readRs = OpenTable(reader.get(), "Table1");
  EXPECT_TRUE(Sees(readRs.get(), "uncommitted"));
  EXPECT_EQ(Dao(readRs->AddNew()), dao::errReadOnly);
  VARIANT_BOOL updatable = VARIANT_TRUE;
  ASSERT_EQ(reader->get_Updatable(&updatable), S_OK);
  EXPECT_EQ(updatable, VARIANT_FALSE);
  ComPtr<dao::TableDef> tdf;
  ASSERT_EQ(reader->CreateTableDef(OwnedVariant::Text("Refused").get(), omitted_.get(), omitted_.get(),
                                   omitted_.get(), tdf.Out()),
            S_OK);
  ComPtr<dao::Field> field;
  ASSERT_EQ(tdf->CreateField(OwnedVariant::Text("F").get(), OwnedVariant::I2(dao::dbLong).get(), omitted_.get(),
                             field.Out()),
            S_OK);
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(tdf->get_Fields(fields.Out()), S_OK);
  ASSERT_EQ(fields->Append(field.get()), S_OK);
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(reader->get_TableDefs(tables.Out()), S_OK);
  EXPECT_EQ(Dao(tables->Append(tdf.get())), dao::errReadOnly);
  ASSERT_EQ(rs->Close(), S_OK);
  EXPECT_EQ(CountFromOutside(), "4\n");
}

}  // namespace
}  // namespace enginetest
