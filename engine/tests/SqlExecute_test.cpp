// Database.Execute: DAO's SQL run against files reopened from disk; rows
// changed, RecordsAffected, dbFailOnError, transactions, definitions seen in
// TableDefs, and each error from the statement that raises it.
#include "engine/tests/EngineFixture.h"
#include "platform/ole/Bstr.h"

namespace enginetest {
namespace {

class SqlExecuteTest : public EngineTest {
 protected:
  HRESULT Execute(dao::Database* db, const std::string& sql, long options = 0) {
    // With options 0 the omitted VARIANT is passed instead of I4(0), so plain calls exercise
    // Execute without its optional argument.
    return db->Execute(OwnedBstr(sql).get(), options ? OwnedVariant::I4(options).get() : omitted_.get());
  }
  long Affected(dao::Database* db) {
    // Starts at -1 so that a failed get cannot pass as a count of 0.
    LONG count = -1;
    EXPECT_EQ(db->get_RecordsAffected(&count), S_OK);
    return count;
  }
  // The file as another program reads it.
  std::string Rows(const std::string& sql) { return Sqlite3(PathOf("Sql.mdb"), sql); }

  // People, made through SQL, with three rows.
  ComPtr<dao::Database> PeopleDatabase() {
    // People has a COUNTER primary key named PK, a required Name that NameKey keeps unique, and
    // three rows: Ann 31, Bob 45 (its name a double-quoted literal), and Cy with a Null Age.
    auto db = CreateDatabase("Sql.mdb");
    EXPECT_EQ(Execute(db.get(),
                      "CREATE TABLE People (ID COUNTER CONSTRAINT PK PRIMARY KEY, Name TEXT(50) NOT NULL, "
                      "Age SHORT, Born DATETIME, Member BIT, CONSTRAINT NameKey UNIQUE (Name))"),
              S_OK);
    for (const char* insert : {"INSERT INTO People (Name, Age, Born, Member) VALUES ('Ann', 31, #1/2/1993#, True)",
                               "INSERT INTO People (Name, Age, Member) VALUES (\"Bob\", 45, False)",
                               "INSERT INTO People (Name, Age) VALUES ('Cy', Null)"})
      EXPECT_EQ(Execute(db.get(), insert), S_OK) << insert;
    return db;
  }
};

TEST_F(SqlExecuteTest, StatementsChangeTheFileAndCountTheirRows) {
  struct Case {
    const char* sql;
    long affected;
    const char* after;  // Name|Age of every row, by ID, as sqlite3 reads the reopened file
  };
  // Each case starts from Ann|31, Bob|45, Cy|. Age + 1 skips Cy's Null age, giving 2 rows. Like
  // 'b*' matches Bob and Member = True matches Ann. Between 40 And 50 matches only Bob. Only Bob
  // has Age > 40, so he becomes Bob2 with 90. The doubled quote becomes one apostrophe, and the
  // whole text is stored as a name while People survives.
  const Case cases[] = {
      {"UPDATE People SET Age = Age + 1 WHERE Age Is Not Null", 2, "Ann|32\nBob|46\nCy|\n"},
      {"UPDATE People SET Name = Name & '!' WHERE Name Like 'b*' OR Member = True", 2, "Ann!|31\nBob!|45\nCy|\n"},
      {"DELETE FROM People WHERE Age Between 40 And 50", 1, "Ann|31\nCy|\n"},
      {"DELETE * FROM People", 3, ""},
      {"INSERT INTO People (Name, Age) SELECT Name & '2', Age * 2 FROM People WHERE Age > 40", 1,
       "Ann|31\nBob|45\nCy|\nBob2|90\n"},
      {"INSERT INTO People (Name) VALUES ('''; DROP TABLE People; --')", 1,
       "Ann|31\nBob|45\nCy|\n'; DROP TABLE People; --|\n"},
      {"UPDATE People SET Age = 7 WHERE Name = 'nobody'", 0, "Ann|31\nBob|45\nCy|\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    {
      auto db = PeopleDatabase();
      ASSERT_EQ(Execute(db.get(), c.sql), S_OK) << LastErrorDescription();
      EXPECT_EQ(Affected(db.get()), c.affected);
      // The Database is closed before sqlite3 reads, so "after" comes from the file on disk.
      ASSERT_EQ(db->Close(), S_OK);
    }
    EXPECT_EQ(Rows("SELECT Name, Age FROM People ORDER BY ID"), c.after);
    std::filesystem::remove(PathOf("Sql.mdb"));
  }
}

TEST_F(SqlExecuteTest, ErrorsCarryDaoNumbersAndChangeNothing) {
  auto db = PeopleDatabase();
  struct Case {
    const char* sql;
    long options;
    unsigned error;
  };
  // The cases run in order on one open Database, and each must change nothing: RecordsAffected
  // stays 0. The two-statement string is refused as a whole, so its DELETE does not run either.
  // Appending 50 characters to any name exceeds TEXT(50); Ann becomes 53 characters.
  const Case cases[] = {
      {"SELECT * FROM People", 0, dao::errExecuteSelect},
      {"UPDATE Nowhere SET Age = 1", 0, dao::errInputTableNotFound},
      {"UPDATE People SET Age = Unknown + 1", 0, dao::errTooFewParameters},
      {"DELETE FROM MSysDaoFields", 0, 3112},
      {"INSERT INTO People (Name) SELECT Name FROM MSysDaoFields", 0, 3112},
      {"DELETE FROM People; DROP TABLE People", 0, 3142},
      {"UPDATE People SET Age = (1 + ", 0, dao::errQueryExpression},
      {"UPDATE People WHERE Age = 1", 0, 3144},
      {"FROBNICATE People", 0, 3129},
      {"UPDATE People SET Name = 'Ann' WHERE Name = 'Bob'", dao::dbFailOnError, dao::errDuplicateKey},
      {"INSERT INTO People (Age) VALUES (5)", dao::dbFailOnError, dao::errRequiredNull},
      {"UPDATE People SET Name = Null WHERE Age = 45", dao::dbFailOnError, dao::errRequiredNull},
      {"UPDATE People SET Name = '' WHERE Age = 45", dao::dbFailOnError, dao::errZeroLengthString},
      {"UPDATE People SET Name = Name & '12345678901234567890123456789012345678901234567890'", dao::dbFailOnError, dao::errFieldTooSmall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(Dao(Execute(db.get(), c.sql, c.options)), c.error) << LastErrorDescription();
    EXPECT_EQ(Affected(db.get()), 0);
  }
  ASSERT_EQ(db->Close(), S_OK);
  // After every failure, all three rows are as created.
  EXPECT_EQ(Rows("SELECT Name, Age FROM People ORDER BY ID"), "Ann|31\nBob|45\nCy|\n");
  // MSysDaoFields still holds 5 rows for People, one for each column created.
  EXPECT_EQ(Rows("SELECT count(*) FROM MSysDaoFields WHERE TableName = 'People'"), "5\n");
}

TEST_F(SqlExecuteTest, WithoutFailOnErrorTheRowsThatCanChangeDo) {
  auto db = PeopleDatabase();
  // Renaming everyone "Ann" breaks the unique name for all rows but Ann's.
  ASSERT_EQ(Execute(db.get(), "UPDATE People SET Name = 'Ann', Age = 0"), S_OK);
  EXPECT_EQ(Affected(db.get()), 1);
  // Bob is taken; the two others go in.
  ASSERT_EQ(Execute(db.get(), "INSERT INTO People (Name) SELECT Name & 'x' FROM People WHERE Age = 0 "
                              "UNION SELECT 'Bob' FROM People UNION SELECT 'Dee' FROM People"),
            S_OK);
  EXPECT_EQ(Affected(db.get()), 2);
  // Rows that break a field's rules are left out the same way.
  ASSERT_EQ(Execute(db.get(), "UPDATE People SET Name = IIf(Name = 'Cy', Null, Name & 'y') WHERE Name <> 'Ann'"), S_OK);
  EXPECT_EQ(Affected(db.get()), 3);
  ASSERT_EQ(Execute(db.get(), "INSERT INTO People (Name) VALUES (Null)"), S_OK);
  // The only row would break NOT NULL, so nothing goes in.
  EXPECT_EQ(Affected(db.get()), 0);
  // With dbFailOnError the same kind of statement changes nothing.
  EXPECT_EQ(Dao(Execute(db.get(), "UPDATE People SET Name = 'Same'", dao::dbFailOnError)), dao::errDuplicateKey);
  ASSERT_EQ(db->Close(), S_OK);
  EXPECT_EQ(Rows("SELECT Name, Age FROM People ORDER BY ID"), "Ann|0\nBoby|45\nCy|\nAnnxy|\nDeey|\n");
}

TEST_F(SqlExecuteTest, ExecuteJoinsTheSessionsTransactionAndItsRecordsets) {
  auto db = PeopleDatabase();
  // The table recordset stays open while Execute writes through the same Database.
  auto rs = OpenTable(db.get(), "People");
  // A row added through the recordset is seen by the next statement.
  ASSERT_EQ(rs->AddNew(), S_OK);
  ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("Name").get(), OwnedVariant::Text("Dee").get()), S_OK);
  ASSERT_EQ(rs->Update(), S_OK);
  ASSERT_EQ(Execute(db.get(), "UPDATE People SET Age = 99 WHERE Name = 'Dee'"), S_OK);
  EXPECT_EQ(Affected(db.get()), 1);
  // ... and the recordset sees what the statement changed.
  ASSERT_EQ(rs->MoveLast(), S_OK);
  // Dee, the fourth row by ID, is the last row the recordset reaches.
  EXPECT_EQ(Collect(rs.get(), "Age"), "99");

