// The engine's tables of a replicable file, as SQL: made when the file
// becomes replicable (Replica.h), never in a new file's image.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace engine::replication {

// The file's own identity as a member of its replica set: one row.
// Generation is the number its next local changes get; Kind says design
// master, replica, read-only replica or partial replica (ReplicaKind).
// Applying is 1 only inside a Synchronize's own transaction, so that the
// read-only replica's triggers let the exchange write.
inline constexpr std::string_view kStateTable =
    "CREATE TABLE IF NOT EXISTS MSysDaoReplica(Id INTEGER PRIMARY KEY CHECK(Id = 1), ReplicaID TEXT NOT NULL, "
    "DesignMasterID TEXT NOT NULL, Generation INTEGER NOT NULL, Priority INTEGER NOT NULL, Kind INTEGER NOT NULL, "
    "Applying INTEGER NOT NULL DEFAULT 0)";

// One row per row of a replicated table, live or deleted: its identity in
// every replica (Guid), where it is here (RowKey, the rowid; NULL once
// deleted: a tombstone) and its last change (the replica that made it, that
// replica's generation then, when, with which priority).
inline constexpr std::string_view kRowsTable =
    "CREATE TABLE IF NOT EXISTS MSysDaoRepRows(Guid TEXT PRIMARY KEY, TableName TEXT NOT NULL COLLATE NOCASE, "
    "RowKey INTEGER, Origin TEXT NOT NULL, Generation INTEGER NOT NULL, Stamp REAL NOT NULL, "
    "Priority INTEGER NOT NULL)";
inline constexpr std::string_view kRowsIndex =
    "CREATE UNIQUE INDEX IF NOT EXISTS MSysDaoRepRowsKey ON MSysDaoRepRows(TableName, RowKey)";
inline constexpr std::string_view kRowsChangeIndex =
    "CREATE INDEX IF NOT EXISTS MSysDaoRepRowsChange ON MSysDaoRepRows(Origin, Generation)";

// What this file holds of each replica's changes: every change that
// replica made up to Generation (its version vector).
inline constexpr std::string_view kKnownTable =
    "CREATE TABLE IF NOT EXISTS MSysDaoRepKnown(Origin TEXT PRIMARY KEY, Generation INTEGER NOT NULL)";

inline constexpr std::array<std::string_view, 5> kReplicaTables{kStateTable, kRowsTable, kRowsIndex,
                                                                kRowsChangeIndex, kKnownTable};

// The name of the engine's trigger that tracks what of table's rows
// (Insert, Update, Delete; ReadOnlyINSERT ... on a read-only replica).
inline std::string TrackingTriggerName(std::string_view table, std::string_view what) {
  std::string name = "MSysDaoRep.";
  name.append(table).append(".").append(what);
  return name;
}

// A new counter value for a replicated table (whose quoted name is
// quotedTable): random over a Long's range (not 0), tried again while the
// table has it, so replicas that add rows apart never pick one value but
// by the chance of two random picks meeting (README.md).
inline std::string RandomCounterSql(const std::string& quotedTable) {
  return "(WITH RECURSIVE pick(v, n) AS (SELECT random() % 2147483648, 0 UNION ALL SELECT random() % 2147483648, "
         "n + 1 FROM pick WHERE n < 64 AND (v = 0 OR EXISTS (SELECT 1 FROM " +
         quotedTable + " WHERE rowid = pick.v))) SELECT v FROM pick WHERE v <> 0 AND NOT EXISTS (SELECT 1 FROM " +
         quotedTable + " WHERE rowid = pick.v) LIMIT 1)";
}

// The same for each row of an INSERT ... SELECT (a subquery would be
// evaluated once for the statement): a random Long from 1, not checked
// against the table's values.
inline constexpr std::string_view kRandomCounterRowSql =
    "((random() % 2147483647 + 2147483647) % 2147483647 + 1)";

enum class ReplicaKind : int { DesignMaster = 0, Full = 1, ReadOnly = 2, Partial = 3 };

}  // namespace engine::replication
