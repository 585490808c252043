/*
 * Writes the rows of an applied changeset into a file in two passes over the travelling tables.
 * Live rows go first, parents before children, and are inserted or updated by rowid; deletions
 * follow, children before parents. Each written row's MSysDaoRepRows entry takes the incoming GUID
 * and the incoming Origin, Generation, Stamp and Priority. A write refused by an enforced relation
 * with the expected error is skipped, leaving that row and its entry unchanged.
 */
#include "engine/replication/Merge.h"

#include <cstdint>
#include <optional>

#include "engine/storage/Errors.h"

namespace engine::replication {
namespace {

// The statements that write one table's incoming rows into a file.
struct TableMerge {
  // The update binds the columns as parameters 1 to n and the local rowid as n+1; the insert
  // leaves the choice of rowid to SQLite.
  TableMerge(sqlite3* db, const TravellingTable& table) {
    std::string sets, names;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      sets.append(i ? ", " : "").append(QuoteName(table.columns[i])).append(" = ").append(Parameter(i + 1));
      names.append(i ? ", " : "").append(QuoteName(table.columns[i]));
    }
    const std::string quoted = QuoteName(table.name);
    const std::string key = Parameter(table.columns.size() + 1);
    update = Statement(db, "UPDATE " + quoted + " SET " + sets + " WHERE rowid = " + key);
    insert = Statement(db, "INSERT INTO " + quoted + "(" + names + ") VALUES (" + Placeholders(table.columns.size()) +
                               ")");
    remove = Statement(db, "DELETE FROM " + quoted + " WHERE rowid = ?1");
  }
  Statement update, insert, remove;
};

// Runs a write of incoming rows; false when an enforced relation refuses
// it with refusal (the statement's own work undone, nothing else).
bool RelationAllows(Statement& write, unsigned refusal) {
  try {
    write.Run();
    return true;
  } catch (const DaoException& failure) {
    // The reset comes before both the rethrow and the false, so the statement can be bound again
    // for the next row.
    write.Reset();
    if (failure.Number() != refusal) throw;
    return false;
  }
}

}  // namespace

// Writes the incoming rows of scratch into side: live rows parents first,
// deletions children first; each row's identity and stamp become the
// incoming change's (the triggers stamped it as this file's own).
void Merge(sqlite3* db, Scratch& scratch, const std::vector<TravellingTable>& tables) {
  Statement lookup(db, "SELECT RowKey FROM MSysDaoRepRows WHERE Guid = ?1");
  Statement dropMeta(db, "DELETE FROM MSysDaoRepRows WHERE Guid = ?1");
  Statement adopt(db, "UPDATE MSysDaoRepRows SET Guid = ?1 WHERE TableName = ?2 AND RowKey = ?3");
  Statement stamp(db,
                  "INSERT INTO MSysDaoRepRows(Guid, TableName, RowKey, Origin, Generation, Stamp, Priority) "
                  "VALUES (?1, ?2, NULL, ?3, ?4, ?5, ?6) ON CONFLICT(Guid) DO UPDATE SET Origin = excluded.Origin, "
                  "Generation = excluded.Generation, Stamp = excluded.Stamp, Priority = excluded.Priority");
  Statement tombstone(db, "UPDATE MSysDaoRepRows SET RowKey = NULL WHERE Guid = ?1");
  // Copies scratch columns 1 to 4 (Origin, Generation, Stamp, Priority) into parameters 3 to 6.
  // When the GUID already has an entry, only these four change, so its RowKey stays as it is.
  const auto restamp = [&](const Statement& row, const std::string& table) {
    stamp.Reset();
    stamp.BindValue(1, sqlite3_column_value(row.get(), 0));
    stamp.Bind(2, table);
    for (int i = 1; i <= 4; ++i) stamp.BindValue(i + 2, sqlite3_column_value(row.get(), i));
    stamp.Run();
  };
  const auto localKey = [&](const Statement& row) -> std::optional<std::int64_t> {
    lookup.Reset();
    lookup.BindValue(1, sqlite3_column_value(row.get(), 0));
    // A tombstone's RowKey is NULL and is treated like an unknown GUID, so a row deleted here but
    // live in the incoming rows comes back as an insert.
    if (!lookup.Step() || lookup.Type(0) == SQLITE_NULL) return std::nullopt;
    return lookup.Int64(0);
  };
  for (const TravellingTable& table : tables) {
    TableMerge merge(db, table);
    Statement rows(scratch.get(), "SELECT " + ScratchColumns(table) + " FROM " + QuoteName(table.name) +
                                      " WHERE \"MSysDaoRepDeleted\" = 0");
    const int count = static_cast<int>(table.columns.size());
    while (rows.Step()) {
      const std::optional<std::int64_t> key = localKey(rows);
      Statement& write = key ? merge.update : merge.insert;
      write.Reset();
      for (int i = 0; i < count; ++i) write.BindValue(i + 1, sqlite3_column_value(rows.get(), kStampColumns + i));
      if (key) write.Bind(count + 1, *key);
      // A row whose parent this file deleted meanwhile stays out: the
      // deletion's cascade reaches its other replicas too (README.md).
      if (!RelationAllows(write, kErrRelatedRecordRequired)) continue;
      // After an insert, the file's entry for the new rowid carries a GUID of its own. Any old
      // entry under the incoming GUID, such as a tombstone, is deleted first, so that adopt can
      // rename the new entry without colliding on the unique Guid.
      if (!key) {
        const std::int64_t rowid = sqlite3_last_insert_rowid(db);
        dropMeta.Reset();
        dropMeta.BindValue(1, sqlite3_column_value(rows.get(), 0));
        dropMeta.Run();
        adopt.Reset();
        adopt.BindValue(1, sqlite3_column_value(rows.get(), 0));
        adopt.Bind(2, table.name);
        adopt.Bind(3, rowid);
        adopt.Run();
      }
      restamp(rows, table.name);
    }
  }
  // The reversed order puts children first, so a child's deletion runs before its parent's.
  for (auto table = tables.rbegin(); table != tables.rend(); ++table) {
    TableMerge merge(db, *table);
    Statement rows(scratch.get(), "SELECT " + ScratchColumns(*table) + " FROM " + QuoteName(table->name) +
                                      " WHERE \"MSysDaoRepDeleted\" <> 0");
    while (rows.Step()) {
      if (const std::optional<std::int64_t> key = localKey(rows)) {
        merge.remove.Reset();
        merge.remove.Bind(1, *key);
        // A parent that still has children here keeps its row, and its entry keeps its stamp.
        if (!RelationAllows(merge.remove, kErrRelatedRecordsExist)) continue;
      }
      // With no local row the deletion is still recorded: restamp inserts an entry with a NULL
      // RowKey or updates the existing tombstone.
      restamp(rows, table->name);
      tombstone.Reset();
      tombstone.BindValue(1, sqlite3_column_value(rows.get(), 0));
      tombstone.Run();
    }
  }
}

}  // namespace engine::replication
