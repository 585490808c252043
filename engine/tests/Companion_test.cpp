// The files SQLite keeps beside a database (its -wal, -shm and -journal):
// a new database never takes over those left by another, an existing one
// never opens through those of another, and nothing of them is touched or
// deleted when the engine refuses.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

class CompanionTest : public EngineTest {
 protected:
  // Every file in the test's folder, by name, with its size and a hash of
  // its bytes.
  std::map<std::string, std::string> Folder() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      const std::string bytes = FileBytes(entry.path().string());
      files[entry.path().filename().string()] =
          std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>()(bytes));
    }
    return files;
  }

  // A database of the engine's with Table1 and rows "one" to "three".
  void MakeThreeRows(const std::string& name) {
    auto db = CreateDatabase(name);
    DefineTable1(db.get());
    auto rs = OpenTable(db.get(), "Table1");
    for (const char* text : {"one", "two", "three"}) AddRow(rs.get(), text);
    ASSERT_EQ(rs->Close(), S_OK);
    ASSERT_EQ(db->Close(), S_OK);
  }

  // Moves the companion with this suffix from one database's name to another's.
  void MoveCompanion(const std::string& from, const std::string& to, const std::string& suffix) {
    std::filesystem::rename(PathOf(from + suffix), PathOf(to + suffix));
  }
};

// Rows added by another program, which then dies before it closes the file.
const std::string kAddRowsThenDie = "INSERT INTO Table1(TextField) SELECT 'added ' || value FROM generate_series(1, 500);";

TEST_F(CompanionTest, CreateRefusesANameWhoseCompanionsAreLeft) {
  struct Case {
    const char* what;
    std::function<void()> leave;  // leaves companions of "New.mdb" and no New.mdb
  };
  const Case cases[] = {
      {"the -wal and -shm of a killed run whose file was deleted",
       [&] {
         MakeThreeRows("New.mdb");
         Sqlite3ThenKill(PathOf("New.mdb"), kAddRowsThenDie);
         std::filesystem::remove(PathOf("New.mdb"));
       }},
      {"a hot -journal of another database",
       [&] {
         Sqlite3ThenKill(PathOf("Rollback.db"),
                         "CREATE TABLE t(x); INSERT INTO t SELECT randomblob(100) FROM generate_series(1, 2000);"
                         "PRAGMA cache_size=2; BEGIN; UPDATE t SET x=randomblob(120);");
         MoveCompanion("Rollback.db", "New.mdb", "-journal");
       }},
      {"a -shm alone", [&] { std::ofstream(PathOf("New.mdb-shm")) << "left"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directory(folder_);
    c.leave();
    ASSERT_FALSE(std::filesystem::exists(PathOf("New.mdb")));
    const auto before = Folder();
    ComPtr<dao::Database> db;
    EXPECT_EQ(Dao(engine_->CreateDatabase(OwnedBstr(PathOf("New.mdb")).get(), OwnedBstr(dao::dbLangGeneral).get(),
                                          omitted_.get(), db.Out())),
              dao::errDatabaseExists);
    EXPECT_NE(LastErrorDescription().find("New.mdb-"), std::string::npos) << LastErrorDescription();
    EXPECT_EQ(Folder(), before);
  }
}

TEST_F(CompanionTest, OpenRefusesCompanionsOfAnotherDatabaseAndKeepsItsOwn) {
  struct Case {
    const char* what;
    std::function<void()> leave;  // leaves companions beside Mine.mdb
    bool opens;
  };
  const Case cases[] = {
      {"its own -wal, left by a program killed after adding rows",
       [&] { Sqlite3ThenKill(PathOf("Mine.mdb"), kAddRowsThenDie); }, true},
      {"the -wal of another database of the engine's",
       [&] {
         MakeThreeRows("Theirs.mdb");
         Sqlite3ThenKill(PathOf("Theirs.mdb"), kAddRowsThenDie);
         MoveCompanion("Theirs.mdb", "Mine.mdb", "-wal");
       },
       false},
      {"the -wal of a database of another page size",
       [&] {
         Sqlite3ThenKill(PathOf("Small.db"),
                         "PRAGMA page_size=1024; PRAGMA journal_mode=WAL; CREATE TABLE t(x);"
                         "INSERT INTO t SELECT randomblob(100) FROM generate_series(1, 100);");
         MoveCompanion("Small.db", "Mine.mdb", "-wal");
       },
       false},
      {"a hot -journal of another database",
       [&] {
         Sqlite3ThenKill(PathOf("Rollback.db"),
                         "CREATE TABLE t(x); INSERT INTO t SELECT randomblob(100) FROM generate_series(1, 2000);"
                         "PRAGMA cache_size=2; BEGIN; UPDATE t SET x=randomblob(120);");
         MoveCompanion("Rollback.db", "Mine.mdb", "-journal");
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directory(folder_);
    MakeThreeRows("Mine.mdb");
    c.leave();
    const auto before = Folder();
    for (const bool readOnly : {false, true}) {
      ComPtr<dao::Database> db;
      const HRESULT hr = engine_->OpenDatabase(OwnedBstr(PathOf("Mine.mdb")).get(), omitted_.get(),
                                               OwnedVariant::Bool(readOnly).get(), omitted_.get(), db.Out());
      if (c.opens) {
        ASSERT_EQ(hr, S_OK) << LastErrorDescription();
        auto rs = OpenTable(db.get(), "Table1");
        LONG count = 0;
        ASSERT_EQ(rs->MoveLast(), S_OK);
        ASSERT_EQ(rs->get_RecordCount(&count), S_OK);
        EXPECT_EQ(count, 503);
        ASSERT_EQ(rs->Close(), S_OK);
        ASSERT_EQ(db->Close(), S_OK);
      } else {
        EXPECT_EQ(Dao(hr), dao::errCannotOpenFile) << "read-only " << readOnly;
        EXPECT_NE(LastErrorDescription().find("Mine.mdb-"), std::string::npos) << LastErrorDescription();
        EXPECT_EQ(Folder(), before) << "read-only " << readOnly;
      }
    }
  }
}

// Looking at a file's companions never costs the locks this process holds on
// it: a second open of a file opened exclusively is refused, and another
// program still cannot write it.
TEST_F(CompanionTest, LookingAtCompanionsKeepsTheLocksOfOpenDatabases) {
  MakeThreeRows("Locked.mdb");
  auto exclusive = OpenDatabase("Locked.mdb", true, false);
  ASSERT_TRUE(std::filesystem::exists(PathOf("Locked.mdb-wal")));
  ComPtr<dao::Database> second;
  EXPECT_EQ(Dao(engine_->OpenDatabase(OwnedBstr(PathOf("Locked.mdb")).get(), omitted_.get(), omitted_.get(),
                                      omitted_.get(), second.Out())),
            dao::errFileInUse);
  EXPECT_NE(Sqlite3(PathOf("Locked.mdb"), "INSERT INTO Table1(TextField) VALUES('intruder');").find("locked"),
            std::string::npos);
  ASSERT_EQ(exclusive->Close(), S_OK);
  EXPECT_EQ(Sqlite3(PathOf("Locked.mdb"), "SELECT count(*) FROM Table1;"), "3\n");
}

}  // namespace
}  // namespace enginetest
