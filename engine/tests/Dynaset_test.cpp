// Dynasets: the keys fixed at open, each row read through its key; what
// each recordset type sees of another session's changes; writing through a
// dynaset (over a table and over SQL), its conflicts and its refusals; and
// Find on every type that has it.
#include "engine/tests/EngineFixture.h"
#include "platform/ole/Bstr.h"

namespace enginetest {
namespace {

// Every test starts from a new Dyn.mdb whose table T holds IDs 1 to 5 named a to e with Qty 10,
// 20, 10, 30, 10; the Qty 10 rows a, c and e recur in the WHERE and Find cases.
class DynasetTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    db_ = CreateDatabase("Dyn.mdb");
    for (const char* sql : {"CREATE TABLE T (ID LONG CONSTRAINT PK PRIMARY KEY, Name TEXT(20), Qty LONG)",
                            "CREATE INDEX ByQty ON T (Qty)", "INSERT INTO T VALUES (1, 'a', 10)",
                            "INSERT INTO T VALUES (2, 'b', 20)", "INSERT INTO T VALUES (3, 'c', 10)",
                            "INSERT INTO T VALUES (4, 'd', 30)", "INSERT INTO T VALUES (5, 'e', 10)"})
      EXPECT_EQ(db_->Execute(OwnedBstr(sql).get(), omitted_.get()), S_OK) << sql << ": " << LastErrorDescription();
  }
  // db_ goes before the base TearDown, which releases the engine and expects no engine object
  // alive; a database still held here would fail that check.
  void TearDown() override {
    db_.Reset();
    EngineTest::TearDown();
  }

  // An options value of 0 is passed as omitted rather than as I4(0), so the engine applies its
  // defaults; a failed open is reported with the source and the last error.
  ComPtr<dao::Recordset> Open(const std::string& source, SHORT type, long options = 0) {
    ComPtr<dao::Recordset> rs;
    const OwnedVariant opts = options ? OwnedVariant::I4(options) : OwnedVariant::Omitted();
    EXPECT_EQ(db_->OpenRecordset(OwnedBstr(source).get(), OwnedVariant::I2(type).get(), opts.get(), rs.Out()), S_OK)
        << source << ": " << LastErrorDescription();
    return rs;
  }

  // Each row's Name, or "#" for one that reads as deleted (3167), from the
  // current row to the end.
  std::string Walk(dao::Recordset* rs) {
    std::string names;
    while (!Eof(rs)) {
      OwnedVariant value;
      const HRESULT hr = rs->get_Collect(OwnedVariant::Text("Name").get(), value.Out());
      // A read that succeeds adds the Name, one refused as deleted adds "#", any other failure
      // "?"; a dynaset whose row c was deleted elsewhere walks as "aB#de".
      names += SUCCEEDED(hr) ? AsText(value.get()) : Dao(hr) == dao::errRecordDeleted ? "#" : "?";
      // A failed move ends the walk with "!" appended, so the failure shows in the compared string
      // and the loop never rereads a row it could not leave.
      if (FAILED(rs->MoveNext())) return names + "!";
    }
    return names;
  }

  // The same from the last row back to the first.
  std::string WalkBack(dao::Recordset* rs) {
    if (FAILED(rs->MoveLast())) return "!";
    std::string names;
    // Rows come in reverse: those read forward as "aB#de" read back as "ed#Ba"; a failed MoveLast
    // gives "!" alone.
    while (!Bof(rs)) {
      OwnedVariant value;
      const HRESULT hr = rs->get_Collect(OwnedVariant::Text("Name").get(), value.Out());
      names += SUCCEEDED(hr) ? AsText(value.get()) : Dao(hr) == dao::errRecordDeleted ? "#" : "?";
      if (FAILED(rs->MovePrevious())) return names + "!";
    }
    return names;
  }

  long Count(dao::Recordset* rs) {
    LONG count = -1;
    EXPECT_EQ(rs->get_RecordCount(&count), S_OK);
    return count;
  }

  void Put(dao::Recordset* rs, const char* field, const OwnedVariant& value) {
    EXPECT_EQ(rs->put_Collect(OwnedVariant::Text(field).get(), value.get()), S_OK) << LastErrorDescription();
  }

  ComPtr<dao::Database> db_;
};

