/*
 * Opens an engine database in a fresh private folder for an ODBC source, then links each table the
 * source lists through AppendLink. Every call to the source opens its own connection from the
 * connect text without its "ODBC;" prefix. OpenOdbcDatabase makes the folder, creates the file,
 * marks the database as the source's, links the tables and only then sets read-only; on any
 * failure the folder is removed. PassThrough runs the text and then relinks, so tables the
 * statement made appear. OpenPassThrough copies the result set into an in-memory SQLite table
 * (HeldRows) and gives the reading statement to OpenHeldRows, so the source's connection is closed
 * before the recordset is used.
 */
#include "engine/com/OdbcDatabase.h"

#include <cstdlib>
#include <filesystem>

#include "engine/com/DatabaseObject.h"
#include "engine/com/LinkedTables.h"
#include "engine/com/RecordsetObject.h"
#include "engine/com/SnapshotRecordset.h"
#include "engine/odbc/OdbcConnection.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/Errors.h"
#include "engine/storage/Sqlite.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {

// IsOdbcConnect compares this prefix without regard to case; OdbcText drops exactly its length.
constexpr std::string_view kOdbcPrefix = "ODBC;";

SecretText OdbcText(const SecretText& connect) {
  // Drops the first kOdbcPrefix.size() characters without checking them: "ODBC;DSN=x" gives
  // "DSN=x".
  return SecretText(std::string(connect.View().substr(kOdbcPrefix.size())));
}

// Links every table of the source that db does not list (names the engine
// refuses are left out).
// One connection reads the names and every table's columns.
void LinkSourceTables(DatabaseObject& db, const SecretText& connect) {
  // This one connection is passed to each AppendLink, so every link reads its columns through it
  // instead of connecting again.
  odbc::OdbcConnection source(OdbcText(connect));
  const std::vector<std::string> tables = source.Tables();
  Catalog& catalog = db.File().GetCatalog();
  for (const std::string& name : tables) {
    // Tables the catalogue already lists are skipped, so calling this again after a pass-through
    // adds only the new ones.
    if (catalog.TableExists(name)) continue;
    try {
      // A name that CheckNewTableName refuses (a DaoException) is skipped rather than failing the
      // whole open; other exceptions still propagate.
      db.CheckNewTableName(name);
    } catch (const DaoException&) {
      continue;
    }
    TableSchema table;
    table.name = name;
    // The link gets the source table's own name both as its name and as its SourceTableName.
    table.sourceTable = name;
    table.attributes = dao::dbAttachedODBC;
    AppendLink(db, table, connect, &source);
  }
}

// The source's rows copied into an in-memory database of their own; the
// statement that reads them back keeps it open.
Statement HeldRows(odbc::OdbcStatement& query, const std::vector<odbc::SourceColumn>& columns) {
  Connection held(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  constexpr const char* kTable = "MSysDaoPassThrough";
  std::string create = std::string("CREATE TABLE ") + kTable + " (";
  std::string marks;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // The source may give two columns one name (or none); SQLite's table
    // cannot, so such a column is told apart by its number.
    std::string name = columns[i].name.empty() ? "Expr" + std::to_string(i + 1) : columns[i].name;
    // The comparison uses the source's original names, not the adjusted ones. Example: columns
    // "A", "A" and an unnamed one give A, A2 and Expr3.
    for (std::size_t before = 0; before < i; ++before)
      if (SameName(columns[before].name, columns[i].name)) name.append(std::to_string(i + 1));
    create.append(i ? ", " : "").append(QuoteName(name));
    marks.append(i ? ", ?" : "?");
  }
  held.Exec(create + ")");
  // One transaction around all the inserts, committed after the last row, so each row is not a
  // transaction of its own.
  held.Exec("BEGIN");
  Statement insert(held.get(), std::string("INSERT INTO ") + kTable + " VALUES (" + marks + ")");
  std::vector<odbc::Cell> row(columns.size());
  // The fetch buffer is made once and reused for every row; each cell's kind is set from its
  // column, which is what the switch below reads.
  for (std::size_t i = 0; i < columns.size(); ++i) row[i].kind = columns[i].kind;
  while (query.Fetch(row)) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      const odbc::Cell& cell = row[i];
      const int number = static_cast<int>(i + 1);
      if (cell.null) {
        insert.BindNull(number);
        continue;
      }
      switch (cell.kind) {
        case odbc::ValueKind::Integer: insert.Bind(number, static_cast<std::int64_t>(cell.integer)); break;
        case odbc::ValueKind::Real:
        // A date is stored as its real number; OpenPassThrough passes dbDate in types so that the
        // recordset shows it as a date.
        case odbc::ValueKind::Date: insert.Bind(number, cell.real); break;
        case odbc::ValueKind::Text: insert.Bind(number, std::string_view(cell.bytes)); break;
        case odbc::ValueKind::Blob:
          insert.BindBlob(number, cell.bytes.data(), static_cast<int>(cell.bytes.size()));
          break;
      }
    }
    insert.Run();
    // Reset after Run lets the same prepared insert be bound again for the next row.
    insert.Reset();
  }
  held.Exec("COMMIT");
  // SELECT * gives the columns in table order, which is the source's column order, matching the
  // types list built by OpenPassThrough.
  return Statement(held.get(), std::string("SELECT * FROM ") + kTable);
}

}  // namespace

