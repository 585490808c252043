#include "engine/replica/Exchange.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "engine/replica/Changeset.h"
#include "engine/replica/Partial.h"
#include "engine/replica/Replica.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/Errors.h"
#include "engine/storage/Sqlite.h"
#include "platform/dao/DaoErrors.h"

namespace engine::replica {
namespace {

using Known = std::map<std::string, std::int64_t>;

// One file of the exchange: its own connection, its write transaction
// (rolled back by the connection's close unless committed), its identity.
struct Side {
  std::string path;
  Connection db;
  ReplicaState state;
  Known known;
};

Known ReadKnown(sqlite3* db) {
  Known known;
  Statement query(db, "SELECT Origin, Generation FROM MSysDaoRepKnown");
  while (query.Step()) known[std::string(query.TextAt(0))] = query.Int64(1);
  return known;
}

void OpenSide(Side& side, const std::string& path) {
  side.path = path;
  side.db = Connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  sqlite3_busy_timeout(side.db.get(), 10000);
  // Changed rows lie anywhere in the file: pages read once stay for the
  // merge's writes (64 MB at most).
  side.db.Exec("PRAGMA cache_size = -65536");
  side.db.Exec("BEGIN IMMEDIATE");
  std::optional<ReplicaState> state = ReadState(side.db.get());
  if (!state) Throw(dao::errNotSupported, path + " is not replicable (its Replicable property is not \"T\")");
  side.state = *state;
  side.db.Exec("UPDATE MSysDaoReplica SET Applying = 1");
}

// Design changes come from the design master only: its tables and
// relations that the other file lacks.
void CopyDesign(Side& master, Side& replica) {
  Catalog source(master.db.get());
  Catalog target(replica.db.get());
  for (const std::string& name : ReplicatedTables(master.db.get())) {
    if (target.TableExists(name)) continue;
    if (std::optional<TableSchema> schema = source.LoadTable(name)) target.CreateTable(*schema);
  }
  const std::vector<RelationDef> present = target.Relations();
  for (const RelationDef& relation : source.Relations()) {
    const bool there = std::any_of(present.begin(), present.end(),
                                   [&](const RelationDef& other) { return SameName(other.name, relation.name); });
    if (!there && target.TableExists(relation.table) && target.TableExists(relation.foreignTable))
      target.AddRelation(relation);
  }
}

std::vector<std::string> Columns(sqlite3* db, const std::string& table) {
  Statement query(db, "SELECT name FROM pragma_table_info(?1)");
  query.Bind(1, table);
  std::vector<std::string> names;
  while (query.Step()) names.emplace_back(query.TextAt(0));
  return names;
}

// The tables both files have, parents before the tables whose rows refer to
// them, with the columns both have.
std::vector<TravellingTable> CommonTables(Side& a, Side& b) {
  std::vector<std::string> names;
  const std::vector<std::string> theirs = ReplicatedTables(b.db.get());
  for (const std::string& name : ReplicatedTables(a.db.get()))
    if (std::any_of(theirs.begin(), theirs.end(), [&](const std::string& other) { return SameName(other, name); }))
      names.push_back(name);
  // Parents first: a table goes once every table it is a child of went.
  const std::vector<RelationDef> relations = Catalog(a.db.get()).Relations();
  std::vector<std::string> ordered;
  while (ordered.size() < names.size()) {
    bool moved = false;
    for (const std::string& name : names) {
      if (std::find(ordered.begin(), ordered.end(), name) != ordered.end()) continue;
      const bool waits = std::any_of(relations.begin(), relations.end(), [&](const RelationDef& relation) {
        if (!SameName(relation.foreignTable, name) || SameName(relation.table, name)) return false;
        return std::none_of(ordered.begin(), ordered.end(),
                            [&](const std::string& done) { return SameName(done, relation.table); }) &&
               std::any_of(names.begin(), names.end(),
                           [&](const std::string& n) { return SameName(n, relation.table); });
      });
      if (waits) continue;
      ordered.push_back(name);
      moved = true;
    }
    if (!moved) {  // a cycle of relations: the rest in the file's order
      for (const std::string& name : names)
        if (std::find(ordered.begin(), ordered.end(), name) == ordered.end()) ordered.push_back(name);
    }
  }
  std::vector<TravellingTable> tables;
  for (const std::string& name : ordered) {
    TravellingTable table{name, {}};
    const std::vector<std::string> mine = Columns(a.db.get(), name);
    const std::vector<std::string> other = Columns(b.db.get(), name);
    for (const std::string& column : mine)
      if (std::any_of(other.begin(), other.end(), [&](const std::string& o) { return SameName(o, column); }))
        table.columns.push_back(column);
    tables.push_back(std::move(table));
  }
  return tables;
}

std::string Placeholders(std::size_t count) {
  std::string sql;
  for (std::size_t i = 1; i <= count; ++i) sql.append(i > 1 ? ", " : "").append(Parameter(i));
  return sql;
}

// The rows sender has that its partner has not seen (a change made after
// the generation the partner holds of its replica), into scratch;
// selections (a partial partner's) limit the live rows.
std::size_t FillDelta(Side& sender, const Known& partnerKnown, const std::vector<TravellingTable>& tables,
                      const Selections* selections, Scratch& scratch) {
  std::size_t rows = 0;
  for (const TravellingTable& table : tables) {
    std::string select = "SELECT m.Guid, m.Origin, m.Generation, m.Stamp, m.Priority, m.RowKey IS NULL";
    for (const std::string& column : table.columns) select.append(", t.").append(QuoteName(column));
    select.append(" FROM MSysDaoRepRows m LEFT JOIN ").append(QuoteName(table.name));
    select.append(" t ON t.rowid = m.RowKey WHERE m.Origin = ?1 AND m.Generation > ?2 AND m.TableName = ?3");
    if (selections) {
      const auto found = selections->find(table.name);
      const std::string chosen = found == selections->end() ? std::string("SELECT NULL WHERE 0") : found->second;
      select.append(" AND (m.RowKey IS NULL OR m.RowKey IN (").append(chosen).append("))");
    }
    Statement query(sender.db.get(), select);
    Statement insert(scratch.get(), "INSERT INTO " + QuoteName(table.name) + "(" + ScratchColumns(table) +
                                        ") VALUES (" + Placeholders(kStampColumns + table.columns.size()) + ")");
    const int width = kStampColumns + static_cast<int>(table.columns.size());
    for (const auto& [origin, generation] : sender.known) {
      const auto seen = partnerKnown.find(origin);
      const std::int64_t since = seen == partnerKnown.end() ? 0 : seen->second;
      if (generation <= since) continue;
      query.Reset();
      query.Bind(1, origin);
      query.Bind(2, since);
      query.Bind(3, table.name);
      while (query.Step()) {
        for (int i = 0; i < width; ++i) insert.BindValue(i + 1, sqlite3_column_value(query.get(), i));
        insert.Run();
        insert.Reset();
        ++rows;
      }
    }
  }
  return rows;
}

// The change of a row that both files made since they last met and that
// wins: the higher priority, else the later change, else the greater
// ReplicaID.
struct ChangeStamp {
  std::string origin;
  std::int64_t generation = 0;
  double stamp = 0;
  std::int64_t priority = 0;
};

ChangeStamp StampOf(const Statement& row) {
  return {std::string(row.TextAt(1)), row.Int64(2), row.Double(3), row.Int64(4)};
}

bool Wins(const ChangeStamp& a, const ChangeStamp& b) {
  if (a.priority != b.priority) return a.priority > b.priority;
  if (a.stamp != b.stamp) return a.stamp > b.stamp;
  return a.origin > b.origin;
}

// The losing version of a row, kept on the side whose version it was in
// "<table>_Conflict": the table's fields, the row's GUID (s_GUID) and the
// replica that made the change (s_ReplicaID).
void KeepConflict(Side& loser, const TravellingTable& table, const Statement& row) {
  const std::string name = table.name + "_Conflict";
  std::string create = "CREATE TABLE IF NOT EXISTS " + QuoteName(name) + "(\"s_GUID\" TEXT, \"s_ReplicaID\" TEXT";
  Statement types(loser.db.get(), "SELECT name, type FROM pragma_table_info(?1)");
  types.Bind(1, table.name);
  std::map<std::string, std::string> declared;
  while (types.Step()) declared[std::string(types.TextAt(0))] = std::string(types.TextAt(1));
  for (const std::string& column : table.columns) {
    create.append(", ").append(QuoteName(column));
    const std::string& type = declared[column];
    // The declared type as SQLite keeps it, when it is a plain one.
    if (!type.empty() && std::all_of(type.begin(), type.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '(' || c == ')' || c == ',';
        }))
      create.append(" ").append(type);
  }
  RunSql(loser.db.get(), create + ")");
  std::string columns = "\"s_GUID\", \"s_ReplicaID\"";
  for (const std::string& column : table.columns) columns.append(", ").append(QuoteName(column));
  Statement insert(loser.db.get(), "INSERT INTO " + QuoteName(name) + "(" + columns + ") VALUES (" +
                                       Placeholders(2 + table.columns.size()) + ")");
  insert.BindValue(1, sqlite3_column_value(row.get(), 0));
  insert.BindValue(2, sqlite3_column_value(row.get(), 1));
  for (std::size_t i = 0; i < table.columns.size(); ++i)
    insert.BindValue(static_cast<int>(3 + i), sqlite3_column_value(row.get(), kStampColumns + static_cast<int>(i)));
  insert.Run();
}

// Rows in both deltas: the losing version leaves its delta (and is kept in
// its side's conflict table); one change that reached both files by other
// ways leaves both.
std::size_t ResolveConflicts(Side& a, Scratch& fromA, Side& b, Scratch& fromB,
                             const std::vector<TravellingTable>& tables) {
  std::size_t conflicts = 0;
  for (const TravellingTable& table : tables) {
    const std::string columns = ScratchColumns(table);
    Statement walk(fromB.get(), "SELECT " + columns + " FROM " + QuoteName(table.name));
    Statement find(fromA.get(), "SELECT " + columns + " FROM " + QuoteName(table.name) +
                                    " WHERE \"MSysDaoRepGuid\" = ?1");
    const std::string remove = "DELETE FROM " + QuoteName(table.name) + " WHERE \"MSysDaoRepGuid\" = ?1";
    Statement removeA(fromA.get(), remove);
    Statement removeB(fromB.get(), remove);
    std::vector<std::string> dropA, dropB;
    while (walk.Step()) {
      find.Reset();
      find.BindValue(1, sqlite3_column_value(walk.get(), 0));
      if (!find.Step()) continue;
      const ChangeStamp theirs = StampOf(walk);
      const ChangeStamp mine = StampOf(find);
      const std::string guid(walk.TextAt(0));
      if (theirs.origin == mine.origin && theirs.generation == mine.generation) {
        dropA.push_back(guid);
        dropB.push_back(guid);
        continue;
      }
      ++conflicts;
      const bool aWins = Wins(mine, theirs);
      Side& loser = aWins ? b : a;
      const Statement& losing = aWins ? walk : find;
      if (losing.Int64(5) == 0) KeepConflict(loser, table, losing);
      (aWins ? dropB : dropA).push_back(guid);
    }
    walk.Reset();
    find.Reset();
    for (const std::string& guid : dropA) {
      removeA.Reset();
      removeA.Bind(1, guid);
      removeA.Run();
    }
    for (const std::string& guid : dropB) {
      removeB.Reset();
      removeB.Bind(1, guid);
      removeB.Run();
    }
  }
  return conflicts;
}

// The statements that write one table's incoming rows into a file.
struct TableMerge {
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
    write.Reset();
    if (failure.Number() != refusal) throw;
    return false;
  }
}

