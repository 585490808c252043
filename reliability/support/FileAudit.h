// What a database file holds after a run, seen by SQLite itself and by the
// engine through DAO's interfaces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace reliability {

class DaoSession;

struct TableView {
  bool opened = false;       // the file opened (with the engine: as a DAO database)
  bool tablePresent = false;
  std::int64_t rows = 0;     // rows of the sound prefix
  std::string fault;         // why the file or its rows are not sound; "" when they are
};

struct SqliteView : TableView {
  std::string integrity;     // PRAGMA integrity_check's answer
  bool catalogPresent = false;  // the engine's own tables (MSysDao...) are there
};

// Opens the file with SQLite (running its recovery as any user would),
// runs PRAGMA integrity_check, looks for the engine's tables and reads Table1
// in key order.
SqliteView InspectWithSqlite(const std::string& path);

// Opens the file with DAO's engine and walks Table1 in a table-type
// recordset; closes the database again.
TableView InspectWithDao(const DaoSession& session, const std::string& path);

// Rows of Table1 that a reader sees committed now, while a writer may still
// be at work; nothing when the file cannot be read at this moment.
std::optional<std::int64_t> CommittedRows(const std::string& path);

}  // namespace reliability
