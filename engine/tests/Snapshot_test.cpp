// Snapshot and forward-only recordsets on a table: the rows as they were at
// open, whoever writes after; moves, bookmarks and counts over the rows
// read; writes refused; forward-only refusing to go back; fields typed as
// the table's.
#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

class SnapshotTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    db_ = CreateDatabase("Snapshot.mdb");
    DefineTable1(db_.get());
  }
  void TearDown() override {
    // The Database is released before the base teardown runs, so none of this fixture's Databases
    // is still open when the base fixture finishes.
    db_.Reset();
    EngineTest::TearDown();
  }
  // Adds rows "r1".."rN" to Table1 through a table-type recordset.
  void Fill(int rows) {
    // The table-type recordset is closed, and the close asserted, so every row is in before a test
    // opens its snapshot.
    auto table = OpenTable(db_.get(), "Table1");
    // For rows = 5 the texts are r1, r2, r3, r4, r5, in the order r1to5_ holds them.
    for (int i = 1; i <= rows; ++i) AddRow(table.get(), std::string("r").append(std::to_string(i)));
    ASSERT_EQ(table->Close(), S_OK);
  }
  // Uses EXPECT rather than ASSERT, so a failed open is reported with the engine's description and
  // the empty ComPtr is still returned to the caller.
  ComPtr<dao::Recordset> Open(dao::Database* db, SHORT type, LONG options = 0) {
    ComPtr<dao::Recordset> rs;
    EXPECT_EQ(db->OpenRecordset(OwnedBstr("Table1").get(), OwnedVariant::I2(type).get(),
                                OwnedVariant::I4(options).get(), rs.Out()),
              S_OK)
        << LastErrorDescription();
    return rs;
  }
  // The TextField of the current row and those after it.
  std::vector<std::string> Rest(dao::Recordset* rs) {
    // Reads from the current row up to EOF and leaves the recordset at EOF, so a caller must move
    // back before reading it again; on an empty result it returns no texts.
    std::vector<std::string> texts;
    while (!Eof(rs)) {
      texts.push_back(Collect(rs, "TextField"));
      EXPECT_EQ(rs->MoveNext(), S_OK);
    }
    return texts;
  }
  LONG RecordCount(dao::Recordset* rs) {
    // Starts at -1 so that a failed get shows as -1 rather than as a plausible count.
    LONG count = -1;
    EXPECT_EQ(rs->get_RecordCount(&count), S_OK);
    return count;
  }

  ComPtr<dao::Database> db_;
  // The texts Fill(5) writes, in the order a snapshot on Table1 returns them.
  const std::vector<std::string> r1to5_{"r1", "r2", "r3", "r4", "r5"};
};

TEST_F(SnapshotTest, WalksForwardAndBackFindingEachRowOnce) {
  Fill(5);
  auto rs = Open(db_.get(), dao::dbOpenSnapshot);
  SHORT type = 0;
  VARIANT_BOOL updatable = VARIANT_TRUE, bookmarkable = VARIANT_FALSE;
  ASSERT_EQ(rs->get_Type(&type), S_OK);
  ASSERT_EQ(rs->get_Updatable(&updatable), S_OK);
  ASSERT_EQ(rs->get_Bookmarkable(&bookmarkable), S_OK);
  EXPECT_EQ(type, dao::dbOpenSnapshot);
  EXPECT_EQ(updatable, VARIANT_FALSE);
  EXPECT_EQ(bookmarkable, VARIANT_TRUE);

  // A snapshot opened on rows starts on its first row, not at BOF.
  EXPECT_FALSE(Bof(rs.get()));
  EXPECT_EQ(Rest(rs.get()), r1to5_);
  // Rest leaves the recordset at EOF, so one more MoveNext finds no current record.
  EXPECT_EQ(Dao(rs->MoveNext()), dao::errNoCurrentRecord);
  std::vector<std::string> back;
  // From EOF one MovePrevious lands on r5, and the loop then reads back until BOF.
  ASSERT_EQ(rs->MovePrevious(), S_OK);
  while (!Bof(rs.get())) {
    back.push_back(Collect(rs.get(), "TextField"));
    ASSERT_EQ(rs->MovePrevious(), S_OK);
  }
  EXPECT_EQ(back, (std::vector<std::string>{"r5", "r4", "r3", "r2", "r1"}));
  EXPECT_EQ(Dao(rs->MovePrevious()), dao::errNoCurrentRecord);
  // Move(3) from BOF counts BOF as the place before r1: the steps reach r1, r2, then r3.
  ASSERT_EQ(rs->Move(3, omitted_.get()), S_OK);
  EXPECT_EQ(Collect(rs.get(), "TextField"), "r3");
  ASSERT_EQ(rs->MoveFirst(), S_OK);
  EXPECT_EQ(Rest(rs.get()), r1to5_);


  // Empty: BOF and EOF both, and no move finds a row.
  ASSERT_EQ(rs->Close(), S_OK);
  // Each Delete leaves no current record, and MoveNext goes on to the next row, so the loop
  // empties Table1.
  auto table = OpenTable(db_.get(), "Table1");
  while (!Eof(table.get())) {
    ASSERT_EQ(table->Delete(), S_OK);
    ASSERT_EQ(table->MoveNext(), S_OK);
  }
  auto empty = Open(db_.get(), dao::dbOpenSnapshot);
  EXPECT_TRUE(Bof(empty.get()) && Eof(empty.get()));
  EXPECT_EQ(Dao(empty->MoveNext()), dao::errNoCurrentRecord);
  EXPECT_EQ(Dao(empty->MoveLast()), dao::errNoCurrentRecord);
  // An empty snapshot counts 0 rows.
  EXPECT_EQ(RecordCount(empty.get()), 0);
}

