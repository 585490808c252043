// Fields named as SQLite's names of the rowid (_rowid_, rowid, oid): the
// engine addresses rows by a name no field takes, in tables it defined and in
// tables another program made; a table whose fields would take every such
// name (and that has no counter) is refused.
#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

class RowidNamesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    db_ = CreateDatabase("Rowid.mdb");
  }
  void TearDown() override {
    db_.Reset();
    EngineTest::TearDown();
  }

  // On the rows of `table` (a text field Name holding "a", "b", "c" in
  // rowid order): deletes "b", renames "a" to "A2" by Edit, and goes back to
  // "c" by its bookmark. Returns the rows as sqlite3 sees them afterwards.
  std::string DeleteEditAndBookmark(dao::Database* db, const std::string& table) {
    auto rs = OpenTable(db, table);
    if (!rs) return "<no recordset>";
    EXPECT_EQ(rs->MoveFirst(), S_OK);
    EXPECT_EQ(rs->MoveNext(), S_OK);
    EXPECT_EQ(Collect(rs.get(), "Name"), "b");
    EXPECT_EQ(rs->Delete(), S_OK);
    EXPECT_EQ(rs->MoveFirst(), S_OK);
    EXPECT_EQ(rs->Edit(), S_OK);
    EXPECT_EQ(rs->put_Collect(OwnedVariant::Text("Name").get(), OwnedVariant::Text("A2").get()), S_OK);
    EXPECT_EQ(rs->Update(), S_OK);
    EXPECT_EQ(rs->MoveLast(), S_OK);
    SAFEARRAY* mark = nullptr;
    EXPECT_EQ(rs->get_Bookmark(&mark), S_OK);
    EXPECT_EQ(rs->MoveFirst(), S_OK);
    EXPECT_EQ(rs->put_Bookmark(&mark), S_OK);
    SafeArrayDestroy(mark);
    EXPECT_EQ(Collect(rs.get(), "Name"), "c");
    EXPECT_EQ(rs->Close(), S_OK);
    EXPECT_EQ(db->Close(), S_OK);
    return Sqlite3(PathOf("Rowid.mdb"), "SELECT group_concat(Name, ' ') FROM (SELECT Name FROM \"" + table +
                                            "\" ORDER BY Name)");
  }

  ComPtr<dao::Database> db_;
};

TEST_F(RowidNamesTest, RowsOfATableWhoseFieldsTakeRowidNamesAreEachAddressedAlone) {
  struct Case {
    const char* field;
    SHORT type;
  };
  // Every row's field holds the same number (or its own text): addressed by
  // that field, one Delete would remove every row (or none).
  const Case cases[] = {{"_rowid_", dao::dbLong}, {"ROWID", dao::dbLong}, {"oid", dao::dbText}, {"_rowid_", dao::dbText}};
  for (const auto& c : cases) {
    const std::string table = std::string(c.field) + (c.type == dao::dbLong ? "Long" : "Text");
    SCOPED_TRACE(std::string(c.field) + (c.type == dao::dbLong ? " Long" : " Text"));
    if (!db_) db_ = OpenDatabase("Rowid.mdb");
    DefineTable(db_.get(), table, {{"Name", dao::dbText, 10}, {c.field, c.type, 0}});
    auto rs = OpenTable(db_.get(), table);
    for (const char* name : {"a", "b", "c"}) {
      ASSERT_EQ(rs->AddNew(), S_OK);
      ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("Name").get(), OwnedVariant::Text(name).get()), S_OK);
      const OwnedVariant value = c.type == dao::dbLong ? OwnedVariant::I4(7) : OwnedVariant::Text(name);
      ASSERT_EQ(rs->put_Collect(OwnedVariant::Text(c.field).get(), value.get()), S_OK);
      ASSERT_EQ(rs->Update(), S_OK);
    }
    rs.Reset();
    EXPECT_EQ(DeleteEditAndBookmark(db_.get(), table), "A2 c\n");
    db_.Reset();
  }
}

