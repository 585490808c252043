// An engine file seen through ODBC, with Debian's SQLite ODBC driver
// (libsqliteodbc) loading the engine's text collation (LoadExt=): opened by
// OpenDatabase as a source, read and written through dynasets, and still
// the engine's own file afterwards.
#include <string>
#include <vector>

#include "engine/tests/EngineFixture.h"
#include "platform/dao/DaoConstants.h"

namespace enginetest {
namespace {

using Lines = std::vector<std::string>;

class EngineFileSourceTest : public EngineTest {
 protected:
  // The file with Table1 (a unique index on its text, which the collation
  // orders) holding rows.
  void MakeSource(const Lines& texts) {
    ComPtr<dao::Database> db = CreateDatabase("source.mdb");
    DefineTable1(db.get());
    ComPtr<dao::TableDef> tdf = TableDefOf(db.get(), "Table1");
    ASSERT_EQ(AddIndex(tdf.get(), "ByText", "TextField", false, true), S_OK) << LastErrorDescription();
    ComPtr<dao::Recordset> rs = OpenTable(db.get(), "Table1");
    for (const std::string& text : texts) AddRow(rs.get(), text);
    rs->Close();
    ASSERT_EQ(db->Close(), S_OK);
  }

  std::string Connect(bool collation) const {
    std::string text = "ODBC;DRIVER=SQLite3;Database=" + PathOf("source.mdb");
    if (collation) text.append(";LoadExt=").append(DAO_COLLATION_MODULE);
    return text;
  }

  ComPtr<dao::Database> OpenSource(const std::string& connect) {
    ComPtr<dao::Database> db;
    EXPECT_EQ(DefaultWorkspace()->OpenDatabase(OwnedBstr("").get(), OwnedVariant::Bool(false).get(),
                                               OwnedVariant::Bool(false).get(), OwnedVariant::Text(connect).get(),
                                               db.Out()),
              S_OK)
        << LastErrorDescription();
    return db;
  }

  ComPtr<dao::Recordset> Dynaset(dao::Database* db) {
    ComPtr<dao::Recordset> rs;
    EXPECT_EQ(db->OpenRecordset(OwnedBstr("SELECT * FROM Table1 ORDER BY IntField").get(),
                                OwnedVariant::I2(dao::dbOpenDynaset).get(), omitted_.get(), rs.Out()),
              S_OK)
        << LastErrorDescription();
    return rs;
  }
};

TEST_F(EngineFileSourceTest, AnEngineFileIsReadAndWrittenThroughOdbcAndStaysTheEngines) {
  MakeSource({"one", "two"});
  {
    ComPtr<dao::Database> db = OpenSource(Connect(true));
    ASSERT_TRUE(db);
    ComPtr<dao::Recordset> rs = Dynaset(db.get());
    ASSERT_TRUE(rs);
    EXPECT_EQ(Texts(rs.get()), (Lines{"one", "two"}));
    AddRow(rs.get(), "three");
    ASSERT_EQ(rs->MoveFirst(), S_OK);
    ASSERT_EQ(rs->MoveNext(), S_OK);
    ASSERT_EQ(rs->Edit(), S_OK);
    ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("TextField").get(), OwnedVariant::Text("deux").get()), S_OK);
    ASSERT_EQ(rs->Update(), S_OK) << LastErrorDescription();
    // The unique index holds through the driver: a text equal to another
    // in the engine's order (case aside) is refused, and the row with it.
    ASSERT_EQ(rs->AddNew(), S_OK);
    ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("TextField").get(), OwnedVariant::Text("ONE").get()), S_OK);
    EXPECT_NE(rs->Update(), S_OK);
    ASSERT_EQ(rs->CancelUpdate(), S_OK);
    rs->Close();
    ASSERT_EQ(db->Close(), S_OK);
  }
  ComPtr<dao::Database> db = OpenDatabase("source.mdb");
  ComPtr<dao::Recordset> rs = OpenTable(db.get(), "Table1");
  EXPECT_EQ(Texts(rs.get()), (Lines{"one", "deux", "three"}));
  rs->Close();
  ASSERT_EQ(db->Close(), S_OK);
}

TEST_F(EngineFileSourceTest, WithoutTheCollationTheDriverRefusesWritesToTextIndexesAndLosesNothing) {
  MakeSource({"one"});
  {
    ComPtr<dao::Database> db = OpenSource(Connect(false));
    ASSERT_TRUE(db);
    ComPtr<dao::Recordset> rs = Dynaset(db.get());
    ASSERT_TRUE(rs);
    EXPECT_EQ(Texts(rs.get()), Lines{"one"});
    ASSERT_EQ(rs->AddNew(), S_OK);
    ASSERT_EQ(rs->put_Collect(OwnedVariant::Text("TextField").get(), OwnedVariant::Text("two").get()), S_OK);
    EXPECT_EQ(Dao(rs->Update()), 3146u);
    const Lines errors = ErrorDescriptions();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("collation"), std::string::npos) << errors.front();
    ASSERT_EQ(rs->CancelUpdate(), S_OK);
    rs->Close();
    ASSERT_EQ(db->Close(), S_OK);
  }
  ComPtr<dao::Database> db = OpenDatabase("source.mdb");
  ComPtr<dao::Recordset> rs = OpenTable(db.get(), "Table1");
  EXPECT_EQ(Texts(rs.get()), Lines{"one"});
  rs->Close();
  ASSERT_EQ(db->Close(), S_OK);
}

}  // namespace
}  // namespace enginetest
