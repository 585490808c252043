/*
 * Runs one exchange between two files of a replica set. Prepare opens both in write transactions,
 * copies the design master's missing tables and relations, and closes each file's generation.
 * CommonTables then fixes which tables and columns travel and in what order. FillDelta copies each
 * side's unseen rows into a watched Scratch, and ResolveConflicts thins both deltas. Each delta's
 * changeset is applied to a fresh Scratch and merged into the other file, and the receiver then
 * learns the sender's known generations. Both transactions stay open until the final Commit calls,
 * so a throw before them leaves both files as they were when the connections close.
 */
#include "engine/replication/Exchange.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

#include "engine/replication/Changeset.h"
#include "engine/replication/Conflicts.h"
#include "engine/replication/Merge.h"
#include "engine/replication/Partial.h"
#include "engine/replication/Replica.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/Errors.h"
#include "engine/storage/Sqlite.h"
#include "platform/dao/DaoErrors.h"

namespace engine::replication {
namespace {

using Known = std::map<std::string, std::int64_t>;

// One file of the exchange: its own connection, its write transaction
// (rolled back by the connection's close unless committed), its identity.
struct Side {
  std::string path;
  Connection db;
  ReplicaState state;
  // Maps each Origin to the highest generation of that replica's changes this file holds. It is
  // read once Prepare has closed the generation, and FillDelta and LearnKnown use this snapshot
  // rather than the table.
  Known known;
};

// Loads MSysDaoRepKnown as a map keyed by Origin; FillDelta counts an origin absent from it as
// generation 0.
Known ReadKnown(sqlite3* db) {
  Known known;
  Statement query(db, "SELECT Origin, Generation FROM MSysDaoRepKnown");
  while (query.Step()) known[std::string(query.TextAt(0))] = query.Int64(1);
  return known;
}

void OpenSide(Side& side, const std::string& path) {
  side.path = path;
  side.db = Connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  // While another connection is writing, opening or beginning waits up to 10 seconds before
  // failing with SQLITE_BUSY.
  sqlite3_busy_timeout(side.db.get(), 10000);
  // Changed rows lie anywhere in the file: pages read once stay for the
  // merge's writes (64 MB at most).
  side.db.Exec("PRAGMA cache_size = -65536");
  // IMMEDIATE takes the write lock now, so no other writer can change the file between reading its
  // state and committing the merge.
  side.db.Exec("BEGIN IMMEDIATE");
  std::optional<ReplicaState> state = ReadState(side.db.get());
  if (!state) Throw(dao::errNotSupported, path + " is not replicable (its Replicable property is not \"T\")");
  side.state = *state;
  // Applying is set inside the transaction. Commit clears it before COMMIT, and a rollback undoes
  // the set, so no committed state keeps it at 1.
  side.db.Exec("UPDATE MSysDaoReplica SET Applying = 1");
}

// Design changes come from the design master only: its tables and
// relations that the other file lacks.
void CopyDesign(Side& master, Side& replica) {
  // Tables come before relations so that a relation between two tables just copied finds both
  // present. A table the replica already has is left as it is, whatever its columns.
  Catalog source(master.db.get());
  Catalog target(replica.db.get());
  for (const std::string& name : ReplicatedTables(master.db.get())) {
    if (target.TableExists(name)) continue;
    if (std::optional<TableSchema> schema = source.LoadTable(name)) target.CreateTable(*schema);
  }
  const std::vector<RelationDef> present = target.Relations();
  // A relation is matched by name only, and it is added only when both of its tables exist in the
  // replica.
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
  // Names are matched without regard to case, and a's spelling and order are kept.
  for (const std::string& name : ReplicatedTables(a.db.get()))
    if (std::any_of(theirs.begin(), theirs.end(), [&](const std::string& other) { return SameName(other, name); }))
      names.push_back(name);
  // Parents first: a table goes once every table it is a child of went.
  const std::vector<RelationDef> relations = Catalog(a.db.get()).Relations();
  std::vector<std::string> ordered;
  // Each pass places every table whose parents (the relation.table of a relation naming it as
  // foreignTable) are already placed or don't travel; a relation of a table to itself is ignored.
  // For example, with Orders a child of Customers and names [Orders, Customers], the first pass
  // places Customers only and the second places Orders, giving [Customers, Orders].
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
    // Columns keep a's order. Scratch tables and FillDelta's select list both follow it, so values
    // line up position by position.
    for (const std::string& column : mine)
      if (std::any_of(other.begin(), other.end(), [&](const std::string& o) { return SameName(o, column); }))
        table.columns.push_back(column);
    tables.push_back(std::move(table));
  }
  return tables;
}

// The rows sender has that its partner has not seen (a change made after
// the generation the partner holds of its replica), into scratch;
// selections (a partial partner's) limit the live rows.
std::size_t FillDelta(Side& sender, const Known& partnerKnown, const std::vector<TravellingTable>& tables,
                      const Selections* selections, Scratch& scratch) {
  std::size_t rows = 0;
  for (const TravellingTable& table : tables) {
    // The six stamp columns come first, in ScratchColumns' order, with RowKey IS NULL as the
    // deletion flag. The LEFT JOIN keeps a deleted row, whose values then come as NULL.
    std::string select = "SELECT m.Guid, m.Origin, m.Generation, m.Stamp, m.Priority, m.RowKey IS NULL";
    for (const std::string& column : table.columns) select.append(", t.").append(QuoteName(column));
    select.append(" FROM MSysDaoRepRows m LEFT JOIN ").append(QuoteName(table.name));
    select.append(" t ON t.rowid = m.RowKey WHERE m.Origin = ?1 AND m.Generation > ?2 AND m.TableName = ?3");
    if (selections) {
      const auto found = selections->find(table.name);
      const std::string chosen = found == selections->end() ? std::string("SELECT NULL WHERE 0") : found->second;
      // With selections, a live row travels only if its rowid is in the table's selection, and a
      // table without a selection sends no live rows. Deletions (RowKey NULL) always pass.
      select.append(" AND (m.RowKey IS NULL OR m.RowKey IN (").append(chosen).append("))");
    }
    Statement query(sender.db.get(), select);
    Statement insert(scratch.get(), "INSERT INTO " + QuoteName(table.name) + "(" + ScratchColumns(table) +
                                        ") VALUES (" + Placeholders(kStampColumns + table.columns.size()) + ")");
    const int width = kStampColumns + static_cast<int>(table.columns.size());
    // There is one query per origin. If the sender holds X at 7 and the partner at 5, rows of X
    // with generation 6 and 7 travel. An origin the partner lacks counts as 0, so all of its rows
    // go, and an origin the partner holds at 7 or more is skipped.
    for (const auto& [origin, generation] : sender.known) {
      const auto seen = partnerKnown.find(origin);
      const std::int64_t since = seen == partnerKnown.end() ? 0 : seen->second;
      if (generation <= since) continue;
      query.Reset();
      query.Bind(1, origin);
      query.Bind(2, since);
      query.Bind(3, table.name);
      while (query.Step()) {
        // Values are copied by position as SQLite values, so their storage types are kept.
        for (int i = 0; i < width; ++i) insert.BindValue(i + 1, sqlite3_column_value(query.get(), i));
        insert.Run();
        insert.Reset();
        ++rows;
      }
    }
  }
  // Counts the rows written into scratch, before conflicts are resolved.
  return rows;
}

// What receiver holds of each replica's changes grows by what sender held.
void LearnKnown(Side& receiver, const Known& sender) {
  // The max keeps a receiver that already holds more of a replica from going back. A receiver at 9
  // with a sender at 7 stays at 9, one at 5 becomes 7, and an origin the receiver lacks is
  // inserted.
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
  // Applying is cleared in the same transaction that commits the merge.
  side.db.Exec("UPDATE MSysDaoReplica SET Applying = 0");
  side.db.Exec("COMMIT");
}

// Opens both files in their write transactions, the design master's new
// tables copied, every table tracked and each file's generation closed.
void Prepare(Side& a, Side& b, const std::string& self, const std::string& partner) {
  // a is opened and locked before b, and each holds its lock until Commit or until its connection
  // closes.
  OpenSide(a, self);
  OpenSide(b, partner);
  // Nothing besides the Applying flags has been written yet, and the rollback on close undoes
  // those.
  if (a.state.replicaId == b.state.replicaId) Throw(dao::errInvalidArgument, "a replica synchronizes with another");
  if (a.state.designMasterId != b.state.designMasterId)
    Throw(dao::errNotSupported, partner + " is not a replica of " + self + "'s design master");
  // Only a side that is the design master gives design, so a replica never sends tables back.
  if (a.state.replicaId == a.state.designMasterId) CopyDesign(a, b);
  if (b.state.replicaId == b.state.designMasterId) CopyDesign(b, a);
  // This runs after CopyDesign, so tables just copied into a file are present when its tables are
  // tracked. Known is read only after the generation closes.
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
  // Filters come from the receiving file's catalog and are run against the sending file's rows.
  // When the receiver is not partial there are none, and FillDelta sends every unseen row.
  const std::optional<Selections> forB = PartialSelections(b.db.get(), a.db.get(), b.state.kind);
  const std::optional<Selections> forA = PartialSelections(a.db.get(), b.db.get(), a.state.kind);
  // Both scratches are watched, so their changesets record FillDelta's inserts. Rows that
  // ResolveConflicts deletes afterwards drop out of the changeset, because the session nets an
  // insert and a delete of one key to nothing.
  Scratch fromA(tables, true), fromB(tables, true);
  ExchangeReport report;
  FillDelta(a, b.known, tables, forB ? &*forB : nullptr, fromA);
  FillDelta(b, a.known, tables, forA ? &*forA : nullptr, fromB);
  // Both deltas are filled first, since a conflict is a row present in both; conflicts are
  // resolved whatever the direction.
  report.conflicts = ResolveConflicts(a.db.get(), fromA, b.db.get(), fromB, tables);
  if (direction != Direction::Import) {
    // The changeset is applied to an unwatched Scratch, and the merge reads from that copy, so the
    // figures count what travelled.
    const std::string changes = fromA.Changeset();
    report.changesetBytes += changes.size();
    Scratch arrived(tables, false);
    arrived.Apply(changes);
    Merge(b.db.get(), arrived, tables);
    LearnKnown(b, a.known);
    // rowsSent counts the rows left after conflicts were resolved, deletions included.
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
    Merge(a.db.get(), arrived, tables);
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
  // This is checked after Prepare, and the throw's rollback undoes Prepare's writes.
  if (a.state.kind != ReplicaKind::Partial) Throw(dao::errNotSupported, self + " is not a partial replica");
  const std::vector<TravellingTable> tables = CommonTables(a, b);
  // Every row of the partner that the filters select, as if never seen.
  const std::optional<Selections> selections = PartialSelections(a.db.get(), b.db.get(), a.state.kind);
  Scratch fromB(tables, true);
  // An empty Known makes every origin's rows count as unseen, tombstones included.
  FillDelta(b, Known{}, tables, &*selections, fromB);
  // Rows here that the filters no longer select leave without a trace.
  const std::optional<Selections> kept = PartialSelections(a.db.get(), a.db.get(), a.state.kind);
  DropUnselected(a.db.get(), tables, *kept);
  Scratch arrived(tables, false);
  arrived.Apply(fromB.Changeset());
  Merge(a.db.get(), arrived, tables);
  LearnKnown(a, b.known);
  // b is committed as well, because Prepare set its Applying flag and Commit clears it.
  Commit(b);
  Commit(a);
}

}  // namespace engine::replication