// Writes the incoming rows of scratch into side: live rows parents first,
// deletions children first; each row's identity and stamp become the
// incoming change's (the triggers stamped it as this file's own).
void Merge(Side& side, Scratch& scratch, const std::vector<TravellingTable>& tables) {
  sqlite3* db = side.db.get();
  Statement lookup(db, "SELECT RowKey FROM MSysDaoRepRows WHERE Guid = ?1");
  Statement dropMeta(db, "DELETE FROM MSysDaoRepRows WHERE Guid = ?1");
  Statement adopt(db, "UPDATE MSysDaoRepRows SET Guid = ?1 WHERE TableName = ?2 AND RowKey = ?3");
  Statement stamp(db,
                  "INSERT INTO MSysDaoRepRows(Guid, TableName, RowKey, Origin, Generation, Stamp, Priority) "
                  "VALUES (?1, ?2, NULL, ?3, ?4, ?5, ?6) ON CONFLICT(Guid) DO UPDATE SET Origin = excluded.Origin, "
                  "Generation = excluded.Generation, Stamp = excluded.Stamp, Priority = excluded.Priority");
  Statement tombstone(db, "UPDATE MSysDaoRepRows SET RowKey = NULL WHERE Guid = ?1");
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
  for (auto table = tables.rbegin(); table != tables.rend(); ++table) {
    TableMerge merge(db, *table);
    Statement rows(scratch.get(), "SELECT " + ScratchColumns(*table) + " FROM " + QuoteName(table->name) +
                                      " WHERE \"MSysDaoRepDeleted\" <> 0");
    while (rows.Step()) {
      if (const std::optional<std::int64_t> key = localKey(rows)) {
        merge.remove.Reset();
        merge.remove.Bind(1, *key);
        if (!RelationAllows(merge.remove, kErrRelatedRecordsExist)) continue;
      }
      restamp(rows, table->name);
      tombstone.Reset();
      tombstone.BindValue(1, sqlite3_column_value(rows.get(), 0));
      tombstone.Run();
    }
  }
}