// Dynasets keep the keys taken at open and reread each row, so they show B, "#" for c and no f;
// snapshot and forward-only recordsets keep the rows as they were at open; a table shows the table
// as it is now.
TEST_F(DynasetTest, EachTypeSeesAnotherSessionsChangesAsDaoSays) {
  struct Case {
    SHORT type;
    const char* source;
    const char* seen;  // after another session changed b, deleted c and added f
  };
  const Case cases[] = {
      {dao::dbOpenDynaset, "T", "aB#de"},
      {dao::dbOpenDynaset, "SELECT Name FROM T WHERE Qty < 100 ORDER BY ID", "aB#de"},
      {dao::dbOpenSnapshot, "T", "abcde"},
      {dao::dbOpenForwardOnly, "T", "abcde"},
      {dao::dbOpenTable, "T", "aBdef"},
  };
  // A second workspace is a second session, so its statements are changes made outside db_'s
  // session.
  ComPtr<dao::Workspace> other = NewWorkspace("Other");
  ComPtr<dao::Database> otherDb = OpenDatabaseIn(other.get(), "Dyn.mdb");
  // ASSERT in a lambda returns only from the lambda, so a failed statement is reported and the
  // case goes on.
  const auto run = [&](const char* sql) {
    ASSERT_EQ(otherDb->Execute(OwnedBstr(sql).get(), omitted_.get()), S_OK) << sql << ": " << LastErrorDescription();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " type " + std::to_string(c.type));
    // The rows afresh, under rowids 1 to 5.
    run("DELETE FROM T");
    for (const char* sql : {"INSERT INTO T VALUES (1, 'a', 10)", "INSERT INTO T VALUES (2, 'b', 20)",
                            "INSERT INTO T VALUES (3, 'c', 10)", "INSERT INTO T VALUES (4, 'd', 30)",
                            "INSERT INTO T VALUES (5, 'e', 10)"})
      run(sql);
    // Opened before the changes below, so each type shows what it keeps of them.
    ComPtr<dao::Recordset> rs = Open(c.source, c.type);
    for (const char* sql : {"UPDATE T SET Name = 'B' WHERE ID = 2", "DELETE FROM T WHERE ID = 3",
                            "INSERT INTO T VALUES (6, 'f', 60)"})
      run(sql);
    EXPECT_EQ(Walk(rs.get()), c.seen);
    // A forward-only recordset cannot move back, so only its forward walk is checked.
    if (c.type != dao::dbOpenForwardOnly) {
      const std::string seen = c.seen;
      EXPECT_EQ(WalkBack(rs.get()), std::string(seen.rbegin(), seen.rend()));
      // A second forward pass after the walk back gives the same string: visiting the deleted row
      // does not drop its key.
      ASSERT_EQ(rs->MoveFirst(), S_OK);
      EXPECT_EQ(Walk(rs.get()), c.seen);
    }
    EXPECT_EQ(rs->Close(), S_OK);
  }
  EXPECT_EQ(otherDb->Close(), S_OK);
}

