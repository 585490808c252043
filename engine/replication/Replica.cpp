/*
 * Gives a file its identity in a replica set and one identity row per user-table row in
 * MSysDaoRepRows. MakeReplicable creates the engine's tables and the single MSysDaoReplica row,
 * then calls TrackTables. TrackTables adds triggers to each untracked table and gives its existing
 * rows identities; after that, the triggers keep MSysDaoRepRows current. The triggers read
 * ReplicaID, Generation and Priority from MSysDaoReplica as they fire, so CloseGeneration only
 * changes that row for later changes to carry the next generation.
 */
#include "engine/replication/Replica.h"

#include <random>

#include "engine/storage/Errors.h"
#include "engine/storage/Sqlite.h"
#include "platform/dao/DaoErrors.h"

namespace engine::replication {
namespace {

bool StateTableExists(sqlite3* db) {
  // Checked first so that ReadState answers none instead of failing on a query of a missing table.
  Statement query(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='MSysDaoReplica'");
  return query.Step();
}

std::string TriggerName(std::string_view table, std::string_view what) { return TrackingTriggerName(table, what); }

bool TriggerExists(sqlite3* db, const std::string& name) {
  Statement query(db, "SELECT 1 FROM sqlite_master WHERE type='trigger' AND name=?1");
  query.Bind(1, name);
  return query.Step();
}

// The columns that stamp a change: this replica, its generation, now, its
// priority.
constexpr const char* kStampColumns =
    "Origin = (SELECT ReplicaID FROM MSysDaoReplica), Generation = (SELECT Generation FROM MSysDaoReplica), "
    "Stamp = julianday('now'), Priority = (SELECT Priority FROM MSysDaoReplica)";

// The Update trigger moves RowKey to NEW.rowid, so a row keeps its Guid when its rowid changes.
// The Delete trigger keeps the entry with RowKey NULL as a tombstone. INSERT OR REPLACE lets a new
// row take over an entry still keyed to its table and rowid, instead of aborting on the unique
// (TableName, RowKey) index.
void CreateTriggers(sqlite3* db, const std::string& table) {
  const std::string on = QuoteName(table);
  const std::string literal = TextLiteral(table);
  RunSql(db, "CREATE TRIGGER " + QuoteName(TriggerName(table, "Insert")) + " AFTER INSERT ON " + on +
                             " BEGIN INSERT OR REPLACE INTO MSysDaoRepRows(Guid, TableName, RowKey, Origin, "
                             "Generation, Stamp, Priority) SELECT hex(randomblob(16)), " +
                             literal +
                             ", NEW.rowid, ReplicaID, Generation, julianday('now'), Priority FROM MSysDaoReplica; END");
  RunSql(db, "CREATE TRIGGER " + QuoteName(TriggerName(table, "Update")) + " AFTER UPDATE ON " + on +
                             " BEGIN UPDATE MSysDaoRepRows SET RowKey = NEW.rowid, " + kStampColumns +
                             " WHERE TableName = " + literal + " AND RowKey = OLD.rowid; END");
  RunSql(db, "CREATE TRIGGER " + QuoteName(TriggerName(table, "Delete")) + " AFTER DELETE ON " + on +
                             " BEGIN UPDATE MSysDaoRepRows SET RowKey = NULL, " + kStampColumns +
                             " WHERE TableName = " + literal + " AND RowKey = OLD.rowid; END");
}

}  // namespace

void RunSql(sqlite3* db, const std::string& sql) { Statement(db, sql).Run(); }

// Dashes before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 hex digits. Byte 6 gets 4 as its
// high nibble, and byte 8 gets binary 10 as its top two bits.
std::string NewGuid() {
  std::random_device device;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string guid = "{";
  for (int i = 0; i < 16; ++i) {
    unsigned byte = device() & 0xFF;
    if (i == 6) byte = (byte & 0x0F) | 0x40;  // version 4
    if (i == 8) byte = (byte & 0x3F) | 0x80;  // its variant
    if (i == 4 || i == 6 || i == 8 || i == 10) guid += '-';
    guid += kHex[byte >> 4];
    guid += kHex[byte & 0x0F];
  }
  return guid + "}";
}

std::optional<ReplicaState> ReadState(sqlite3* db) {
  if (!StateTableExists(db)) return std::nullopt;
  Statement query(db, "SELECT ReplicaID, DesignMasterID, Generation, Priority, Kind FROM MSysDaoReplica");
  if (!query.Step()) return std::nullopt;
  ReplicaState state;
  state.replicaId = std::string(query.TextAt(0));
  state.designMasterId = std::string(query.TextAt(1));
  state.generation = query.Int64(2);
  state.priority = query.Int64(3);
  state.kind = static_cast<ReplicaKind>(query.Int64(4));
  return state;
}

void MakeReplicable(sqlite3* db) {
  // The early return keeps a second call from giving the file a new ReplicaID. DesignMasterID
  // equal to ReplicaID makes the file its own design master; Generation, Priority and Kind are
  // ReplicaState's defaults.
  if (ReadState(db)) return;
  for (std::string_view sql : kReplicaTables) RunSql(db, std::string(sql));
  ReplicaState state;
  state.replicaId = NewGuid();
  state.designMasterId = state.replicaId;
  Statement insert(db,
                   "INSERT INTO MSysDaoReplica(Id, ReplicaID, DesignMasterID, Generation, Priority, Kind) "
                   "VALUES (1, ?1, ?2, ?3, ?4, ?5)");
  insert.Bind(1, state.replicaId);
  insert.Bind(2, state.designMasterId);
  insert.Bind(3, state.generation);
  insert.Bind(4, state.priority);
  insert.Bind(5, static_cast<std::int64_t>(state.kind));
  insert.Run();
  TrackTables(db, state);
}

std::vector<std::string> ReplicatedTables(sqlite3* db) {
  // ESCAPE makes '_' literal, so "Orders_Conflict" is left out but "OrdersXConflict" stays. LIKE
  // ignores ASCII case, so MSysDao tables in any casing are left out too.
  Statement query(db,
                  "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                  "AND name NOT LIKE 'MSysDao%' AND name NOT LIKE '%\\_Conflict' ESCAPE '\\' ORDER BY rowid");
  std::vector<std::string> names;
  while (query.Step()) names.emplace_back(query.TextAt(0));
  return names;
}

namespace {

// A larger page cache while rows get their identities: their GUIDs are
// random, and so are the places in the GUID index they go to. The
// connection's own size comes back after, whatever happens.
class LargerCache {
 public:
  explicit LargerCache(sqlite3* db) : db_(db) {
    Statement now(db, "PRAGMA cache_size");
    if (now.Step()) size_ = now.Int64(0);
    RunSql(db, "PRAGMA cache_size = -65536");
  }
  LargerCache(const LargerCache&) = delete;
  LargerCache& operator=(const LargerCache&) = delete;
  ~LargerCache() {
    try {
      RunSql(db_, "PRAGMA cache_size = " + std::to_string(size_));
    } catch (...) {
      // The size stays larger; nothing is lost.
    }
  }

 private:
  sqlite3* db_;
  std::int64_t size_ = -2000;
};

}  // namespace

void TrackTables(sqlite3* db, const ReplicaState& state) {
  for (const std::string& table : ReplicatedTables(db)) {
    // Tables that already have an Insert trigger are skipped, so a rerun covers only tables added
    // since.
    if (TriggerExists(db, TriggerName(table, "Insert"))) continue;
    const LargerCache cache(db);
    CreateTriggers(db, table);
    // With rowids 1, 2 and 3 and an entry for 2, rows 1 and 3 get new Guids. Tombstones are
    // filtered out of the subquery because NOT IN against a list holding NULL matches no row.
    Statement rows(db,
                   "INSERT INTO MSysDaoRepRows(Guid, TableName, RowKey, Origin, Generation, Stamp, Priority) "
                   "SELECT hex(randomblob(16)), ?1, rowid, ?2, ?3, julianday('now'), ?4 FROM " +
                       QuoteName(table) +
                       " WHERE rowid NOT IN (SELECT RowKey FROM MSysDaoRepRows WHERE TableName = ?1 AND RowKey "
                       "IS NOT NULL)");
    rows.Bind(1, table);
    rows.Bind(2, state.replicaId);
    rows.Bind(3, state.generation);
    rows.Bind(4, state.priority);
    rows.Run();
    // Runs once per table, but GuardReadOnly skips triggers that exist, so repeats add none.
    if (state.kind == ReplicaKind::ReadOnly) GuardReadOnly(db);
  }
}

bool Tracked(sqlite3* db, std::string_view table) { return TriggerExists(db, TriggerName(table, "Insert")); }

void TrackNewTables(sqlite3* db) {
  if (const std::optional<ReplicaState> state = ReadState(db)) TrackTables(db, *state);
}

void CloseGeneration(sqlite3* db, ReplicaState& state) {
  // The closing generation is recorded as known for this replica, then both state and the stored
  // row move on: at generation 4, Known gets 4 and later changes are stamped 5.
  Statement known(db, "INSERT OR REPLACE INTO MSysDaoRepKnown(Origin, Generation) VALUES (?1, ?2)");
  known.Bind(1, state.replicaId);
  known.Bind(2, state.generation);
  known.Run();
  ++state.generation;
  Statement next(db, "UPDATE MSysDaoReplica SET Generation = ?1");
  next.Bind(1, state.generation);
  next.Run();
}

void GuardReadOnly(sqlite3* db) {
  // BEFORE triggers with WHEN Applying = 0 refuse writes outside an exchange but let Synchronize's
  // transaction write. RAISE(ABORT) ends the statement with kRaisedMark, the read-only error
  // number and the text.
  std::string message(kRaisedMark);
  message.append(std::to_string(dao::errReadOnly)).append(":the replica is read-only");
  for (const std::string& table : ReplicatedTables(db)) {
    for (const char* what : {"INSERT", "UPDATE", "DELETE"}) {
      const std::string name = TriggerName(table, std::string("ReadOnly") + what);
      if (TriggerExists(db, name)) continue;
      RunSql(db, "CREATE TRIGGER " + QuoteName(name) + " BEFORE " + what + " ON " + QuoteName(table) +
                                 " WHEN (SELECT Applying FROM MSysDaoReplica) = 0 BEGIN SELECT RAISE(ABORT, " +
                                 TextLiteral(message) + "); END");
    }
  }
}

}  // namespace engine::replication