bool IsOdbcConnect(std::string_view connect) {
  // A text shorter than the prefix is never ODBC.
  return connect.size() >= kOdbcPrefix.size() && SameName(connect.substr(0, kOdbcPrefix.size()), kOdbcPrefix);
}

Ref<DatabaseObject> OpenOdbcDatabase(WorkspaceObject* workspace, const std::string& name, SecretText connect,
                                     bool readOnly) {
  const char* base = std::getenv("TMPDIR");
  // TMPDIR is used only when it holds an absolute path, else /tmp; mkdtemp replaces XXXXXX with a
  // unique suffix and creates the folder.
  std::string folder = (base && *base == '/' ? std::string(base) : std::string("/tmp")) + "/dao-odbc-XXXXXX";
  if (!mkdtemp(folder.data())) Throw(dao::errCannotOpenDatabase, "no private folder for the source's database");
  try {
    DatabaseOptions options;
    options.create = true;
    options.locale = dao::dbLangGeneral;
    options.version = "3.0";
    // The engine file lives inside the folder, so removing the folder on failure removes it too.
    Ref<DatabaseObject> db = Make<DatabaseObject>(workspace, folder + "/source.mdb", options);
    // Without a name, the database is named after the source named in the connect text. It keeps
    // the connect text without a password for reading back, and a full copy for reaching the
    // source.
    db->BecomeOdbcDatabase(name.empty() ? odbc::SourceNameOf(OdbcText(connect).View()) : name,
                           KeptConnect(connect, 0), connect.Copy(), folder);
    // Read-only is set only after the links have been written into the file.
    LinkSourceTables(*db, connect);
    db->SetReadOnly(readOnly);
    return db;
  } catch (...) {
    std::error_code ignored;
    // remove_all with an error_code reports failure through it instead of throwing, so the
    // original exception is what is rethrown.
    std::filesystem::remove_all(folder, ignored);
    throw;
  }
}

void PassThrough(DatabaseObject& db, const std::string& sql, const SecretText& connect) {
  if (!IsOdbcConnect(connect.View()))
    Throw(dao::errNotSupported, "pass-through SQL needs an ODBC connect text (\"ODBC;DSN=...\")");
  // The connect kind is checked before the open check, so a wrong kind gives 3251 even on a closed
  // database.
  db.CheckOpen();
  {
    // Scoped so the source connection closes before relinking opens its own.
    odbc::OdbcConnection source(OdbcText(connect));
    source.Execute(sql, db.QueryTimeout());
  }
  // Only a database opened on an ODBC source has an OdbcConnect. It relinks with that text, not
  // the one passed, so tables the statement made become TableDefs.
  if (!db.OdbcConnect().Empty()) LinkSourceTables(db, db.OdbcConnect());
}

Ref<RecordsetObject> OpenPassThrough(DatabaseObject& db, const std::string& name, const std::string& sql,
                                     const SecretText& connect, long type, long options) {
  if (!IsOdbcConnect(connect.View()))
    Throw(dao::errNotSupported, "pass-through SQL needs an ODBC connect text (\"ODBC;DSN=...\")");
  // A table-type recordset gets its own error; any type other than dynaset, snapshot or
  // forward-only is an invalid argument. A dynaset is accepted, but it too gives held read-only
  // rows.
  if (type == dao::dbOpenTable) Throw(dao::errInvalidOperation, "a table-type recordset on a source's rows");
  if (type != dao::dbOpenDynaset && type != dao::dbOpenSnapshot && type != dao::dbOpenForwardOnly)
    Throw(dao::errInvalidArgument, "the recordset type " + std::to_string(type));
  db.CheckOpen();
  // Forward-only when either the type or the dbForwardOnly option bit asks for it.
  const bool forwardOnly = type == dao::dbOpenForwardOnly || (options & dao::dbForwardOnly) != 0;
  std::vector<SHORT> types;
  Statement rows;
  {
    odbc::OdbcConnection source(OdbcText(connect));
    odbc::OdbcStatement query(source, sql);
    query.SetTimeout(db.QueryTimeout());
    query.Execute();
    const std::vector<odbc::SourceColumn> columns = query.ResultColumns();
    // A statement with no result columns, such as an action, cannot give a recordset.
    if (columns.empty()) Throw(kErrCannotOpenActionQuery, "pass-through SQL that gives no rows");
    for (const odbc::SourceColumn& column : columns)
      types.push_back(column.kind == odbc::ValueKind::Date ? static_cast<SHORT>(dao::dbDate) : SHORT{0});
    // Every row is copied before the scope ends, so the source's statement and connection close
    // here.
    rows = HeldRows(query, columns);
  }
  return OpenHeldRows(&db, name, std::move(rows), forwardOnly, types);
}

}  // namespace engine