TEST_F(DynasetTest, WritesGoToTheTableAndAddedRowsJoinTheKeys) {
  // Rows a, c and e, with Label an alias of Name and Twice an expression over Qty.
  ComPtr<dao::Recordset> rs = Open("SELECT ID, Name AS Label, Qty * 2 AS Twice FROM T WHERE Qty = 10", dao::dbOpenDynaset);
  VARIANT_BOOL updatable = VARIANT_FALSE;
  ASSERT_EQ(rs->get_Updatable(&updatable), S_OK);
  EXPECT_NE(updatable, VARIANT_FALSE);
  EXPECT_EQ(Collect(rs.get(), "Label"), "a");
  EXPECT_EQ(Count(rs.get()), 1);  // the rows visited so far, as DAO counts

  // An edit through an alias reaches the table's field; an expression
  // cannot be set.
  ASSERT_EQ(rs->Edit(), S_OK);
  Put(rs.get(), "Label", OwnedVariant::Text("A"));
  // Twice has no field of T behind it, so setting it is refused with 3164, while the alias took
  // its value.
  EXPECT_EQ(Dao(rs->put_Collect(OwnedVariant::Text("Twice").get(), OwnedVariant::I4(1).get())), 3164u);
  ASSERT_EQ(rs->Update(), S_OK);
  EXPECT_EQ(Collect(rs.get(), "Label"), "A");

  // A row added through it joins it at the end, though it fails its WHERE.
  ASSERT_EQ(rs->AddNew(), S_OK);
  Put(rs.get(), "ID", OwnedVariant::I4(7));
  Put(rs.get(), "Label", OwnedVariant::Text("g"));
  ASSERT_EQ(rs->Update(), S_OK);
  EXPECT_EQ(Collect(rs.get(), "Label"), "A");  // the current row stays
  ASSERT_EQ(rs->MoveLast(), S_OK);
  // a, c, e and the added ID 7: after MoveLast every key has been visited, so RecordCount counts
  // all four.
  EXPECT_EQ(Count(rs.get()), 4);
  EXPECT_EQ(Collect(rs.get(), "Label"), "g");
  // The added row's Qty is null, so Qty * 2 is null, which AsText renders as "".
  EXPECT_EQ(Collect(rs.get(), "Twice"), "");

  // Delete: the row reads as deleted until the next move; the count drops.
  ASSERT_EQ(rs->MovePrevious(), S_OK);
  SAFEARRAY* mark = nullptr;
  ASSERT_EQ(rs->get_Bookmark(&mark), S_OK);
  ASSERT_EQ(rs->Delete(), S_OK);
  EXPECT_EQ(Collect(rs.get(), "Label"), "<error 3167>");
  EXPECT_EQ(Count(rs.get()), 3);
  // The deleted row's bookmark is refused; the array is the caller's to destroy, and TearDown
  // compares live SAFEARRAYs with the count at SetUp.
  EXPECT_EQ(Dao(rs->put_Bookmark(&mark)), dao::errRecordDeleted);
  SafeArrayDestroy(mark);
  ASSERT_EQ(rs->MoveFirst(), S_OK);
  EXPECT_EQ(Collect(rs.get(), "Label"), "A");
  EXPECT_EQ(rs->Close(), S_OK);

  ComPtr<dao::Recordset> check = Open("SELECT Name FROM T ORDER BY ID", dao::dbOpenSnapshot);
  EXPECT_EQ(Walk(check.get()), "Abcdg");
}

// L holds two rows for T's ID 2 and one for 4, so either join order reads b, b, d; L's Note is
// written while T's Name is refused with 3164.
TEST_F(DynasetTest, AJoinIsUpdatableOnItsManySide) {
  for (const char* sql : {"CREATE TABLE L (LID COUNTER, TID LONG, Note TEXT(20))",
                          "INSERT INTO L (TID, Note) VALUES (2, 'x')", "INSERT INTO L (TID, Note) VALUES (2, 'y')",
                          "INSERT INTO L (TID, Note) VALUES (4, 'z')"})
    ASSERT_EQ(db_->Execute(OwnedBstr(sql).get(), omitted_.get()), S_OK) << sql;
  for (const char* sql : {"SELECT L.Note, T.Name FROM L INNER JOIN T ON L.TID = T.ID ORDER BY L.LID",
                          "SELECT L.Note, T.Name FROM T INNER JOIN L ON T.ID = L.TID ORDER BY L.LID"}) {
    SCOPED_TRACE(sql);
    ComPtr<dao::Recordset> rs = Open(sql, dao::dbOpenDynaset);
    VARIANT_BOOL updatable = VARIANT_FALSE;
    ASSERT_EQ(rs->get_Updatable(&updatable), S_OK);
    EXPECT_NE(updatable, VARIANT_FALSE);
    EXPECT_EQ(Walk(rs.get()), "bbd");
    ASSERT_EQ(rs->MoveFirst(), S_OK);
    ASSERT_EQ(rs->Edit(), S_OK);
    EXPECT_EQ(Dao(rs->put_Collect(OwnedVariant::Text("Name").get(), OwnedVariant::Text("no").get())), 3164u);
    Put(rs.get(), "Note", OwnedVariant::Text(std::string(sql).find("FROM L") != std::string::npos ? "x1" : "x2"));
    ASSERT_EQ(rs->Update(), S_OK);
  }
  ComPtr<dao::Recordset> check = Open("SELECT Note FROM L ORDER BY LID", dao::dbOpenSnapshot);
  // The first order wrote x1 and the second x2 to the same first L row, so x2 is what remains.
  EXPECT_EQ(Collect(check.get(), "Note"), "x2");
  // Joined on no unique key: neither side's rows are the join's.
  ComPtr<dao::Recordset> both = Open("SELECT L.Note FROM L INNER JOIN T ON L.TID = T.Qty", dao::dbOpenDynaset);
  // Starts true so an untouched value fails; T.Qty is not unique, so an L row may meet several T
  // rows and neither side can be written.
  VARIANT_BOOL updatable = VARIANT_TRUE;
  ASSERT_EQ(both->get_Updatable(&updatable), S_OK);
  EXPECT_EQ(updatable, VARIANT_FALSE);
}

