/*
 * Opens a database file read-only with SQLite and loads the engine's collation module so that
 * comparisons on TextField use the engine's order. It then reduces Table1 to a single row of
 * counts with one aggregate query. Any failure throws std::runtime_error with SQLite's text.
 */
#include "benchmark/tests/DatabaseFile.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

#include "engine/storage/CollationModuleLoader.h"

TTable1Contents ReadTable1(const std::string& Path) {
  sqlite3* Raw = nullptr;
  const int Opened = sqlite3_open_v2(Path.c_str(), &Raw, SQLITE_OPEN_READONLY, nullptr);
  // Owned before the result is checked, because sqlite3_open_v2 can hand back a handle even when
  // the open fails.
  const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> Db(Raw, &sqlite3_close);
  if (Opened != SQLITE_OK)
    throw std::runtime_error("cannot open " + Path + ": " + sqlite3_errstr(Opened));
  // TextField compares in the engine's order.
  std::string Error;
  if (!engine::LoadCollationModule(Db.get(), DAO_COLLATION_MODULE, &Error)) throw std::runtime_error(Error);

  sqlite3_stmt* RawStatement = nullptr;
  const char* Sql =
      "select count(*), min(IntField), max(IntField),"
      " sum(TextField = 'Entry #' || IntField), count(distinct IntField) from Table1";
  if (sqlite3_prepare_v2(Db.get(), Sql, -1, &RawStatement, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("cannot read Table1: ") + sqlite3_errmsg(Db.get()));
  const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> Statement(RawStatement, &sqlite3_finalize);
  // An aggregate query without GROUP BY yields exactly one row, so anything other than SQLITE_ROW
  // is an error.
  if (sqlite3_step(Statement.get()) != SQLITE_ROW)
    throw std::runtime_error(std::string("cannot read Table1: ") + sqlite3_errmsg(Db.get()));

  TTable1Contents Contents;
  Contents.Rows = sqlite3_column_int64(Statement.get(), 0);
  Contents.MinCounter = sqlite3_column_int64(Statement.get(), 1);
  Contents.MaxCounter = sqlite3_column_int64(Statement.get(), 2);
  Contents.RowsNamedByCounter = sqlite3_column_int64(Statement.get(), 3);
  Contents.DistinctCounters = sqlite3_column_int64(Statement.get(), 4);
  return Contents;
}
