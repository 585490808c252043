// A new database file: whole, in write-ahead-log mode and readable by other
// SQLite tools from the start.
#include "engine/tests/EngineFixture.h"
#include "platform/ole/OwnedVariant.h"

namespace enginetest {
namespace {

class NewFileTest : public EngineTest {};

TEST_F(NewFileTest, IsWholeInWriteAheadLogModeAndHoldsTheCatalog) {
  {
    auto db = CreateDatabase("New.mdb");
    DefineTable1(db.get());
    auto rs = OpenTable(db.get(), "Table1");
    AddRow(rs.get(), "one");
    ASSERT_EQ(rs->Close(), S_OK);
    ASSERT_EQ(db->Close(), S_OK);
  }
  const std::string path = PathOf("New.mdb");
  EXPECT_EQ(Sqlite3(path, "PRAGMA integrity_check; PRAGMA journal_mode;"), "ok\nwal\n");
  EXPECT_EQ(Sqlite3(path, "SELECT Name, Value FROM MSysDaoProperties ORDER BY Name; SELECT * FROM Table1;"),
            "Locale|" + std::string(dao::dbLangGeneral) + "\nVersion|3.0\n1|one\n");

  // Something already there is never replaced.
  ComPtr<dao::Database> again;
  EXPECT_EQ(Dao(DefaultWorkspace()->CreateDatabase(OwnedBstr(path).get(), OwnedBstr(dao::dbLangGeneral).get(),
                                                   OwnedVariant::I2(dao::dbVersion30).get(), again.Out())),
            static_cast<unsigned>(dao::errDatabaseExists));
}

}  // namespace
}  // namespace enginetest