TEST_F(DynasetTest, ConflictsAndRefusals) {
  // Two dynasets edit one row: the later Update finds it changed.
  ComPtr<dao::Recordset> first = Open("T", dao::dbOpenDynaset);
  ComPtr<dao::Recordset> second = Open("T", dao::dbOpenDynaset);
  ASSERT_EQ(first->Edit(), S_OK);
  ASSERT_EQ(second->Edit(), S_OK);
  Put(second.get(), "Name", OwnedVariant::Text("second"));
  ASSERT_EQ(second->Update(), S_OK);
  Put(first.get(), "Name", OwnedVariant::Text("first"));
  // second's Update changed the row after first's Edit, so first's Update is refused with 3197.
  EXPECT_EQ(Dao(first->Update()), 3197u);
  // The edit stays, to be given up (or read again with Move 0).
  EXPECT_EQ(Collect(first.get(), "Name"), "first");
  ASSERT_EQ(first->CancelUpdate(), S_OK);
  // CancelUpdate drops first's buffer, and the row reads what second wrote.
  EXPECT_EQ(Collect(first.get(), "Name"), "second");

  // A join, a group: read as dynasets, written never.
  for (const char* sql : {"SELECT T.Name, U.Name AS Other FROM T INNER JOIN T AS U ON T.Qty = U.Qty",
                          "SELECT Qty, Count(*) AS N FROM T GROUP BY Qty"}) {
    // Both open as dynasets and keep that type, yet are not updatable and refuse AddNew as
    // read-only.
    ComPtr<dao::Recordset> rs = Open(sql, dao::dbOpenDynaset);
    SHORT type = 0;
    VARIANT_BOOL updatable = VARIANT_TRUE;
    ASSERT_EQ(rs->get_Type(&type), S_OK);
    ASSERT_EQ(rs->get_Updatable(&updatable), S_OK);
    EXPECT_EQ(type, dao::dbOpenDynaset) << sql;
    EXPECT_EQ(updatable, VARIANT_FALSE) << sql;
    EXPECT_EQ(Dao(rs->AddNew()), dao::errReadOnly) << sql;
  }

  // Read-only by option; append-only shows no rows but takes new ones.
  ComPtr<dao::Recordset> readOnly = Open("T", dao::dbOpenDynaset, dao::dbReadOnly);
  EXPECT_EQ(Dao(readOnly->Edit()), dao::errReadOnly);
  ComPtr<dao::Recordset> appendOnly = Open("T", dao::dbOpenDynaset, dao::dbAppendOnly);
  EXPECT_TRUE(Eof(appendOnly.get()));
  ASSERT_EQ(appendOnly->AddNew(), S_OK);
  Put(appendOnly.get(), "ID", OwnedVariant::I4(9));
  ASSERT_EQ(appendOnly->Update(), S_OK);
  // After its Update the append-only recordset holds just the row it added.
  ASSERT_EQ(appendOnly->MoveFirst(), S_OK);
  EXPECT_EQ(Collect(appendOnly.get(), "ID"), "9");
}

