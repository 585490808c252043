#include "engine/session/Repair.h"

#include <unistd.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/session/WholeFile.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/Errors.h"
#include "engine/storage/FileSteps.h"
#include "engine/storage/StagedFile.h"

namespace engine {
namespace {

std::string Join(std::initializer_list<std::string_view> pieces) {
  std::string joined;
  for (std::string_view piece : pieces) joined.append(piece);
  return joined;
}

constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();

// The catalogue's rows of tables and indexes the file does not have.
constexpr const char* kOrphans[] = {
    "MSysDaoFields WHERE TableName NOT IN (SELECT name FROM sqlite_master WHERE type = 'table')",
    "MSysDaoIndexes WHERE SqlName NOT IN (SELECT name FROM sqlite_master WHERE type = 'index')",
    "MSysDaoIndexFields WHERE NOT EXISTS (SELECT 1 FROM MSysDaoIndexes AS i WHERE i.TableName = "
    "MSysDaoIndexFields.TableName AND i.Name = MSysDaoIndexFields.IndexName COLLATE NOCASE)",
};

// Rows of the catalogue's lazily made tables about tables the file lacks
// (lost to damage, or dropped by another program): relations between them
// and their properties. The table, then the rows.
constexpr std::pair<const char*, const char*> kLostTables[] = {
    {"MSysDaoRelations",
     "MSysDaoRelations WHERE TableName NOT IN (SELECT name FROM sqlite_master WHERE type = 'table') "
     "OR ForeignTable NOT IN (SELECT name FROM sqlite_master WHERE type = 'table')"},
    {"MSysDaoObjectProperties",
     "MSysDaoObjectProperties WHERE Kind IN ('T', 'F', 'I') AND Object NOT IN "
     "(SELECT name FROM sqlite_master WHERE type = 'table')"},
};

bool TableExists(sqlite3* db, const char* name) {
  Statement query(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  query.Bind(1, name);
  return query.Step();
}

bool HasCatalog(sqlite3* db) {
  Statement query(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                      "('MSysDaoFields', 'MSysDaoIndexes', 'MSysDaoIndexFields')");
  return query.Step() && query.Int64(0) == 3;
}

// What the check finds wrong: SQLite's integrity check's lines, then the
// catalogue's; empty for a healthy file.
std::vector<std::string> Damage(sqlite3* db) {
  std::vector<std::string> found;
  try {
    Statement check(db, "PRAGMA integrity_check");
    while (check.Step()) {
      const std::string line(check.TextAt(0));
      if (line != "ok") found.push_back(line);
    }
    if (!found.empty() || !HasCatalog(db)) return found;
    for (const char* orphans : kOrphans) {
      Statement count(db, std::string("SELECT count(*) FROM ").append(orphans));
      if (count.Step() && count.Int64(0) > 0)
        found.push_back(std::string("the catalogue describes what the file lacks: ").append(orphans));
    }
    for (const auto& [table, rows] : kLostTables) {
      if (!TableExists(db, table)) continue;
      Statement count(db, std::string("SELECT count(*) FROM ").append(rows));
      if (count.Step() && count.Int64(0) > 0)
        found.push_back(std::string("the catalogue describes tables the file lacks: ").append(rows));
    }
  } catch (const DaoException& failure) {
    found.push_back(failure.Detail());
  }
  return found;
}

struct SchemaEntry {
  std::string type, name, table, sql;
};

std::vector<SchemaEntry> ReadSchema(sqlite3* db) {
  std::vector<SchemaEntry> entries;
  try {
    Statement query(db, "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE sql IS NOT NULL AND "
                        "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
    while (query.Step())
      entries.push_back({std::string(query.TextAt(0)), std::string(query.TextAt(1)), std::string(query.TextAt(2)),
                         std::string(query.TextAt(3))});
  } catch (const DaoException& failure) {
    Throw(dao::errCannotOpenDatabase, Join({"the list of its tables cannot be read (", failure.Detail(), ")"}));
  }
  return entries;
}

// Copies the rows of table from damaged to fresh, in rowid order, past
// what cannot be read; a line per range lost.
class RowCopy {
 public:
  RowCopy(sqlite3* damaged, sqlite3* fresh, const std::string& table, std::vector<std::string>* losses)
      : table_(table), losses_(losses) {
    std::string columns;
    Statement info(fresh, "SELECT name FROM pragma_table_info(?1)");
    info.Bind(1, table);
    int count = 0;
    while (info.Step()) {
      if (count++ > 0) columns += ", ";
      AppendQuotedName(&columns, info.TextAt(0));
    }
    std::string values = "?1";
    for (int i = 0; i < count; ++i) values.append(", ?").append(std::to_string(i + 2));
    columns_ = count;
    read_ = Statement(damaged,
                      Join({"SELECT rowid, ", columns, " FROM ", QuoteName(table), " WHERE rowid >= ?1 ORDER BY rowid"}));
    write_ = Statement(fresh, Join({"INSERT INTO ", QuoteName(table), " (rowid, ", columns, ") VALUES (", values, ")"}));
  }

  void Run() {
    std::int64_t from = kLowest;
    for (;;) {
      const std::optional<std::int64_t> stopped = CopyFrom(from);
      if (!stopped) return;
      // Unreadable at or after *stopped: the first key from which the rest
      // reads again.
      const std::optional<std::int64_t> resume = NextReadable(*stopped);
      losses_->push_back(Join({table_, ": the rows with keys from ", std::to_string(*stopped),
                               resume ? Join({" to ", std::to_string(*resume - 1)}) : std::string(" on"),
                               " could not be read"}));
      if (!resume) return;
      from = *resume;
    }
  }

 private:
  // Copies the rows from key from on; the key after the last row copied
  // when a read fails, nothing at the end.
  std::optional<std::int64_t> CopyFrom(std::int64_t from) {
    std::int64_t next = from;
    try {
      read_.Reset();
      read_.Bind(1, from);
      while (read_.Step()) {
        const std::int64_t rowid = read_.Int64(0);
        write_.Reset();
        for (int i = 0; i <= columns_; ++i) write_.BindValue(i + 1, sqlite3_column_value(read_.get(), i));
        write_.Run();
        if (rowid == kHighest) return std::nullopt;
        next = rowid + 1;
      }
      return std::nullopt;
    } catch (const DaoException& failure) {
      if (failure.Number() != dao::errCannotOpenDatabase && failure.Number() != dao::errUnrecognizedFormat) throw;
      read_.Reset();
      return next;
    }
  }

  // Whether the rows from key from on begin to read: true at their end too.
  bool Readable(std::int64_t from) {
    try {
      read_.Reset();
      read_.Bind(1, from);
      read_.Step();
      read_.Reset();
      return true;
    } catch (const DaoException& failure) {
      if (failure.Number() != dao::errCannotOpenDatabase && failure.Number() != dao::errUnrecognizedFormat) throw;
      read_.Reset();
      return false;
    }
  }

  // The least key after stopped from which the rows read, found by steps
  // that double, then halving back; nothing when none does.
  std::optional<std::int64_t> NextReadable(std::int64_t stopped) {
    std::int64_t bad = stopped, step = 1;
    std::optional<std::int64_t> good;
    while (!good) {
      if (bad > kHighest - step) return std::nullopt;
      const std::int64_t at = bad + step;
      if (Readable(at)) {
        good = at;
      } else {
        bad = at;
        step = step > kHighest / 2 ? kHighest : step * 2;
      }
    }
    while (*good - bad > 1) {
      const std::int64_t middle = bad + (*good - bad) / 2;
      if (Readable(middle)) {
        good = middle;
      } else {
        bad = middle;
      }
    }
    return good;
  }

  std::string table_;
  std::vector<std::string>* losses_;
  int columns_ = 0;
  Statement read_, write_;
};

// A table without rowids (made by another program): its rows until the
// first that cannot be read.
void CopyWholeTable(sqlite3* damaged, sqlite3* fresh, const std::string& table, std::vector<std::string>* losses) {
  Statement read(damaged, Join({"SELECT * FROM ", QuoteName(table)}));
  const int columns = sqlite3_column_count(read.get());
  std::string values = "?1";
  for (int i = 1; i < columns; ++i) values.append(", ?").append(std::to_string(i + 1));
  Statement write(fresh, Join({"INSERT INTO ", QuoteName(table), " VALUES (", values, ")"}));
  std::int64_t copied = 0;
  try {
    while (read.Step()) {
      write.Reset();
      for (int i = 0; i < columns; ++i) write.BindValue(i + 1, sqlite3_column_value(read.get(), i));
      write.Run();
      ++copied;
    }
  } catch (const DaoException& failure) {
    if (failure.Number() != dao::errCannotOpenDatabase && failure.Number() != dao::errUnrecognizedFormat) throw;
    losses->push_back(Join({table, ": the rows after the first ", std::to_string(copied), " could not be read"}));
  }
}

bool HasRowids(sqlite3* db, const std::string& table) {
  try {
    Statement probe(db, Join({"SELECT rowid FROM ", QuoteName(table), " LIMIT 0"}));
    return true;
  } catch (const DaoException&) {
    return false;
  }
}

// The counters' next values, as far as they can be read.
void CopyCounters(sqlite3* damaged, sqlite3* fresh, std::vector<std::string>* losses) {
  try {
    Statement read(damaged, "SELECT name, seq FROM sqlite_sequence");
    Statement write(fresh, "UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1");
    Statement add(fresh, "INSERT INTO sqlite_sequence (name, seq) SELECT ?1, ?2 WHERE NOT EXISTS "
                         "(SELECT 1 FROM sqlite_sequence WHERE name = ?1)");
    while (read.Step()) {
      for (Statement* statement : {&write, &add}) {
        statement->Reset();
        statement->BindValue(1, sqlite3_column_value(read.get(), 0));
        statement->BindValue(2, sqlite3_column_value(read.get(), 1));
        statement->Run();
      }
    }
  } catch (const DaoException& failure) {
    // No counter table (no counter), or one that cannot be read: the
    // counters go on from the largest key kept.
    if (failure.Number() == dao::errCannotOpenDatabase)
      losses->push_back(Join({"the counters' next values: ", failure.Detail()}));
  }
}

// Takes away the relations of tables the new file lacks, with the triggers
// that would refuse every change to the table that is left, and the lost
// tables' properties, so that a table made later under the name starts
// clean.
void ForgetLostTables(sqlite3* fresh, std::vector<std::string>* losses) {
  const auto& [relationsTable, relationRows] = kLostTables[0];
  if (TableExists(fresh, relationsTable)) {
    std::vector<std::string> names;
    Statement query(fresh, std::string("SELECT Name FROM ").append(relationRows));
    while (query.Step()) names.emplace_back(query.TextAt(0));
    Catalog catalog(fresh);
    for (const std::string& name : names) {
      catalog.DropRelation(name);
      losses->push_back(Join({"relation ", name, ": one of its tables is lost"}));
    }
  }
  const auto& [propertiesTable, propertyRows] = kLostTables[1];
  if (TableExists(fresh, propertiesTable)) Statement(fresh, std::string("DELETE FROM ").append(propertyRows)).Run();
}

// Builds the new file at staged from what damaged holds.
std::vector<std::string> Rebuild(sqlite3* damaged, const std::string& staged) {
  std::vector<std::string> losses;
  const std::vector<SchemaEntry> schema = ReadSchema(damaged);
  Connection fresh(staged, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  UseEngineFunctions(fresh.get());
  fresh.Exec("BEGIN");
  for (const SchemaEntry& entry : schema) {
    if (entry.type != "table") continue;
    try {
      fresh.Exec(entry.sql);
    } catch (const DaoException& failure) {
      losses.push_back(Join({entry.name, ": the table could not be made again (", failure.Detail(), ")"}));
      continue;
    }
    if (HasRowids(damaged, entry.name)) {
      RowCopy(damaged, fresh.get(), entry.name, &losses).Run();
    } else {
      CopyWholeTable(damaged, fresh.get(), entry.name, &losses);
    }
  }
  CopyCounters(damaged, fresh.get(), &losses);
  for (const SchemaEntry& entry : schema) {
    if (entry.type == "table") continue;
    try {
      fresh.Exec(entry.sql);
    } catch (const DaoException& failure) {
      losses.push_back(Join({entry.name, ": the ", entry.type, " could not be made again (", failure.Detail(), ")"}));
    }
  }
  if (HasCatalog(fresh.get())) {
    for (const char* orphans : kOrphans) fresh.Exec(std::string("DELETE FROM ").append(orphans));
    ForgetLostTables(fresh.get(), &losses);
  }
  fresh.Exec(Join({"PRAGMA user_version = ", std::to_string(NewFileStamp())}));
  fresh.Exec("COMMIT");
  fresh.Exec("PRAGMA journal_mode=WAL");
  return losses;
}

// Gives the damaged file (and the log SQLite may have left beside it) a
// free name of its own beside it; the name given.
std::string KeepAside(const DatabasePath& path) {
  for (int n = 1;; ++n) {
    const std::string kept = Join({path.file, ".damaged", n == 1 ? std::string() : Join({"-", std::to_string(n)})});
    const DatabasePath target{kept, path.folder};
    if (::access(kept.c_str(), F_OK) == 0) continue;
    try {
      RenameWithoutReplacing(path.file, target);
    } catch (const DaoException& failure) {
      if (failure.Number() == dao::errDatabaseExists) continue;
      throw;
    }
    for (const char* suffix : {"-wal", "-shm"}) ::rename(path.Companion(suffix).c_str(), Join({kept, suffix}).c_str());
    return kept;
  }
}

}  // namespace

RepairReport RepairDatabaseFile(const std::string& name) {
  WholeFile file(name);
  RepairReport report;
  const std::vector<std::string> damage = Damage(file.get());
  if (damage.empty()) return report;
  report.damaged = true;
  if (file.ReadOnly()) Throw(dao::errCannotOpenFile, file.Path().file + ": damaged, and it may not be written");
  StagedFile staged(file.Path(), "repair");
  report.losses = Rebuild(file.get(), staged.Name());
  const DatabasePath path = file.Path();
  file.Close();
  report.keptAs = KeepAside(path);
  try {
    staged.Install();
  } catch (...) {
    // The damaged file goes back under its name, if that is still free.
    try {
      RenameWithoutReplacing(report.keptAs, path);
    } catch (const DaoException&) {
      // It stays where it was put; the failure that matters is the first.
    }
    throw;
  }
  return report;
}

}  // namespace engine