// What receiver holds of each replica's changes grows by what sender held.
void LearnKnown(Side& receiver, const Known& sender) {
  Statement upsert(receiver.db.get(),
                   "INSERT INTO MSysDaoRepKnown(Origin, Generation) VALUES (?1, ?2) ON CONFLICT(Origin) DO UPDATE "
                   "SET Generation = max(Generation, excluded.Generation)");
  for (const auto& [origin, generation] : sender) {
    upsert.Reset();
    upsert.Bind(1, origin);
    upsert.Bind(2, generation);
    upsert.Run();
  }
}

void Commit(Side& side) {
  side.db.Exec("UPDATE MSysDaoReplica SET Applying = 0");
  side.db.Exec("COMMIT");
}

// Opens both files in their write transactions, the design master's new
// tables copied, every table tracked and each file's generation closed.
void Prepare(Side& a, Side& b, const std::string& self, const std::string& partner) {
  OpenSide(a, self);
  OpenSide(b, partner);
  if (a.state.replicaId == b.state.replicaId) Throw(dao::errInvalidArgument, "a replica synchronizes with another");
  if (a.state.designMasterId != b.state.designMasterId)
    Throw(dao::errNotSupported, partner + " is not a replica of " + self + "'s design master");
  if (a.state.replicaId == a.state.designMasterId) CopyDesign(a, b);
  if (b.state.replicaId == b.state.designMasterId) CopyDesign(b, a);
  for (Side* side : {&a, &b}) {
    TrackTables(side->db.get(), side->state);
    CloseGeneration(side->db.get(), side->state);
    side->known = ReadKnown(side->db.get());
  }
}

}  // namespace

