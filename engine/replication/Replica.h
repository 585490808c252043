// A replicable file: its identity in the replica set, the tracking of its
// tables' rows (triggers written by the engine, README.md), and new
// replicas made from it. Works on SQLite connections of its own or one
// handed in within a schema change; knows nothing of sessions or COM.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/replication/ReplicaTables.h"

namespace engine::replication {

struct ReplicaState {
  std::string replicaId;
  std::string designMasterId;
  std::int64_t generation = 1;
  std::int64_t priority = 100;
  ReplicaKind kind = ReplicaKind::DesignMaster;
};

// A new GUID as text: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string NewGuid();

// The file's identity; none when it is not replicable.
std::optional<ReplicaState> ReadState(sqlite3* db);

// Makes the file a design master (its tables, a new ReplicaID that is also
// its DesignMasterID, every user table tracked); nothing when it already is
// replicable. Runs inside the caller's transaction.
void MakeReplicable(sqlite3* db);

// The user tables that travel: every table of the file but the engine's
// own and the conflict tables ("<table>_Conflict").
std::vector<std::string> ReplicatedTables(sqlite3* db);

// Gives every replicated table its triggers and every row without one its
// identity, stamped with the current generation. Inside a transaction.
void TrackTables(sqlite3* db, const ReplicaState& state);

// Whether table's rows are tracked (its triggers are there).
bool Tracked(sqlite3* db, std::string_view table);

// TrackTables for a replicable file; nothing for another. Inside a
// transaction (a schema change's).
void TrackNewTables(sqlite3* db);

// Ends the current generation: what was changed so far is known to have
// been made up to it, and later changes get the next. Inside a transaction.
void CloseGeneration(sqlite3* db, ReplicaState& state);

// The read-only replica's guard triggers (refusing every write but the
// exchange's), for each replicated table. Inside a transaction.
void GuardReadOnly(sqlite3* db);

// Runs one statement that takes no parameters.
void RunSql(sqlite3* db, const std::string& sql);

}  // namespace engine::replication
