// DAO's SQL: any text is read without harm, and is either refused with one
// of the parser's DAO numbers or written out as one SQLite statement that
// SQLite reads without a syntax error (names it does not know aside); a
// query that only reads is written as a statement that only reads.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <variant>

#include "engine/sql/Functions.h"
#include "engine/sql/Parser.h"
#include "engine/sql/SqliteWriter.h"
#include "engine/storage/Errors.h"
#include "engine/storage/Sqlite.h"

namespace {

[[noreturn]] void Fault(const char* what, const std::string& sql, const std::string& written) {
  std::fprintf(stderr, "sql parser fuzz: %s\n  input: %s\n  written: %s\n", what, sql.c_str(), written.c_str());
  std::abort();
}

bool ParserNumber(unsigned number) {
  return number == 3075 || number == 3078 || number == 3085 || (number >= 3129 && number <= 3145) ||
         number == 3251 || number == 3259 || (number >= 3289 && number <= 3295);
}

// What SQLite may refuse in the written SQL: names, and what only the
// meaning (not the grammar) rules out.
bool AboutMeaning(const char* message) {
  static const char* const kAllowed[] = {
      "no such",        "ambiguous column",  "misuse of",          "do not have the same number",
      "not allowed",    "out of range",      "does not match any", "columns",
      "values for",     "already exists",    "more than one primary key", "row value misused",
      "is required before", "cannot be",     "too many",           "may not be",
      "circular reference", "is not a",      "recursive",          "has no column",
      "duplicate column", "only a single result", "must appear",   "expected",
      "no tables specified", "Cannot add",    "may not",            "parser stack overflow",
      "Expression tree is too large", "too many",   "non-aggregate",
  };
  for (const char* allowed : kAllowed)
    if (std::strstr(message, allowed) != nullptr) return true;
  return false;
}

sqlite3* Database() {
  static sqlite3* db = [] {
    static engine::Connection connection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    engine::sql::SetUpConnection(connection.get());
    connection.Exec(
        "CREATE TABLE t (a, b, c, k, id); CREATE TABLE u (a, b, k); CREATE TABLE v (c, k);"
        "CREATE TABLE Table1 (ID INTEGER PRIMARY KEY, TextField TEXT, IntField INTEGER)");
    return connection.get();
  }();
  return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string sql(reinterpret_cast<const char*>(data), size);
  engine::sql::Statement statement;
  engine::sql::WrittenSql written;
  try {
    statement = engine::sql::Parse(sql);
    written = engine::sql::WriteSqlite(statement);
  } catch (const engine::DaoException& e) {
    if (!ParserNumber(e.Number()) || e.Detail().empty()) Fault("refused with an unexpected number", sql, e.Detail());
    return 0;
  }
  sqlite3_stmt* prepared = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(Database(), written.sql.c_str(), static_cast<int>(written.sql.size()), &prepared,
                                    &tail);
  if (rc != SQLITE_OK) {
    const char* message = sqlite3_errmsg(Database());
    if (!AboutMeaning(message)) Fault(message, sql, written.sql);
    return 0;
  }
  // One statement in, one statement out.
  if (tail != nullptr && *tail != '\0') Fault("more than one statement written", sql, written.sql);
  const auto* query = std::get_if<std::unique_ptr<engine::sql::Query>>(&statement.body);
  if (prepared != nullptr && query != nullptr && (*query)->first.into.empty() && !sqlite3_stmt_readonly(prepared))
    Fault("a query written as a statement that writes", sql, written.sql);
  sqlite3_finalize(prepared);
  return 0;
}
