/*
 * Builds, for a partial replica, the SQL that selects which rows of each table it holds, and
 * removes the rows outside it. A table's selection is the union of the rows its ReplicaFilter
 * selects and, for each relation marked PartialReplica, the child rows whose parent rows are
 * themselves selected, built recursively. PartialSelections makes one selection per table, and
 * DropUnselected deletes the rest without tombstones.
 */
#include "engine/replication/Partial.h"

#include <strings.h>

#include "engine/replication/Replica.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/Sqlite.h"

namespace engine::replication {
namespace {

// Text counts as true only for T, True, Yes, -1 or 1, in any case; blobs and NULL count as false.
bool IsTrue(const Value& value) {
  if (value.kind == Value::Kind::Integer) return value.integer != 0;
  if (value.kind == Value::Kind::Real) return value.real != 0;
  if (value.kind != Value::Kind::Text) return false;
  for (const char* yes : {"T", "True", "Yes", "-1", "1"})
    if (strcasecmp(value.bytes.c_str(), yes) == 0) return true;
  return false;
}

// A text filter is used as a WHERE expression, and a non-text true value selects every row through
// 1. An empty text, a false value or a missing property selects nothing through the filter.
std::optional<std::string> Filter(const Catalog& catalog, const std::string& table) {
  for (const StoredProperty& property : catalog.UserProperties(PropertyOwner{'T', table, {}}))
    if (SameName(property.name, "ReplicaFilter")) {
      if (property.value.kind == Value::Kind::Text) {
        if (property.value.bytes.empty()) return std::nullopt;
        return property.value.bytes;
      }
      if (IsTrue(property.value)) return std::string("1");
      return std::nullopt;
    }
  return std::nullopt;
}

// The rowids of table's selected rows; depth guards against relations that
// go round.
std::string Selection(const Catalog& catalog, const std::vector<RelationDef>& relations, const std::string& table,
                      int depth) {
  std::vector<std::string> parts;
  if (std::optional<std::string> filter = Filter(catalog, table))
    parts.push_back("SELECT rowid FROM " + QuoteName(table) + " WHERE (" + *filter + ")");
  // Past depth 8 only the table's own filter counts, which ends relations that go round.
  if (depth < 8) {
    for (const RelationDef& relation : relations) {
      if (!SameName(relation.foreignTable, table) || relation.fields.empty()) continue;
      bool partial = false;
      for (const StoredProperty& property : catalog.UserProperties(PropertyOwner{'R', relation.name, {}}))
        if (SameName(property.name, "PartialReplica")) partial = IsTrue(property.value);
      if (!partial) continue;
      std::string join;
      for (const RelationFieldDef& field : relation.fields) {
        if (!join.empty()) join += " AND ";
        // c is the child (the relation's foreignTable) and p the parent. For Orders under
        // Customers, this yields the Orders rows joined on the relation's fields to Customers rows
        // whose rowid is in Customers' own selection.
        join += "c." + QuoteName(field.foreignName) + " = p." + QuoteName(field.name);
      }
      parts.push_back("SELECT c.rowid FROM " + QuoteName(table) + " AS c JOIN " + QuoteName(relation.table) +
                      " AS p ON " + join + " WHERE p.rowid IN (" +
                      Selection(catalog, relations, relation.table, depth + 1) + ")");
    }
  }
  // This query returns no rows, so IN is false and NOT IN is true for every rowid.
  if (parts.empty()) return "SELECT NULL WHERE 0";
  std::string sql;
  for (const std::string& part : parts) sql.append(sql.empty() ? "" : " UNION ").append(part);
  return sql;
}

}  // namespace

// Orders names ignoring case with strcasecmp, so names differing only in case compare equal.
bool NoCase::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::optional<Selections> PartialSelections(sqlite3* partialDb, sqlite3* rowsDb, ReplicaKind kind) {
  if (kind != ReplicaKind::Partial) return std::nullopt;
  const Catalog catalog(partialDb);
  const std::vector<RelationDef> relations = catalog.Relations();
  Selections selections;
  // Filters and relations come from partialDb's catalog, while the tables come from rowsDb, where
  // the selections will run.
  for (const std::string& table : ReplicatedTables(rowsDb))
    selections[table] = Selection(catalog, relations, table, 0);
  return selections;
}

void DropUnselected(sqlite3* db, const std::vector<TravellingTable>& tables, const Selections& selections) {
  Statement forget(db, "DELETE FROM MSysDaoRepRows WHERE TableName = ?1 AND RowKey = ?2");
  // Children go first, so a parent's rows leave after the rows that refer to them.
  for (auto table = tables.rbegin(); table != tables.rend(); ++table) {
    const auto found = selections.find(table->name);
    const std::string chosen = found == selections.end() ? std::string("SELECT NULL WHERE 0") : found->second;
    std::vector<std::int64_t> leaving;
    {
      Statement rows(db, "SELECT rowid FROM " + QuoteName(table->name) + " WHERE rowid NOT IN (" + chosen + ")");
      while (rows.Step()) leaving.push_back(rows.Int64(0));
    }
    Statement remove(db, "DELETE FROM " + QuoteName(table->name) + " WHERE rowid = ?1");
    for (const std::int64_t rowid : leaving) {
      forget.Reset();
      forget.Bind(1, table->name);
      forget.Bind(2, rowid);
      // The bookkeeping entry is deleted outright rather than turned into a tombstone.
      forget.Run();
      remove.Reset();
      remove.Bind(1, rowid);
      remove.Run();
    }
  }
}

}  // namespace engine::replication
