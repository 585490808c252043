// The C API side of the engine's benchmarks: one SQLite connection to a
// file made by the engine, with the engine's journal settings, failing by
// exception.
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace enginebench {

class CDatabase {
 public:
  explicit CDatabase(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      Fail();
    Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
  }
  CDatabase(const CDatabase&) = delete;
  CDatabase& operator=(const CDatabase&) = delete;
  ~CDatabase() { sqlite3_close_v2(db_); }

  void Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
  }
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) Fail();
    return statement;
  }
  [[noreturn]] void Fail() { throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_)); }
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace enginebench
