// Index names and table names live apart, as in DAO: a table may be named
// "A.PrimaryKey" beside table A's index PrimaryKey, whichever comes first,
// also in a file whose indexes were named in SQLite after their table. A
// name another program gave a view, trigger or index is DAO's 3012.
#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

class IndexNamesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    db_ = CreateDatabase("Names.mdb");
  }
  void TearDown() override {
    db_.Reset();
    EngineTest::TearDown();
  }

  void DefineKeyed(const std::string& table) { DefineTable(db_.get(), table, {{"K", dao::dbLong, 0}}); }
  HRESULT IndexK(const std::string& table, const std::string& index) {
    ComPtr<dao::TableDef> tdf = TableDefOf(db_.get(), table);
    return tdf ? AddIndex(tdf.get(), index, "K", false, true) : E_FAIL;
  }
  // Adds K = 1 to table twice: the second answer shows whether a unique
  // index on K still refuses the duplicate.
  HRESULT AddOneTwice(const std::string& table) {
    auto rs = OpenTable(db_.get(), table);
    if (!rs) return E_FAIL;
    for (int i = 0;; ++i) {
      EXPECT_EQ(rs->AddNew(), S_OK);
      EXPECT_EQ(rs->put_Collect(OwnedVariant::Text("K").get(), OwnedVariant::I4(1).get()), S_OK);
      const HRESULT hr = rs->Update();
      if (i == 1) return hr;
    }
  }

  ComPtr<dao::Database> db_;
};

TEST_F(IndexNamesTest, ATableMayBeNamedAsAnotherTablesIndexWhicheverComesFirst) {
  DefineKeyed("A");
  ASSERT_EQ(IndexK("A", "PrimaryKey"), S_OK);
  DefineKeyed("A.PrimaryKey");
  DefineKeyed("B.Idx");
  DefineKeyed("B");
  ASSERT_EQ(IndexK("B", "Idx"), S_OK);
  for (const char* table : {"A", "B"}) EXPECT_EQ(Dao(AddOneTwice(table)), dao::errDuplicateKey) << table;
  for (const char* table : {"A.PrimaryKey", "B.Idx"}) EXPECT_EQ(AddOneTwice(table), S_OK) << table;
}

TEST_F(IndexNamesTest, AnIndexNamedAfterItsTableInSqliteStillWorksMovesAsideAndDrops) {
  DefineKeyed("A");
  ASSERT_EQ(IndexK("A", "PrimaryKey"), S_OK);
  ASSERT_EQ(db_->Close(), S_OK);
  // The index as files made before kept it: named "<table>.<index>" in SQLite.
  const std::string path = PathOf("Names.mdb");
  const std::string sqlName = Sqlite3(path, "SELECT SqlName FROM MSysDaoIndexes WHERE TableName = 'A'");
  ASSERT_EQ(Sqlite3(path, "DROP INDEX \"" + sqlName.substr(0, sqlName.size() - 1) +
                              "\"; CREATE UNIQUE INDEX \"A.PrimaryKey\" ON A(K);"
                              "UPDATE MSysDaoIndexes SET SqlName = 'A.PrimaryKey' WHERE TableName = 'A';"),
            "");

  db_ = OpenDatabase("Names.mdb");
  DefineKeyed("A.PrimaryKey");
  EXPECT_EQ(Dao(AddOneTwice("A")), dao::errDuplicateKey);
  EXPECT_EQ(AddOneTwice("A.PrimaryKey"), S_OK);
  ComPtr<dao::TableDef> tdf = TableDefOf(db_.get(), "A");
  ASSERT_TRUE(tdf);
  ComPtr<dao::Indexes> indexes;
  ASSERT_EQ(tdf->get_Indexes(indexes.Out()), S_OK);
  ASSERT_EQ(indexes->Delete(OwnedBstr("PrimaryKey").get()), S_OK);
  EXPECT_EQ(Sqlite3(path, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'A'"), "0\n");
}

TEST_F(IndexNamesTest, ATableNamedAsAViewTriggerOrIndexOfAnotherProgramIsRefusedWith3012) {
  DefineKeyed("A");
  ASSERT_EQ(db_->Close(), S_OK);
  ASSERT_EQ(Sqlite3(PathOf("Names.mdb"), "CREATE VIEW V AS SELECT K FROM A; CREATE INDEX I ON A(K);"
                                         "CREATE TRIGGER G AFTER DELETE ON A BEGIN SELECT 1; END;"),
            "");
  db_ = OpenDatabase("Names.mdb");
  for (const char* name : {"v", "I", "G"}) {
    ComPtr<dao::TableDef> tdf;
    ASSERT_EQ(db_->CreateTableDef(OwnedVariant::Text(name).get(), omitted_.get(), omitted_.get(), omitted_.get(),
                                  tdf.Out()),
              S_OK);
    ComPtr<dao::Field> field;
    ASSERT_EQ(tdf->CreateField(OwnedVariant::Text("K").get(), OwnedVariant::I2(dao::dbLong).get(), omitted_.get(),
                               field.Out()),
              S_OK);
    ComPtr<dao::Fields> fields;
    ASSERT_EQ(tdf->get_Fields(fields.Out()), S_OK);
    ASSERT_EQ(fields->Append(field.get()), S_OK);
    ComPtr<dao::TableDefs> tables;
    ASSERT_EQ(db_->get_TableDefs(tables.Out()), S_OK);
    EXPECT_EQ(Dao(tables->Append(tdf.get())), dao::errObjectExists) << name;
  }
}

}  // namespace
}  // namespace enginetest