TEST_F(SnapshotTest, ShowsTheRowsAsTheyWereAtOpen) {
  Fill(3);
  // Opened before either session writes, this snapshot must keep r1, r2 and r3 throughout.
  auto rs = Open(db_.get(), dao::dbOpenSnapshot);
  // Another session changes a row and adds one, and commits.
  {
    auto other = NewWorkspace("Other");
    auto theirs = OpenDatabaseIn(other.get(), "Snapshot.mdb");
    auto table = OpenTable(theirs.get(), "Table1");
    // A table recordset starts on r1, so Move(1) reaches r2, which becomes "theirs".
    ASSERT_EQ(table->Move(1, omitted_.get()), S_OK);
    ASSERT_EQ(table->Edit(), S_OK);
    ASSERT_EQ(table->put_Collect(OwnedVariant::Text("TextField").get(), OwnedVariant::Text("theirs").get()), S_OK);
    ASSERT_EQ(table->Update(), S_OK);
    AddRow(table.get(), "their row");
    ASSERT_EQ(table->Close(), S_OK);
  }
  // The snapshot still stands on r1 from its open; MoveNext gives the old r2, not "theirs".
  ASSERT_EQ(rs->MoveNext(), S_OK);
  EXPECT_EQ(Collect(rs.get(), "TextField"), "r2");
  // This session changes the last row and adds one.
  auto table = OpenTable(db_.get(), "Table1");
  // At this point the last row is "their row", so MovePrevious reaches r3, and r3 becomes "mine".
  ASSERT_EQ(table->MoveLast(), S_OK);
  ASSERT_EQ(table->MovePrevious(), S_OK);
  ASSERT_EQ(table->Edit(), S_OK);
  ASSERT_EQ(table->put_Collect(OwnedVariant::Text("TextField").get(), OwnedVariant::Text("mine").get()), S_OK);
  ASSERT_EQ(table->Update(), S_OK);
  AddRow(table.get(), "my row");
  ASSERT_EQ(table->Close(), S_OK);

  // From r2 the snapshot still reads r2 and r3, with neither edit nor either added row.
  EXPECT_EQ(Rest(rs.get()), (std::vector<std::string>{"r2", "r3"}));
  ASSERT_EQ(rs->MoveFirst(), S_OK);
  EXPECT_EQ(Rest(rs.get()), (std::vector<std::string>{"r1", "r2", "r3"}));
  // A snapshot opened now sees both sessions' changes: r1, theirs, mine, their row, my row.
  auto now = Open(db_.get(), dao::dbOpenSnapshot);
  EXPECT_EQ(Rest(now.get()), (std::vector<std::string>{"r1", "theirs", "mine", "their row", "my row"}));
}