ExchangeReport Synchronize(const std::string& self, const std::string& partner, Direction direction) {
  Side a, b;
  Prepare(a, b, self, partner);
  const std::vector<TravellingTable> tables = CommonTables(a, b);
  const std::optional<Selections> forB = PartialSelections(b.db.get(), a.db.get(), b.state.kind);
  const std::optional<Selections> forA = PartialSelections(a.db.get(), b.db.get(), a.state.kind);
  Scratch fromA(tables, true), fromB(tables, true);
  ExchangeReport report;
  FillDelta(a, b.known, tables, forB ? &*forB : nullptr, fromA);
  FillDelta(b, a.known, tables, forA ? &*forA : nullptr, fromB);
  report.conflicts = ResolveConflicts(a, fromA, b, fromB, tables);
  if (direction != Direction::Import) {
    const std::string changes = fromA.Changeset();
    report.changesetBytes += changes.size();
    Scratch arrived(tables, false);
    arrived.Apply(changes);
    Merge(b, arrived, tables);
    LearnKnown(b, a.known);
    for (const TravellingTable& table : tables) {
      Statement rows(arrived.get(), "SELECT count(*) FROM " + QuoteName(table.name));
      rows.Step();
      report.rowsSent += static_cast<std::size_t>(rows.Int64(0));
    }
  }
  if (direction != Direction::Export) {
    const std::string changes = fromB.Changeset();
    report.changesetBytes += changes.size();
    Scratch arrived(tables, false);
    arrived.Apply(changes);
    Merge(a, arrived, tables);
    LearnKnown(a, b.known);
    for (const TravellingTable& table : tables) {
      Statement rows(arrived.get(), "SELECT count(*) FROM " + QuoteName(table.name));
      rows.Step();
      report.rowsReceived += static_cast<std::size_t>(rows.Int64(0));
    }
  }
  Commit(b);
  Commit(a);
  return report;
}

void PopulatePartial(const std::string& self, const std::string& partner) {
  Side a, b;
  Prepare(a, b, self, partner);
  if (a.state.kind != ReplicaKind::Partial) Throw(dao::errNotSupported, self + " is not a partial replica");
  const std::vector<TravellingTable> tables = CommonTables(a, b);
  // Every row of the partner that the filters select, as if never seen.
  const std::optional<Selections> selections = PartialSelections(a.db.get(), b.db.get(), a.state.kind);
  Scratch fromB(tables, true);
  FillDelta(b, Known{}, tables, &*selections, fromB);
  // Rows here that the filters no longer select leave without a trace.
  const std::optional<Selections> kept = PartialSelections(a.db.get(), a.db.get(), a.state.kind);
  DropUnselected(a.db.get(), tables, *kept);
  Scratch arrived(tables, false);
  arrived.Apply(fromB.Changeset());
  Merge(a, arrived, tables);
  LearnKnown(a, b.known);
  Commit(b);
  Commit(a);
}

}  // namespace engine::replica