TEST_F(RowidNamesTest, ATableMadeElsewhereIsAddressedByAFreeNameOrItsIntegerKey) {
  ASSERT_EQ(db_->Close(), S_OK);
  const std::string made = Sqlite3(
      PathOf("Rowid.mdb"),
      "CREATE TABLE Free(_rowid_ TEXT, rowid INTEGER, Name TEXT);"
      "INSERT INTO Free VALUES('x', 7, 'a'), ('y', 7, 'b'), ('z', 7, 'c');"
      "CREATE TABLE Keyed(ID INTEGER PRIMARY KEY, _rowid_, rowid, oid, Name TEXT);"
      "INSERT INTO Keyed VALUES(10, 1, 1, 1, 'a'), (20, 1, 1, 1, 'b'), (30, 1, 1, 1, 'c');"
      "CREATE TABLE Taken(_rowid_, rowid, oid, Name TEXT);"
      "CREATE TABLE NoRowid(Name TEXT PRIMARY KEY) WITHOUT ROWID;");
  ASSERT_EQ(made, "");
  for (const char* table : {"Free", "Keyed"}) {
    SCOPED_TRACE(table);
    db_ = OpenDatabase("Rowid.mdb");
    EXPECT_EQ(DeleteEditAndBookmark(db_.get(), table), "A2 c\n");
    db_.Reset();
  }
  // No name is left to address the rows: DAO's error, and a message that
  // says why.
  db_ = OpenDatabase("Rowid.mdb");
  for (const char* table : {"Taken", "NoRowid"}) {
    ComPtr<dao::Recordset> rs;
    EXPECT_EQ(Dao(db_->OpenRecordset(OwnedBstr(table).get(), OwnedVariant::I2(dao::dbOpenTable).get(),
                                     OwnedVariant::I2(0).get(), rs.Out())),
              dao::errNotSupported)
        << table;
    EXPECT_EQ(LastErrorNumber(), dao::errNotSupported) << table;
  }
}

TEST_F(RowidNamesTest, AFieldThatWouldTakeTheLastRowidNameOfATableWithoutCounterIsRefused) {
  constexpr unsigned kInvalidName = 3125;
  auto define = [&](const std::string& name, bool counter) {
    ComPtr<dao::TableDef> tdf;
    EXPECT_EQ(db_->CreateTableDef(OwnedVariant::Text(name).get(), omitted_.get(), omitted_.get(), omitted_.get(),
                                  tdf.Out()),
              S_OK);
    ComPtr<dao::Fields> fields;
    EXPECT_EQ(tdf->get_Fields(fields.Out()), S_OK);
    for (const char* field : {"_rowid_", "RowID", "oid", "ID"}) {
      if (std::string(field) == "ID" && !counter) break;
      ComPtr<dao::Field> made;
      EXPECT_EQ(tdf->CreateField(OwnedVariant::Text(field).get(), OwnedVariant::I2(dao::dbLong).get(),
                                 omitted_.get(), made.Out()),
                S_OK);
      if (std::string(field) == "ID") {
        EXPECT_EQ(made->put_Attributes(dao::dbAutoIncrField), S_OK);
      }
      EXPECT_EQ(fields->Append(made.get()), S_OK);
    }
    ComPtr<dao::TableDefs> tables;
    EXPECT_EQ(db_->get_TableDefs(tables.Out()), S_OK);
    return tables->Append(tdf.get());
  };
  EXPECT_EQ(Dao(define("NoCounter", false)), kInvalidName);
  EXPECT_EQ(LastErrorNumber(), static_cast<long>(kInvalidName));
  // The name comes first, as DAO gives it; the reason follows the text.
  EXPECT_EQ(LastErrorDescription().rfind("'oid' is not a valid name.", 0), 0u) << LastErrorDescription();
  EXPECT_NE(LastErrorDescription().find("(the rows of a table without a counter"), std::string::npos);
  ASSERT_EQ(define("Counted", true), S_OK);  // the counter is the rowid

  // A table in the file: two names taken, the third refused, the table kept.
  DefineTable(db_.get(), "Two", {{"_rowid_", dao::dbLong, 0}, {"rowid", dao::dbLong, 0}});
  ComPtr<dao::TableDef> two = TableDefOf(db_.get(), "Two");
  ASSERT_TRUE(two);
  ComPtr<dao::Field> oid;
  ASSERT_EQ(two->CreateField(OwnedVariant::Text("OID").get(), OwnedVariant::I2(dao::dbText).get(), omitted_.get(),
                             oid.Out()),
            S_OK);
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(two->get_Fields(fields.Out()), S_OK);
  EXPECT_EQ(Dao(fields->Append(oid.get())), kInvalidName);
  SHORT count = 0;
  ASSERT_EQ(fields->get_Count(&count), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Sqlite3(PathOf("Rowid.mdb"), "SELECT group_concat(name, ' ') FROM pragma_table_info('Two')"),
            "_rowid_ rowid\n");

  for (const char* table : {"Counted", "Two"}) {
    auto rs = OpenTable(db_.get(), table);
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(rs->AddNew(), S_OK);
      ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("_rowid_").get(), OwnedVariant::I4(5).get()), S_OK);
      ASSERT_EQ(rs->Update(), S_OK);
    }
    ASSERT_EQ(rs->MoveFirst(), S_OK);
    ASSERT_EQ(rs->Delete(), S_OK);
    LONG rows = 0;
    ASSERT_EQ(rs->get_RecordCount(&rows), S_OK);
    EXPECT_EQ(rows, 1) << table;
  }
}

}  // namespace
}  // namespace enginetest