TEST_F(SnapshotTest, KeepsItsRowsWhileTheSessionAddsManyAndCommits) {
  Fill(10);
  auto forward = Open(db_.get(), dao::dbOpenForwardOnly);
  auto rs = Open(db_.get(), dao::dbOpenSnapshot);
  // The snapshot is positioned on r2 before the session starts to write.
  ASSERT_EQ(rs->MoveNext(), S_OK);
  ComPtr<dao::Workspace> workspace = DefaultWorkspace();
  ASSERT_EQ(workspace->BeginTrans(), S_OK);
  auto table = OpenTable(db_.get(), "Table1");
  for (int i = 0; i < 2000; ++i) AddRow(table.get(), "new");
  // Opened inside the session's write transaction: its rows are the 2010
  // there are now, whatever is added next.
  auto inside = Open(db_.get(), dao::dbOpenSnapshot);
  // Added after "inside" opened, so inside's last row must still be "new", not "later".
  AddRow(table.get(), "later");
  ASSERT_EQ(workspace->CommitTrans(), S_OK);
  ASSERT_EQ(table->Close(), S_OK);

  // The positioned snapshot resumes at r2 and ends at r10, with none of the 2001 added rows.
  EXPECT_EQ(Rest(rs.get()), (std::vector<std::string>{"r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10"}));
  // Having read to EOF, it counts the 10 rows it was opened on.
  EXPECT_EQ(RecordCount(rs.get()), 10);
  // The forward-only recordset reads all 10 from r1.
  EXPECT_EQ(Rest(forward.get()).size(), 10u);
  ASSERT_EQ(inside->MoveLast(), S_OK);
  // 10 rows before plus 2000 added gives 2010; "later" is not among them.
  EXPECT_EQ(RecordCount(inside.get()), 2010);
  EXPECT_EQ(Collect(inside.get(), "TextField"), "new");
}

TEST_F(SnapshotTest, CountsPositionsAndBookmarksGoOverTheRowsRead) {
  Fill(5);
  auto rs = Open(db_.get(), dao::dbOpenSnapshot);
  // RecordCount counts only the rows read so far: 1 at open, 2 after MoveNext, 5 after MoveLast.
  EXPECT_EQ(RecordCount(rs.get()), 1);
  ASSERT_EQ(rs->MoveNext(), S_OK);
  EXPECT_EQ(RecordCount(rs.get()), 2);
  // The bookmark of r2 is a SAFEARRAY the test owns; it is destroyed at the end.
  SAFEARRAY* bookmark = nullptr;
  ASSERT_EQ(rs->get_Bookmark(&bookmark), S_OK);
  ASSERT_EQ(rs->MoveLast(), S_OK);
  EXPECT_EQ(RecordCount(rs.get()), 5);
  LONG position = -1;
  ASSERT_EQ(rs->get_AbsolutePosition(&position), S_OK);
  // Positions start at 0, so the last of five rows is at 4.
  EXPECT_EQ(position, 4);
  ASSERT_EQ(rs->put_Bookmark(&bookmark), S_OK);
  EXPECT_EQ(Collect(rs.get(), "TextField"), "r2");
  // Position 3 is the fourth row, r4.
  ASSERT_EQ(rs->put_AbsolutePosition(3), S_OK);
  EXPECT_EQ(Collect(rs.get(), "TextField"), "r4");
  // With five rows the positions run from 0 to 4, so 5 is out of range.
  EXPECT_EQ(Dao(rs->put_AbsolutePosition(5)), dao::errInvalidArgument);
  // A bookmark of another recordset is not this one's.
  auto table = OpenTable(db_.get(), "Table1");
  // A table recordset on the same table refuses the snapshot's bookmark.
  EXPECT_EQ(Dao(table->put_Bookmark(&bookmark)), dao::errInvalidBookmark);
  SafeArrayDestroy(bookmark);
}

TEST_F(SnapshotTest, RefusesWritesAndIndexes) {
  Fill(2);
  auto rs = Open(db_.get(), dao::dbOpenSnapshot);
  BSTR index = nullptr;
  const VARIANT& none = omitted_.get();
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(rs->get_Fields(fields.Out()), S_OK);
  ComPtr<dao::Field> text;
  ASSERT_EQ(fields->get_Item(OwnedVariant::Text("TextField").get(), text.Out()), S_OK);
  VARIANT_BOOL updatable = VARIANT_TRUE;
  // The field of a snapshot reports that its data cannot be updated.
  ASSERT_EQ(text->get_DataUpdatable(&updatable), S_OK);
  EXPECT_EQ(updatable, VARIANT_FALSE);
  // Every call runs while the array is built, in the listed order, and only its HRESULT is kept;
  // all of them run before any check. A field's Value reports errUpdateWithoutAddNew because
  // AddNew and Edit were refused, so no edit is in progress.
  const struct {
    const char* what;
    HRESULT hr;
    unsigned error;
  } cases[] = {
      {"AddNew", rs->AddNew(), dao::errReadOnly},
      {"Edit", rs->Edit(), dao::errReadOnly},
      {"Delete", rs->Delete(), dao::errReadOnly},
      {"a field's Value", text->put_Value(OwnedVariant::Text("x").get()), dao::errUpdateWithoutAddNew},
      {"Index", rs->put_Index(OwnedBstr("PrimaryKey").get()), dao::errNotSupported},
      {"reading Index", rs->get_Index(&index), dao::errNotSupported},
      {"Seek", rs->Seek(OwnedBstr("=").get(), OwnedVariant::I4(1).get(), none, none, none, none, none, none, none,
                        none, none, none, none, none),
       dao::errNotSupported},
  };
  for (const auto& c : cases) EXPECT_EQ(Dao(c.hr), c.error) << c.what;
  EXPECT_EQ(index, nullptr);
  auto table = OpenTable(db_.get(), "Table1");
  // Two rows remain, so none of the refused calls added or removed a row.
  EXPECT_EQ(RecordCount(table.get()), 2);
}