// For both types, with LockEdits on, mine's Edit holds the first row against the other session's
// Edit and Delete until CancelUpdate; other rows stay free.
TEST_F(DynasetTest, PessimisticLocksHoldOffOtherSessionsOptimisticOnesMeetTheChange) {
  ComPtr<dao::Workspace> other = NewWorkspace("Other");
  ComPtr<dao::Database> otherDb = OpenDatabaseIn(other.get(), "Dyn.mdb");
  for (SHORT type : {dao::dbOpenTable, dao::dbOpenDynaset}) {
    SCOPED_TRACE(type);
    ComPtr<dao::Recordset> mine = Open("T", type);
    ComPtr<dao::Recordset> theirs;
    ASSERT_EQ(otherDb->OpenRecordset(OwnedBstr("T").get(), OwnedVariant::I2(type).get(), omitted_.get(), theirs.Out()),
              S_OK);
    VARIANT_BOOL lock = VARIANT_FALSE;
    ASSERT_EQ(mine->get_LockEdits(&lock), S_OK);
    EXPECT_NE(lock, VARIANT_FALSE);  // DAO's default
    ASSERT_EQ(mine->Edit(), S_OK);
    // mine holds this row, so theirs is refused Edit and Delete alike with 3260.
    EXPECT_EQ(Dao(theirs->Edit()), 3260u);
    EXPECT_EQ(Dao(theirs->Delete()), 3260u);
    ASSERT_EQ(theirs->MoveNext(), S_OK);
    EXPECT_EQ(theirs->Edit(), S_OK);  // another row is free
    ASSERT_EQ(theirs->CancelUpdate(), S_OK);
    ASSERT_EQ(mine->CancelUpdate(), S_OK);
    ASSERT_EQ(theirs->MovePrevious(), S_OK);
    ASSERT_EQ(theirs->Edit(), S_OK);  // given back
    ASSERT_EQ(theirs->CancelUpdate(), S_OK);
    EXPECT_EQ(theirs->Close(), S_OK);
    EXPECT_EQ(mine->Close(), S_OK);
  }
  // A table denied to others: their writes through recordsets wait for the
  // close; a table denied for reading cannot be opened by them.
  {
    ComPtr<dao::Recordset> denying = Open("T", dao::dbOpenDynaset, dao::dbDenyWrite);
    ComPtr<dao::Recordset> theirs;
    ASSERT_EQ(otherDb->OpenRecordset(OwnedBstr("T").get(), OwnedVariant::I2(dao::dbOpenTable).get(), omitted_.get(),
                                     theirs.Out()),
              S_OK);
    ASSERT_EQ(theirs->AddNew(), S_OK);
    ASSERT_EQ(theirs->put_Collect(OwnedVariant::Text("ID").get(), OwnedVariant::I4(50).get()), S_OK);
    // AddNew and the field write went through while denying is open; only the Update is refused,
    // and the same pending row is written once denying closes.
    EXPECT_EQ(Dao(theirs->Update()), 3260u);
    EXPECT_EQ(denying->Close(), S_OK);
    EXPECT_EQ(theirs->Update(), S_OK);
    // hiding stays open to the block's end, so the other session's open is refused with 3262.
    ComPtr<dao::Recordset> hiding = Open("T", dao::dbOpenTable, dao::dbDenyRead);
    EXPECT_EQ(Dao(otherDb->OpenRecordset(OwnedBstr("T").get(), OwnedVariant::I2(dao::dbOpenDynaset).get(),
                                         omitted_.get(), ComPtr<dao::Recordset>().Out())),
              3262u);
    // In db_'s own session, dbConsistent and dbInconsistent together are an invalid argument.
    EXPECT_EQ(Dao(db_->OpenRecordset(OwnedBstr("T").get(), OwnedVariant::I2(dao::dbOpenDynaset).get(),
                                     OwnedVariant::I4(dao::dbConsistent | dao::dbInconsistent).get(),
                                     ComPtr<dao::Recordset>().Out())),
              dao::errInvalidArgument);
  }
  // Optimistic: nothing is held at Edit; Update meets the other session's
  // change (and its delete), and keeps the edit.
  int qty = 90;
  // qty rises to 91 then 92, so each pass's UPDATE writes a Qty the row did not hold.
  for (SHORT type : {dao::dbOpenTable, dao::dbOpenDynaset}) {
    SCOPED_TRACE(type);
    ComPtr<dao::Recordset> mine = Open("T", type);
    ASSERT_EQ(mine->put_LockEdits(VARIANT_FALSE), S_OK);
    ASSERT_EQ(mine->Edit(), S_OK);
    const std::string change = "UPDATE T SET Qty = " + std::to_string(++qty) + " WHERE ID = 1";
    ASSERT_EQ(otherDb->Execute(OwnedBstr(change).get(), omitted_.get()), S_OK);
    Put(mine.get(), "Name", OwnedVariant::Text("mine"));
    // The row changed since the Edit, so Update is refused with 3197 and the buffer keeps "mine".
    EXPECT_EQ(Dao(mine->Update()), 3197u);
    EXPECT_EQ(Collect(mine.get(), "Name"), "mine");
    ASSERT_EQ(mine->CancelUpdate(), S_OK);
    // Read again, the row takes the edit.
    ASSERT_EQ(mine->Move(0, OwnedVariant().get()), S_OK);
    ASSERT_EQ(mine->Edit(), S_OK);
    Put(mine.get(), "Name", OwnedVariant::Text("mine"));
    ASSERT_EQ(mine->Update(), S_OK);
    ASSERT_EQ(mine->Edit(), S_OK);
    ASSERT_EQ(otherDb->Execute(OwnedBstr("DELETE FROM T WHERE ID = 1").get(), omitted_.get()), S_OK);
    EXPECT_EQ(Dao(mine->Update()), 3167u);
    ASSERT_EQ(mine->CancelUpdate(), S_OK);
    // ID 1 is put back so the next pass again finds a row with ID 1 for its UPDATE and DELETE.
    ASSERT_EQ(otherDb->Execute(OwnedBstr("INSERT INTO T (ID, Name, Qty) VALUES (1, 'a', 1)").get(), omitted_.get()),
              S_OK);
  }
  EXPECT_EQ(otherDb->Close(), S_OK);
}

