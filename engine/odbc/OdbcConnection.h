// A connection to an ODBC source and its prepared statements, with ODBC's
// handles kept out of sight: this header includes nothing of unixODBC, so
// files that also use the OLE runtime's names (or SQLite's) can use it.
//
// Every failure throws the engine's error (OdbcFailure.h): the connection's
// own 3151 naming the source (its DSN, or else its driver), any other call
// 3146 with the driver's diagnostic, a cancelled or timed-out call 3059. The
// connect text is a secret: it goes to the driver and nowhere else, and a
// password the driver repeats in a diagnostic is cut out of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/security/Secrets.h"

namespace engine::odbc {

// What a column's values are read and bound as.
// A Date is the engine's: days since 1899-12-30 and the time as their
// fraction (OLE's dates), read from and bound as ODBC's timestamps.
enum class ValueKind : std::uint8_t { Integer, Real, Text, Blob, Date };

struct SourceColumn {
  std::string name;
  short sqlType = 0;  // ODBC's SQL type of the column (SQL_INTEGER, ...)
  long size = 0;      // its size (characters of a text), 0 when unknown
  ValueKind kind = ValueKind::Text;
};

// A source table as a link sees it: its columns and, when it has one, the
// unique key of one whole-number column that is its rows' identity.
struct SourceShape {
  std::vector<SourceColumn> columns;
  int key = -1;  // index into columns, -1 without one (the table is read-only)
};

// One value read from or given to the source. Its buffer keeps its capacity
// from row to row.
struct Cell {
  ValueKind kind = ValueKind::Text;
  bool null = true;
  std::int64_t integer = 0;
  double real = 0;
  std::string bytes;  // text (UTF-8) or a binary value
  alignas(8) unsigned char timestamp[16] = {};  // ODBC's SQL_TIMESTAMP_STRUCT while bound
  long indicator = 0;  // ODBC's length or null indicator while bound
};

// The type SQLite's declaration of a linked table gives column, in the
// engine's words for its own fields (storage/Schema.h).
std::string DeclaredTypeOf(const SourceColumn& column);

// The name a connect text gives its source for messages: DSN=, else
// DRIVER=, else FILEDSN=; never anything else of the text.
std::string SourceNameOf(std::string_view connect);

// connect without its password (PWD=, PASSWORD=), as a file may keep it.
std::string WithoutPassword(std::string_view connect);

// A shape as a line of text for the file's catalogue, and back (3146 for
// text that is no shape).
std::string ShapeText(const SourceShape& shape);
SourceShape ShapeFromText(std::string_view text);

class OdbcStatement;

class OdbcConnection {
 public:
  // connect: ODBC's connect text ("DSN=...;UID=...;PWD=..."), without
  // DAO's "ODBC;" in front. Connects at once, autocommit on.
  explicit OdbcConnection(const SecretText& connect);
  ~OdbcConnection();
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  // Runs sql (no results), as is; a timeout in seconds (0: none) that
  // passes cancels it (3059).
  void Execute(std::string_view sql, long timeoutSeconds = 0);
  // A transaction: autocommit off until it ends (commit or roll back).
  void Begin();
  void End(bool commit);
  bool InTransaction() const { return inTransaction_; }
  // The driver takes SAVEPOINT statements (tried once, in a transaction).
  bool TakesSavepoints() const { return takesSavepoints_; }
  void NoSavepoints() { takesSavepoints_ = false; }

  // The columns of table (schema.table or table) and its unique key of one
  // whole-number column, read through the driver's catalogue.
  SourceShape Describe(std::string_view table);
  // The names of the source's tables (SQLTables, type TABLE).
  std::vector<std::string> Tables();
  // name quoted with the source's quote character, each part of a dotted
  // name on its own.
  std::string Quoted(std::string_view name) const;
  // The server's product name (SQL_DBMS_NAME), read at connect.
  const std::string& Product() const { return product_; }

  // For OdbcStatement and the failures.
  void* Handle() const { return dbc_; }
  [[noreturn]] void Fail(short handleType, void* handle, std::string_view what) const;

 private:
  void* env_ = nullptr;
  void* dbc_ = nullptr;
  SecretText password_;  // only to cut it out of diagnostics
  std::string quote_ = "\"";
  std::string product_;
  bool inTransaction_ = false;
  bool takesSavepoints_ = true;
};

// A statement prepared once and run many times, its parameters bound from
// cells the caller owns.
class OdbcStatement {
 public:
  OdbcStatement(OdbcConnection& connection, std::string sql);
  ~OdbcStatement();
  OdbcStatement(const OdbcStatement&) = delete;
  OdbcStatement& operator=(const OdbcStatement&) = delete;

  // Binds parameter number (from 1) to cell (a Null as columnType, ODBC's
  // type of its column); cell must stay where it is until Execute has run.
  void Bind(int number, Cell& cell, short columnType);
  // A timeout in seconds for each run (0: none); a run that outlasts it is
  // cancelled (3059).
  void SetTimeout(long seconds);
  // Runs it (closing any results of the last run first).
  void Execute();
  // The columns of the last run's rows (none for a statement without rows),
  // their kinds from their SQL types.
  std::vector<SourceColumn> ResultColumns();
  // The next row's columns into row (one cell per column, kinds set by the
  // caller); false after the last.
  bool Fetch(std::vector<Cell>& row);
  // Ends the results of the last run.
  void Close();
  // Rows the last run changed.
  long long RowsChanged();
  const std::string& Sql() const { return sql_; }

 private:
  short ReadVariable(unsigned short column, Cell& cell, long& length);

  OdbcConnection& connection_;
  void* stmt_ = nullptr;
  std::string sql_;
  bool open_ = false;
};

}  // namespace engine::odbc