TEST_F(SnapshotTest, ForwardOnlyRefusesToGoBack) {
  Fill(5);
  // dbOpenForwardOnly, and a snapshot with the option dbForwardOnly.
  for (const auto& [type, options] : {std::pair<SHORT, LONG>{dao::dbOpenForwardOnly, 0},
                                      std::pair<SHORT, LONG>{dao::dbOpenSnapshot, dao::dbForwardOnly}}) {
    auto rs = Open(db_.get(), type, options);
    SHORT shown = 0;
    VARIANT_BOOL bookmarkable = VARIANT_TRUE;
    ASSERT_EQ(rs->get_Type(&shown), S_OK);
    ASSERT_EQ(rs->get_Bookmarkable(&bookmarkable), S_OK);
    // Both ways report the type dbOpenForwardOnly and refuse bookmarks.
    EXPECT_EQ(shown, dao::dbOpenForwardOnly);
    EXPECT_EQ(bookmarkable, VARIANT_FALSE);
    // MoveFirst is accepted while the recordset is still on its first row; once it has moved on,
    // MoveFirst is refused below.
    ASSERT_EQ(rs->MoveFirst(), S_OK);  // still on the first row
    // Move(2) from r1 reaches r3.
    ASSERT_EQ(rs->Move(2, omitted_.get()), S_OK);
    EXPECT_EQ(Collect(rs.get(), "TextField"), "r3");
    SAFEARRAY* bookmark = nullptr;
    LONG position = 0;
    const struct {
      const char* what;
      HRESULT hr;
    } refused[] = {
        {"MovePrevious", rs->MovePrevious()},
        {"MoveFirst", rs->MoveFirst()},
        {"Move -1", rs->Move(-1, omitted_.get())},
        {"Bookmark", rs->get_Bookmark(&bookmark)},
        {"AbsolutePosition", rs->get_AbsolutePosition(&position)},
        {"setting AbsolutePosition", rs->put_AbsolutePosition(0)},
        {"MoveLast", rs->MoveLast()},
    };
    for (const auto& c : refused) EXPECT_EQ(Dao(c.hr), dao::errInvalidOperation) << c.what << " " << type;
    EXPECT_EQ(bookmark, nullptr);
    EXPECT_EQ(Collect(rs.get(), "TextField"), "r3");
    // Forward moves still work after the refusals: r4, r5, then EOF.
    ASSERT_EQ(rs->MoveNext(), S_OK);
    EXPECT_EQ(Collect(rs.get(), "TextField"), "r4");
    ASSERT_EQ(rs->MoveNext(), S_OK);
    EXPECT_EQ(Collect(rs.get(), "TextField"), "r5");
    ASSERT_EQ(rs->MoveNext(), S_OK);
    EXPECT_TRUE(Eof(rs.get()));
  }
}

