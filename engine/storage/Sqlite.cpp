/*
 * Maps SQLite's result codes to DAO's error numbers, owns a connection and a prepared statement,
 * and quotes names and text for SQL the engine writes itself. Failures of Exec and of a
 * statement's step pass SQLite's message through RaisedFailure first, so a trigger's RAISE comes
 * back as its own DAO error; other failures map the extended code through SqliteErrorNumber.
 * Connection and Statement are move-only, and a moved-from object holds a null handle.
 */
#include "engine/storage/Sqlite.h"

#include <cerrno>
#include <limits>
#include <new>
#include <utility>

#include "engine/storage/Collation.h"
#include "engine/storage/Errors.h"

namespace engine {

unsigned SqliteErrorNumber(int code) {
  // The low byte is the primary code, so extended codes such as SQLITE_CONSTRAINT_UNIQUE fall into
  // their family's case.
  switch (code & 0xFF) {
    case SQLITE_CONSTRAINT:
      // Only a NOT NULL violation is told apart; every other constraint failure (unique, primary
      // key, check) reports a duplicate key.
      if (code == SQLITE_CONSTRAINT_NOTNULL) return dao::errRequiredNull;
      return dao::errDuplicateKey;
    case SQLITE_READONLY: return dao::errReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return kErrRecordLocked;
    case SQLITE_NOTADB: return dao::errUnrecognizedFormat;
    case SQLITE_CORRUPT: return dao::errCannotOpenDatabase;
    case SQLITE_CANTOPEN: return dao::errCannotOpenFile;
    case SQLITE_TOOBIG: return dao::errFieldTooSmall;
    // Out of memory becomes std::bad_alloc, not a DAO number, so the function does not return for
    // it.
    case SQLITE_NOMEM: throw std::bad_alloc();
    case SQLITE_FULL: return kErrDiskFull;
    default: return dao::errInvalidOperation;
  }
}

unsigned SqliteErrorNumber(sqlite3* db, int code) {
  // A write that the file system refused for want of room (or past the
  // process's file-size limit) comes back as an I/O error.
  if ((code & 0xFF) == SQLITE_IOERR && db) {
    // The operating system's errno of db's last failed call tells a full disk, a file past its
    // size limit or an exhausted quota (EDQUOT) apart from other I/O errors.
    const int error = sqlite3_system_errno(db);
    if (error == ENOSPC || error == EFBIG || error == EDQUOT) return kErrDiskFull;
  }
  return SqliteErrorNumber(code);
}

void ThrowSqlite(sqlite3* db, int code) {
  Throw(SqliteErrorNumber(db, code), db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

DaoException StepFailure(sqlite3_stmt* statement) {
  sqlite3* db = sqlite3_db_handle(statement);
  const int code = sqlite3_extended_errcode(db);
  // A message that a trigger's RAISE made is recognized before the code is mapped and keeps its
  // own number.
  if (std::optional<DaoException> raised = RaisedFailure(sqlite3_errmsg(db))) return *raised;
  return DaoException(SqliteErrorNumber(db, code), sqlite3_errmsg(db));
}

void ThrowBindFailure(sqlite3_stmt* statement, int code) {
  sqlite3* db = sqlite3_db_handle(statement);
  // A bind tells apart only out of memory and too big; any other failure, such as an index out of
  // range, becomes errInvalidOperation.
  if ((code & 0xFF) == SQLITE_NOMEM) throw std::bad_alloc();
  Throw(code == SQLITE_TOOBIG ? dao::errFieldTooSmall : dao::errInvalidOperation,
        std::string("a value could not be bound: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
}

Connection::Connection(const std::string& path, int flags) {
  int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc == SQLITE_OK) {
    // With extended codes on, the codes that calls on this connection return, as later passed to
    // ThrowSqlite, carry detail such as SQLITE_CONSTRAINT_NOTNULL.
    sqlite3_extended_result_codes(db_, 1);
    // Every connection registers the collation because text columns declare it (SqlTypeOf), and
    // SQLite fails a statement that uses a collation it does not know.
    rc = sqlite3_create_collation_v2(db_, kTextCollation, SQLITE_UTF8, nullptr, &TextCollation::CompareForSqlite,
                                     nullptr);
  }
  if (rc != SQLITE_OK) {
    // sqlite3_open_v2 may hand back a handle even when it fails; the number and message are read
    // from it before closing it frees them.
    const unsigned number = SqliteErrorNumber(db_, rc);
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    Throw(number, message);
  }
}

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  // A self-move is skipped; otherwise Close would close the handle that is about to be kept.
  if (this != &other) {
    Close();
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

Connection::~Connection() { Close(); }

void Connection::Close() {
  if (db_) sqlite3_close_v2(std::exchange(db_, nullptr));
}

void Connection::Exec(const std::string& sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    // The message that sqlite3_exec allocated is copied before sqlite3_free releases it.
    std::string text = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    if (std::optional<DaoException> raised = RaisedFailure(text)) throw *raised;
    Throw(SqliteErrorNumber(db_, sqlite3_extended_errcode(db_)), text);
  }
}

Statement::Statement(sqlite3* db, std::string_view sql, HeldWrites* held) : held_(held) {
  // The SQL's length is passed, so it need not end in NUL; SQLITE_PREPARE_PERSISTENT tells SQLite
  // the statement is kept for reuse.
  const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                                    nullptr);
  if (rc != SQLITE_OK) ThrowSqlite(db, rc);
}

Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), held_(std::exchange(other.held_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    stmt_ = std::exchange(other.stmt_, nullptr);
    held_ = std::exchange(other.held_, nullptr);
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

bool Statement::StepNow() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  sqlite3* db = sqlite3_db_handle(stmt_);
  // The code and message are read before sqlite3_reset, and the reset leaves the statement ready
  // to bind and step again after a failure.
  const int code = sqlite3_extended_errcode(db);
  const unsigned number = SqliteErrorNumber(db, code);
  std::string message = sqlite3_errmsg(db);
  sqlite3_reset(stmt_);
  if (std::optional<DaoException> raised = RaisedFailure(message)) throw *raised;
  Throw(number, message);
}

void Statement::Reset() { sqlite3_reset(stmt_); }

void Statement::Bind(int index, std::int64_t value) { CheckBind(stmt_, sqlite3_bind_int64(stmt_, index, value)); }
void Statement::Bind(int index, double value) { CheckBind(stmt_, sqlite3_bind_double(stmt_, index, value)); }
void Statement::Bind(int index, std::string_view text) {
  // sqlite3_bind_text takes an int length, so text longer than INT_MAX bytes is refused as too
  // big.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) ThrowBindFailure(stmt_, SQLITE_TOOBIG);
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go as soon as Bind
  // returns.
  CheckBind(stmt_, sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
}
void Statement::BindBlob(int index, const void* data, int size) {
  CheckBind(stmt_, sqlite3_bind_blob(stmt_, index, data, size, SQLITE_TRANSIENT));
}
void Statement::BindNull(int index) { CheckBind(stmt_, sqlite3_bind_null(stmt_, index)); }
void Statement::BindValue(int index, const sqlite3_value* value) {
  CheckBind(stmt_, sqlite3_bind_value(stmt_, index, value));
}

std::string_view Statement::TextAt(int column) const {
  // The text is fetched before its byte count, as SQLite requires for the count to match the
  // converted text; NULL gives an empty view, valid only until the next step or reset.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (!text) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

std::string Parameter(std::size_t number) {
  // Parameter(3) is "?3", which binds to index 3 however often it appears in the SQL.
  std::string text(1, '?');
  text += std::to_string(number);
  return text;
}

void AppendQuotedName(std::string* out, std::string_view name) {
  out->reserve(out->size() + name.size() + 2);
  *out += '"';
  // Each run up to and including a double quote is copied and another quote added: a"b becomes
  // "a""b".
  for (std::size_t start = 0;;) {
    const std::size_t quote = name.find('"', start);
    if (quote == std::string_view::npos) {
      out->append(name.substr(start));
      break;
    }
    out->append(name.substr(start, quote + 1 - start));
    *out += '"';
    start = quote + 1;
  }
  *out += '"';
}

std::string TextLiteral(std::string_view text) {
  std::string literal;
  literal.reserve(text.size() + 2);
  literal += '\'';
  // Each single quote is doubled: O'Brien becomes 'O''Brien'.
  for (const char c : text) {
    literal += c;
    if (c == '\'') literal += '\'';
  }
  literal += '\'';
  return literal;
}

std::string QuoteName(std::string_view name) {
  std::string quoted;
  AppendQuotedName(&quoted, name);
  return quoted;
}

}  // namespace engine
