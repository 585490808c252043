// The crash test is only as good as its judge: a file with a gap in its
// rows, a row that is not what was written, or a damaged page must be
// caught.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "reliability/support/DaoSession.h"
#include "reliability/support/EntryTable.h"
#include "reliability/support/FileAudit.h"
#include "reliability/support/TempFolder.h"

namespace reliability {
namespace {

// Table1 with rows 1..rows, written through DAO as the programs do.
std::string MakeEntries(const TempFolder& folder, int rows) {
  const std::string path = folder.File("Judged.mdb");
  const DaoSession session;
  ComPtr<dao::Database> database = session.CreateDatabase(path);
  DefineEntryTable(session, *database.get());
  ComPtr<dao::Recordset> table = OpenEntryTable(session, *database.get());
  for (int row = 1; row <= rows; ++row) AddEntry(session, *table.get(), row);
  session.Check(table->Close(), "Close");
  session.Check(database->Close(), "Database.Close");
  return path;
}

void RunSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST(FileAudit, SoundFileIsThePrefixWritten) {
  const TempFolder folder("judge");
  const std::string path = MakeEntries(folder, 50);
  const SqliteView file = InspectWithSqlite(path);
  EXPECT_EQ(file.integrity, "ok");
  EXPECT_EQ(file.rows, 50);
  EXPECT_EQ(file.fault, "");
  const DaoSession session;
  const TableView view = InspectWithDao(session, path);
  EXPECT_EQ(view.rows, 50);
  EXPECT_EQ(view.fault, "");
}

TEST(FileAudit, GapsAndForeignRowsAreFaults) {
  const char* damage[] = {
      "DELETE FROM Table1 WHERE IntField = 20",
      "UPDATE Table1 SET TextField = 'Entry #21x' WHERE IntField = 21",
      "UPDATE Table1 SET TextField = 'Entry #99' WHERE IntField = 22",
  };
  for (const char* sql : damage) {
    const TempFolder folder("judge");
    const std::string path = MakeEntries(folder, 30);
    RunSql(path, sql);
    const SqliteView file = InspectWithSqlite(path);
    EXPECT_NE(file.fault, "") << sql;
    EXPECT_LT(file.rows, 23) << sql;
    const DaoSession session;
    EXPECT_NE(InspectWithDao(session, path).fault, "") << sql;
  }
}

TEST(FileAudit, DamagedPageIsCorrupt) {
  const TempFolder folder("judge");
  const std::string path = MakeEntries(folder, 2000);
  RunSql(path, "PRAGMA wal_checkpoint(TRUNCATE)");
  {
    // Scribble over the b-tree headers of a few pages past the first.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    const std::string junk(12, '\x5A');
    for (const std::streamoff page : {3, 5, 8}) {
      file.seekp(4096 * (page - 1));
      file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
  }
  const SqliteView file = InspectWithSqlite(path);
  EXPECT_NE(file.integrity, "ok");
  EXPECT_NE(file.fault, "");
}

}  // namespace
}  // namespace reliability