TEST_F(SnapshotTest, FieldsHaveTheTableFieldsTypesAndValues) {
  DefineTable(db_.get(), "Kinds",
              {{"Id", dao::dbLong, 0}, {"When", dao::dbDate, 0}, {"Flag", dao::dbBoolean, 0},
               {"Price", dao::dbCurrency, 0}, {"Ratio", dao::dbDouble, 0}, {"Note", dao::dbMemo, 0},
               {"Small", dao::dbInteger, 0}});
  // The primary key on "-Id" is descending, so the snapshot reads Id 2 first.
  ASSERT_EQ(AddIndex(TableDefOf(db_.get(), "Kinds").get(), "PrimaryKey", "-Id", true, true), S_OK);
  {
    auto table = OpenTable(db_.get(), "Kinds");
    for (int id : {1, 2}) {
      VARIANT when;
      VariantInit(&when);
      when.vt = VT_DATE;
      when.date = 45000.25 + id;
      VARIANT price;
      VariantInit(&price);
      price.vt = VT_CY;
      // A CY holds its value times 10000: for Id 2 that is 24690, read back as "2.469".
      price.cyVal.int64 = 12345 * id;
      ASSERT_EQ(table->AddNew(), S_OK);
      ASSERT_EQ(table->put_Collect(OwnedVariant::Text("Id").get(), OwnedVariant::I4(id).get()), S_OK);
      ASSERT_EQ(table->put_Collect(OwnedVariant::Text("When").get(), when), S_OK);
      ASSERT_EQ(table->put_Collect(OwnedVariant::Text("Flag").get(), OwnedVariant::Bool(id == 2).get()), S_OK);
      ASSERT_EQ(table->put_Collect(OwnedVariant::Text("Price").get(), price), S_OK);
      // For Id 2 this is 0.5 * 2 = 1, read back as "1".
      ASSERT_EQ(table->put_Collect(OwnedVariant::Text("Ratio").get(), OwnedVariant::R8(0.5 * id).get()), S_OK);
      // A 300-character memo; only its VT_BSTR type is checked.
      ASSERT_EQ(table->put_Collect(OwnedVariant::Text("Note").get(), OwnedVariant::Text(std::string(300, 'n')).get()),
                S_OK);
      ASSERT_EQ(table->Update(), S_OK);
    }
  }
  ComPtr<dao::Recordset> rs;
  ASSERT_EQ(db_->OpenRecordset(OwnedBstr("Kinds").get(), OwnedVariant::I2(dao::dbOpenSnapshot).get(),
                               omitted_.get(), rs.Out()),
            S_OK);
  // In the order of the primary key: Id descending.
  const struct {
    const char* name;
    SHORT type;
    VARTYPE vt;
    const char* value;
  } expected[] = {
      {"Id", dao::dbLong, VT_I4, "2"},         {"When", dao::dbDate, VT_DATE, ""},
      {"Flag", dao::dbBoolean, VT_BOOL, ""}, {"Price", dao::dbCurrency, VT_CY, "2.469"},
      {"Ratio", dao::dbDouble, VT_R8, "1"},    {"Note", dao::dbMemo, VT_BSTR, ""},
      {"Small", dao::dbInteger, VT_NULL, ""},
  };
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(rs->get_Fields(fields.Out()), S_OK);
  for (const auto& e : expected) {
    ComPtr<dao::Field> field;
    ASSERT_EQ(fields->get_Item(OwnedVariant::Text(e.name).get(), field.Out()), S_OK) << e.name;
    SHORT type = 0;
    ASSERT_EQ(field->get_Type(&type), S_OK);
    EXPECT_EQ(type, e.type) << e.name;
    OwnedVariant value;
    ASSERT_EQ(field->get_Value(value.Out()), S_OK) << e.name;
    EXPECT_EQ(value.get().vt, e.vt) << e.name;
    if (*e.value) {
      EXPECT_EQ(AsText(value.get()), e.value) << e.name;
    }
  }
  OwnedVariant when, flag;
  ASSERT_EQ(rs->get_Collect(OwnedVariant::Text("When").get(), when.Out()), S_OK);
  ASSERT_EQ(rs->get_Collect(OwnedVariant::Text("Flag").get(), flag.Out()), S_OK);
  // 45000.25 + 2, the date written for Id 2.
  EXPECT_EQ(when.get().date, 45002.25);
  EXPECT_EQ(flag.get().boolVal, VARIANT_TRUE);
  ASSERT_EQ(rs->MoveNext(), S_OK);
  // The second row in key order is Id 1.
  EXPECT_EQ(Collect(rs.get(), "Id"), "1");
}

TEST_F(SnapshotTest, ClosingTheDatabaseOrTheRecordsetClosesIt) {
  Fill(3);
  auto rs = Open(db_.get(), dao::dbOpenSnapshot);
  auto other = Open(db_.get(), dao::dbOpenForwardOnly);
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(rs->get_Fields(fields.Out()), S_OK);
  ASSERT_EQ(other->Close(), S_OK);
  // A closed recordset refuses further moves with errObjectInvalid.
  EXPECT_EQ(Dao(other->MoveNext()), dao::errObjectInvalid);
  // Closing the Database must also invalidate the open snapshot and the Fields collection taken
  // from it.
  ASSERT_EQ(db_->Close(), S_OK);
  LONG count = 0;
  ComPtr<dao::Field> field;
  // All five calls run before any check. Even Close on the invalidated recordset gives
  // errObjectInvalid.
  const HRESULT results[] = {rs->MoveNext(), rs->MovePrevious(), rs->get_RecordCount(&count),
                             fields->get_Item(OwnedVariant::I2(0).get(), field.Out()), rs->Close()};
  for (HRESULT hr : results) EXPECT_EQ(Dao(hr), dao::errObjectInvalid);
}

}  // namespace
}  // namespace enginetest
