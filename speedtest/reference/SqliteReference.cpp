/*
 * Does the reference work straight through SQLite's C API. The constructor opens or creates the
 * file, sets WAL and synchronous=NORMAL, and creates Table1. Fill inserts the rows through one
 * prepared INSERT inside one transaction. WalkForward and WalkBackward each count the rows of an
 * ordered SELECT through the shared Walk. Every failure becomes a std::runtime_error carrying
 * SQLite's message, and a local Statement finalizes each prepared statement however its function
 * exits.
 */
#include "speedtest/reference/SqliteReference.h"

#include <sqlite3.h>

#include <stdexcept>

namespace reference {
namespace {

[[noreturn]] void Fail(sqlite3* db, const char* what) {
  // A null handle yields "out of memory" in place of sqlite3_errmsg.
  throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// Finalizes a prepared statement on every way out.
struct Statement {
  sqlite3_stmt* handle = nullptr;
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(handle); }
};

}  // namespace

SqliteReference::SqliteReference(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    // Open can leave a handle even when it fails, so it is closed before throwing.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw std::runtime_error("open " + path + ": " + message);
  }
  try {
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    // This fails on a file that already holds Table1, so the constructor throws there.
    Exec("CREATE TABLE \"Table1\"(\"IntField\" INTEGER PRIMARY KEY, \"TextField\" VARCHAR(30))");
  } catch (...) {
    // The destructor does not run for a constructor that throws.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw;
  }
}

SqliteReference::~SqliteReference() { sqlite3_close_v2(db_); }

void SqliteReference::Exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db_, sql);
}

void SqliteReference::Fill(std::int64_t count, const std::function<std::string(std::int64_t)>& text) {
  Statement insert;
  if (sqlite3_prepare_v2(db_, "INSERT INTO \"Table1\"(\"TextField\") VALUES(?1)", -1, &insert.handle, nullptr) !=
      SQLITE_OK)
    Fail(db_, "prepare INSERT");
  Exec("BEGIN");
  for (std::int64_t i = 1; i <= count; ++i) {
    const std::string row = text(i);
    // SQLITE_STATIC is used without copying, because row outlives the step that reads it. Each new
    // bind replaces the previous value.
    sqlite3_bind_text(insert.handle, 1, row.data(), static_cast<int>(row.size()), SQLITE_STATIC);
    if (sqlite3_step(insert.handle) != SQLITE_DONE) Fail(db_, "INSERT");
    // Resetting returns the statement to its start so the next row can be bound and stepped.
    sqlite3_reset(insert.handle);
  }
  Exec("COMMIT");
}

std::int64_t SqliteReference::Walk(const char* sql) {
  Statement select;
  if (sqlite3_prepare_v2(db_, sql, -1, &select.handle, nullptr) != SQLITE_OK) Fail(db_, sql);
  std::int64_t rows = 0;
  int rc;
  while ((rc = sqlite3_step(select.handle)) == SQLITE_ROW) ++rows;
  if (rc != SQLITE_DONE) Fail(db_, sql);
  return rows;
}

std::int64_t SqliteReference::WalkForward() {
  return Walk("SELECT \"IntField\", \"TextField\" FROM \"Table1\" ORDER BY \"IntField\"");
}

std::int64_t SqliteReference::WalkBackward() {
  return Walk("SELECT \"IntField\", \"TextField\" FROM \"Table1\" ORDER BY \"IntField\" DESC");
}

}  // namespace reference