TEST_F(DynasetTest, TheCacheNeverServesARowChangedSinceItWasRead) {
  ComPtr<dao::Recordset> rs = Open("T", dao::dbOpenDynaset);
  // 3 is refused and 10 taken; a snapshot, below, refuses any cache size as not supported.
  EXPECT_EQ(Dao(rs->put_CacheSize(3)), dao::errInvalidArgument);
  ASSERT_EQ(rs->put_CacheSize(10), S_OK);
  EXPECT_EQ(Collect(rs.get(), "Name"), "a");  // fills the cache: every row
  ComPtr<dao::Workspace> other = NewWorkspace("Other");
  ComPtr<dao::Database> otherDb = OpenDatabaseIn(other.get(), "Dyn.mdb");
  ASSERT_EQ(otherDb->Execute(OwnedBstr("UPDATE T SET Name = 'B' WHERE ID = 2").get(), omitted_.get()), S_OK);
  ASSERT_EQ(otherDb->Execute(OwnedBstr("DELETE FROM T WHERE ID = 4").get(), omitted_.get()), S_OK);
  // The cache was filled before the other session renamed b and deleted d, yet the walk shows both
  // changes.
  EXPECT_EQ(Walk(rs.get()), "aBc#e");
  // A change through db_, the recordset's own database, reaches the cached row as well.
  ASSERT_EQ(db_->Execute(OwnedBstr("UPDATE T SET Name = 'C' WHERE ID = 3").get(), omitted_.get()), S_OK);
  ASSERT_EQ(rs->MoveFirst(), S_OK);
  EXPECT_EQ(Walk(rs.get()), "aBC#e");
  // FillCache from a bookmark, past the end: what there is.
  ASSERT_EQ(rs->MoveLast(), S_OK);
  VARIANT start{};
  start.vt = VT_ARRAY | VT_UI1;
  ASSERT_EQ(rs->get_Bookmark(&start.parray), S_OK);
  const OwnedVariant startMark = OwnedVariant::Adopt(start);
  // 100 rows asked from the last row: only e exists there, and FillCache still succeeds and leaves
  // e current.
  EXPECT_EQ(rs->FillCache(OwnedVariant::I4(100).get(), startMark.get()), S_OK);
  EXPECT_EQ(Collect(rs.get(), "Name"), "e");
  ComPtr<dao::Recordset> snapshot = Open("T", dao::dbOpenSnapshot);
  EXPECT_EQ(Dao(snapshot->put_CacheSize(10)), dao::errNotSupported);
  EXPECT_EQ(otherDb->Close(), S_OK);
}

