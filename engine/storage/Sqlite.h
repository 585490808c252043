// Thin RAII over SQLite's C API: a connection and a prepared statement.
//
// Failures throw DaoException with the DAO number that fits SQLite's result
// code (SqliteErrorNumber). A Statement is prepared once and reset between
// uses; values are always bound as parameters.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/storage/Errors.h"

namespace engine {

// DAO's error number for an SQLite result code.
unsigned SqliteErrorNumber(int code);
// The same for a failure of db, which tells an I/O error of a full disk apart.
unsigned SqliteErrorNumber(sqlite3* db, int code);
[[noreturn]] void ThrowSqlite(sqlite3* db, int code);
// The failure of the last step of statement, as DAO's number and SQLite's
// words (for a caller that must tidy up before it throws).
DaoException StepFailure(sqlite3_stmt* statement);
// A value that could not be bound (too big, out of memory, a wrong index).
[[noreturn]] void ThrowBindFailure(sqlite3_stmt* statement, int code);
inline void CheckBind(sqlite3_stmt* statement, int code) {
  if (code != SQLITE_OK) ThrowBindFailure(statement, code);
}

class Connection {
 public:
  Connection() = default;
  // Opens path with sqlite3_open_v2's flags, with the engine's text
  // collation (Collation.h) registered; throws on failure.
  Connection(const std::string& path, int flags);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  ~Connection();

  sqlite3* get() const { return db_; }
  explicit operator bool() const { return db_ != nullptr; }
  // Runs SQL that takes no parameters and gives no rows.
  void Exec(const std::string& sql);
  void Close();

 private:
  sqlite3* db_ = nullptr;
};

// Writes that a connection holds back (InsertBatch): each statement given
// them settles them before it steps, so that it sees every row.
class HeldWrites {
 public:
  bool Held() const { return held_; }
  virtual void Settle() = 0;

 protected:
  HeldWrites() = default;
  ~HeldWrites() = default;
  bool held_ = false;
};

class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, std::string_view sql, HeldWrites* held = nullptr);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  ~Statement();

  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }
  // True when a row is ready, false when done; throws on failure.
  bool Step() {
    if (held_ && held_->Held()) held_->Settle();
    return StepNow();
  }
  // Steps a statement that gives no rows.
  void Run() { Step(); }
  void Reset();

  void Bind(int index, std::int64_t value);
  void Bind(int index, double value);
  void Bind(int index, std::string_view text);
  void BindBlob(int index, const void* data, int size);
  void BindNull(int index);
  void BindValue(int index, const sqlite3_value* value);

  std::int64_t Int64(int column) const { return sqlite3_column_int64(stmt_, column); }
  double Double(int column) const { return sqlite3_column_double(stmt_, column); }
  std::string_view TextAt(int column) const;
  int Type(int column) const { return sqlite3_column_type(stmt_, column); }

 private:
  bool StepNow();

  sqlite3_stmt* stmt_ = nullptr;
  HeldWrites* held_ = nullptr;
};

// The numbered parameter "?n".
std::string Parameter(std::size_t number);

// SQL identifiers: double quotes around, embedded double quotes doubled.
std::string QuoteName(std::string_view name);
// SQL text literals: single quotes around, embedded single quotes doubled,
// for the SQL the engine writes where a value cannot be bound (a trigger's
// or a check's text).
std::string TextLiteral(std::string_view text);
// The same, added to the end of *out.
void AppendQuotedName(std::string* out, std::string_view name);

}  // namespace engine
