// A new database file: whole, in write-ahead-log mode and readable by other
// SQLite tools from the start.
#include <tuple>

#include "engine/tests/EngineFixture.h"
#include "platform/ole/OwnedVariant.h"

namespace enginetest {
namespace {

// The fixture adds nothing to EngineTest. Each test makes its own files through its helpers.
class NewFileTest : public EngineTest {};

// The database and recordset live in an inner scope, so both are closed and released before the
// sqlite3 tool reads the file. The catalog rows are sorted by Name, so Locale comes before
// Version, and then comes the one added row of Table1.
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
  // CreateDatabase on a path that already exists must fail with errDatabaseExists, leaving the
  // earlier file as checked above.
  EXPECT_EQ(Dao(DefaultWorkspace()->CreateDatabase(OwnedBstr(path).get(), OwnedBstr(dao::dbLangGeneral).get(),
                                                   OwnedVariant::I2(dao::dbVersion30).get(), again.Out())),
            static_cast<unsigned>(dao::errDatabaseExists));
}

// Each tuple gives a file name, the locale passed in, the version option, and the Version text
// expected back. For example, dbVersion20 must be stored and read as "2.0".
TEST_F(NewFileTest, KeepsTheLocaleAndVersionItWasCreatedWith) {
  // A locale string other than dbLangGeneral, to show the locale is kept as it was given.
  const std::string german = ";LANGID=0x0407;CP=1252;COUNTRY=0";
  for (const auto& [name, locale, option, version] :
       {std::tuple{"General.mdb", std::string(dao::dbLangGeneral), dao::dbVersion30, "3.0"},
        std::tuple{"German.mdb", german, dao::dbVersion30, "3.0"},
        std::tuple{"Older.mdb", std::string(dao::dbLangGeneral), dao::dbVersion20, "2.0"}}) {
    // The trace adds the file name to every failure inside this pass of the loop.
    SCOPED_TRACE(name);
    const std::string path = PathOf(name);
    {
      ComPtr<dao::Database> db;
      ASSERT_EQ(DefaultWorkspace()->CreateDatabase(OwnedBstr(path).get(), OwnedBstr(locale).get(),
                                                   OwnedVariant::I2(option).get(), db.Out()),
                S_OK);
      ASSERT_EQ(db->Close(), S_OK);
    }
    // Values sorted by Name give the locale line, then the version line.
    EXPECT_EQ(Sqlite3(path, "SELECT Value FROM MSysDaoProperties ORDER BY Name;"), locale + "\n" + version + "\n");
    // Reopening and reading get_Version shows that the engine reports what it stored. The raw BSTR
    // is freed by hand because no owning wrapper holds it.
    auto db = OpenDatabase(name);
    BSTR text = nullptr;
    ASSERT_EQ(db->get_Version(&text), S_OK);
    EXPECT_EQ(Utf8FromBstr(text), version);
    SysFreeString(text);
  }
}

}  // namespace
}  // namespace enginetest