  auto ws = DefaultWorkspace();
  ASSERT_EQ(ws->BeginTrans(), S_OK);
  ASSERT_EQ(Execute(db.get(), "DELETE FROM People"), S_OK);
  // All four rows, Dee included, are deleted here and then rolled back.
  EXPECT_EQ(Affected(db.get()), 4);
  ASSERT_EQ(ws->Rollback(), S_OK);
  ASSERT_EQ(ws->BeginTrans(), S_OK);
  // Only Cy's delete is committed: 4 - 1 leaves the 3 rows the other session counts.
  ASSERT_EQ(Execute(db.get(), "DELETE FROM People WHERE Name = 'Cy'"), S_OK);
  ASSERT_EQ(ws->CommitTrans(), S_OK);
  ASSERT_EQ(rs->Close(), S_OK);
  // Another session reads the committed rows at once.
  auto other = OpenDatabaseIn(NewWorkspace("other").get(), "Sql.mdb");
  auto seen = OpenTable(other.get(), "People");
  LONG count = 0;
  ASSERT_EQ(seen->get_RecordCount(&count), S_OK);
  EXPECT_EQ(count, 3);
}

TEST_F(SqlExecuteTest, DefinitionsThroughSqlAreTheCataloguesAndStayAfterReopening) {
  {
    auto db = PeopleDatabase();
    ASSERT_EQ(Execute(db.get(), "CREATE INDEX ByAge ON People (Age DESC, Name) WITH IGNORE NULL"), S_OK);
    ASSERT_EQ(Execute(db.get(), "ALTER TABLE People ADD COLUMN Notes MEMO"), S_OK);
    ASSERT_EQ(Execute(db.get(), "CREATE TABLE [Odd Name; DROP TABLE People] ([Field\" --] LONG, Amount CURRENCY)"), S_OK);
    ASSERT_EQ(Execute(db.get(), "CREATE TABLE Doomed (X BYTE)"), S_OK);
    ASSERT_EQ(Execute(db.get(), "DROP TABLE Doomed"), S_OK);
    EXPECT_EQ(Dao(Execute(db.get(), "CREATE TABLE People (X LONG)")), dao::errTableExists);
    EXPECT_EQ(Dao(Execute(db.get(), "CREATE INDEX ByAge ON People (Age)")), dao::errIndexExists);
    EXPECT_EQ(Dao(Execute(db.get(), "CREATE INDEX Second ON People (Age) WITH PRIMARY")), dao::errPrimaryKeyExists);
    EXPECT_EQ(Dao(Execute(db.get(), "DROP TABLE Nowhere")), 3371u);
    EXPECT_EQ(Dao(Execute(db.get(), "CREATE TABLE MSysDaoMine (X LONG)")), dao::errInvalidArgument);
    ASSERT_EQ(db->Close(), S_OK);
  }
  // Reopened from disk, so every check below reads definitions that were stored.
  auto db = OpenDatabase("Sql.mdb");
  auto people = TableDefOf(db.get(), "People");
  ComPtr<dao::Fields> fields;
  ASSERT_EQ(people->get_Fields(fields.Out()), S_OK);
  // COUNTER reads back as dbLong, SHORT as dbInteger, DATETIME as dbDate, BIT as dbBoolean and
  // MEMO as dbMemo.
  const std::pair<const char*, SHORT> types[] = {{"ID", dao::dbLong},     {"Name", dao::dbText},
                                                 {"Age", dao::dbInteger}, {"Born", dao::dbDate},
                                                 {"Member", dao::dbBoolean}, {"Notes", dao::dbMemo}};
  for (const auto& [name, type] : types) {
    ComPtr<dao::Field> field;
    ASSERT_EQ(fields->get_Item(OwnedVariant::Text(name).get(), field.Out()), S_OK) << name;
    SHORT got = 0;
    ASSERT_EQ(field->get_Type(&got), S_OK);
    EXPECT_EQ(got, type) << name;
  }
  ComPtr<dao::Indexes> indexes;
  ASSERT_EQ(people->get_Indexes(indexes.Out()), S_OK);
  SHORT indexCount = 0;
  ASSERT_EQ(indexes->get_Count(&indexCount), S_OK);
  // ByAge is the only index that survives; the failed CREATE INDEX statements added none.
  EXPECT_EQ(indexCount, 3);  // PK, NameKey, ByAge
  ComPtr<dao::Index> pk;
  ASSERT_EQ(indexes->get_Item(OwnedVariant::Text("PK").get(), pk.Out()), S_OK);
  VARIANT_BOOL primary = VARIANT_FALSE;
  ASSERT_EQ(pk->get_Primary(&primary), S_OK);
  EXPECT_EQ(primary, VARIANT_TRUE);
  EXPECT_TRUE(TableDefOf(db.get(), "Odd Name; DROP TABLE People").get() != nullptr);
  ComPtr<dao::TableDefs> tables;
  ASSERT_EQ(db->get_TableDefs(tables.Out()), S_OK);
  ComPtr<dao::TableDef> doomed;
  EXPECT_EQ(Dao(tables->get_Item(OwnedVariant::Text("Doomed").get(), doomed.Out())), dao::errItemNotFound);
  // The unique name holds for rows added by a recordset too.
  auto rs = OpenTable(db.get(), "People");
  ASSERT_EQ(rs->AddNew(), S_OK);
  ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("Name").get(), OwnedVariant::Text("ann").get()), S_OK);
  // "ann" collides with "Ann", so NameKey compares names without regard to case, including for
  // recordset writes.
  EXPECT_EQ(Dao(rs->Update()), dao::errDuplicateKey);
}

TEST_F(SqlExecuteTest, ReadOnlyDatabasesAndOldMembers) {
  {
    auto db = PeopleDatabase();
    LONG affected = 0;
    // ExecuteSQL returns its count through the out parameter: all 3 rows.
    ASSERT_EQ(db->ExecuteSQL(OwnedBstr("UPDATE People SET Age = 1").get(), &affected), S_OK);
    EXPECT_EQ(affected, 3);
    ASSERT_EQ(db->Close(), S_OK);
  }
  auto db = OpenDatabase("Sql.mdb", false, true);
  EXPECT_EQ(Dao(Execute(db.get(), "DELETE FROM People")), dao::errReadOnly);
  EXPECT_EQ(Dao(Execute(db.get(), "DROP TABLE People")), dao::errReadOnly);
  // All 3 rows still have the Age that ExecuteSQL gave them, so the refused DELETE removed
  // nothing.
  EXPECT_EQ(Rows("SELECT count(*) FROM People WHERE Age = 1"), "3\n");
}

}  // namespace
}  // namespace enginetest
