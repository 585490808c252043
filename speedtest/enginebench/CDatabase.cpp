/*
 * Wraps one SQLite connection in which every failing call throws std::runtime_error carrying the
 * connection's last message.
 */
#include "speedtest/enginebench/CDatabase.h"

#include <sqlite3.h>

#include <stdexcept>

namespace enginebench {

CDatabase::CDatabase(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) Fail();
  // The same journal settings as the engine, so that timings compare like for like.
  Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
}

// sqlite3_close_v2 defers the real close until the statements made through Prepare are finalized.
CDatabase::~CDatabase() { sqlite3_close_v2(db_); }

void CDatabase::Exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
}

sqlite3_stmt* CDatabase::Prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) Fail();
  return statement;
}

void CDatabase::Fail() { throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_)); }

}  // namespace enginebench