// NoMatch shows as "none:" before the Name of the row that stays current; table and forward-only
// recordsets refuse Find as not supported.
TEST_F(DynasetTest, FindOnEveryTypeThatHasIt) {
  struct Case {
    SHORT type;
    const char* source;
  };
  // By rowid over the table's index, row by row in another order, and
  // over a snapshot's rows.
  const Case sources[] = {
      {dao::dbOpenDynaset, "T"},
      {dao::dbOpenDynaset, "SELECT * FROM T ORDER BY Name DESC"},
      {dao::dbOpenSnapshot, "SELECT ID, Name, Qty FROM T ORDER BY ID"},
  };
  for (const Case& source : sources) {
    SCOPED_TRACE(source.source);
    ComPtr<dao::Recordset> rs = Open(source.source, source.type);
    const auto find = [&](HRESULT hr) {
      EXPECT_EQ(hr, S_OK) << LastErrorDescription();
      VARIANT_BOOL noMatch = VARIANT_FALSE;
      EXPECT_EQ(rs->get_NoMatch(&noMatch), S_OK);
      return noMatch ? "none:" + Collect(rs.get(), "Name") : Collect(rs.get(), "Name");
    };
    const bool descending = std::string(source.source).find("DESC") != std::string::npos;
    const OwnedBstr ten("Qty = 10");
    // Qty = 10 matches a, c, e ascending and e, c, a by Name descending; a fourth search finds
    // nothing and the last match stays current.
    EXPECT_EQ(find(rs->FindFirst(ten.get())), descending ? "e" : "a");
    EXPECT_EQ(find(rs->FindNext(ten.get())), descending ? "c" : "c");
    EXPECT_EQ(find(rs->FindNext(ten.get())), descending ? "a" : "e");
    EXPECT_EQ(find(rs->FindNext(ten.get())), descending ? "none:a" : "none:e");
    // Qty over 15 with a name from a to c matches only b, in either order.
    EXPECT_EQ(find(rs->FindLast(OwnedBstr("Qty > 15 And Name Like '[a-c]*'").get())), "b");
    // Ascending, only a, with Qty 10, lies before b, so nothing matches; descending, e, d and c
    // lie before b and d, Qty 30, is the nearest.
    EXPECT_EQ(find(rs->FindPrevious(OwnedBstr("Qty >= 20").get())), descending ? "d" : "none:b");
    EXPECT_EQ(Dao(rs->FindFirst(OwnedBstr("Qty = = 1").get())), dao::errQueryExpression);
    // Nope names no field of T, refused with 3070 rather than the malformed-expression error.
    EXPECT_EQ(Dao(rs->FindFirst(OwnedBstr("Nope = 1").get())), 3070u);
  }
  for (SHORT type : {dao::dbOpenTable, dao::dbOpenForwardOnly}) {
    ComPtr<dao::Recordset> rs = Open("T", type);
    EXPECT_EQ(Dao(rs->FindFirst(OwnedBstr("Qty = 10").get())), dao::errNotSupported);
  }
  // FindNext goes on from where the last search stopped, also when writes,
  // moves and other searches came between.
  ComPtr<dao::Recordset> rs = Open("T", dao::dbOpenDynaset);
  const OwnedBstr ten("Qty = 10");
  ASSERT_EQ(rs->FindFirst(ten.get()), S_OK);
  EXPECT_EQ(Collect(rs.get(), "Name"), "a");
  ASSERT_EQ(rs->Edit(), S_OK);
  Put(rs.get(), "Name", OwnedVariant::Text("A"));
  ASSERT_EQ(rs->Update(), S_OK);
  // Between searches a is edited and b's Qty set to 10 through db_; FindNext from a then finds b,
  // so it reads each row's current values.
  ASSERT_EQ(db_->Execute(OwnedBstr("UPDATE T SET Qty = 10 WHERE ID = 2").get(), omitted_.get()), S_OK);
  ASSERT_EQ(rs->FindNext(ten.get()), S_OK);
  EXPECT_EQ(Collect(rs.get(), "Name"), "b");
  ASSERT_EQ(rs->FindNext(ten.get()), S_OK);
  EXPECT_EQ(Collect(rs.get(), "Name"), "c");
  ASSERT_EQ(rs->FindPrevious(ten.get()), S_OK);
  EXPECT_EQ(Collect(rs.get(), "Name"), "b");
  ASSERT_EQ(rs->MoveLast(), S_OK);
  // From e FindPrevious goes back to c, and FindNext from there skips d (Qty 30) to e.
  ASSERT_EQ(rs->FindPrevious(ten.get()), S_OK);
  EXPECT_EQ(Collect(rs.get(), "Name"), "c");
  ASSERT_EQ(rs->FindNext(ten.get()), S_OK);
  EXPECT_EQ(Collect(rs.get(), "Name"), "e");
}

}  // namespace
}  // namespace enginetest
