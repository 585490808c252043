// Catalog's relations (MSysDaoRelations, MSysDaoRelationFields), apart from
// its tables.
#include "engine/storage/Catalog.h"
#include "engine/storage/CatalogTables.h"
#include "engine/storage/Errors.h"
#include "engine/storage/RelationTriggers.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {

// Prepares the SQL, runs it once and discards any result.
void Run(sqlite3* db, const std::string& sql) { Statement(db, sql).Run(); }

// Whether two fields' values can be compared as one key's: the same type, a
// counter counting as a Long.
bool SameKeyType(const FieldDef& a, const FieldDef& b) { return a.type == b.type; }

// Whether the fields are exactly those of a unique index (in any order).
bool UniqueOver(const TableSchema& table, const RelationDef& relation) {
  for (const IndexDef& index : table.indexes) {
    // Only primary or unique indexes with exactly as many fields as the relation qualify; a
    // relation over (A, B) does not stand on a unique index over A alone.
    if ((!index.unique && !index.primary) || index.fields.size() != relation.fields.size()) continue;
    bool all = true;
    for (const IndexFieldDef& key : index.fields) {
      bool found = false;
      // Each index field must be one of the relation's primary-side fields, in any order, compared
      // with SameName.
      for (const RelationFieldDef& field : relation.fields) found = found || SameName(field.name, key.name);
      all = all && found;
    }
    if (all) return true;
  }
  return false;
}

}  // namespace

bool Catalog::RelationsExist() const {
  Statement query(db_, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='MSysDaoRelations'");
  return query.Step();
}

std::vector<RelationDef> Catalog::Relations() const {
  std::vector<RelationDef> relations;
  if (!RelationsExist()) return relations;
  Statement query(db_, "SELECT Name, TableName, ForeignTable, Attributes FROM MSysDaoRelations ORDER BY rowid");
  // Prepared once and reused for each relation; Reset before Bind clears the previous relation's
  // stepping.
  Statement fields(db_, "SELECT Name, ForeignName FROM MSysDaoRelationFields WHERE Relation=?1 ORDER BY Position");
  while (query.Step()) {
    RelationDef relation;
    relation.name = std::string(query.TextAt(0));
    relation.table = std::string(query.TextAt(1));
    relation.foreignTable = std::string(query.TextAt(2));
    relation.attributes = static_cast<std::int32_t>(query.Int64(3));
    fields.Reset();
    fields.Bind(1, relation.name);
    while (fields.Step()) relation.fields.push_back({std::string(fields.TextAt(0)), std::string(fields.TextAt(1))});
    relations.push_back(std::move(relation));
  }
  return relations;
}

void Catalog::AddRelation(const RelationDef& relation) {
  // A relation with no field pairs is refused before anything is looked up.
  if (relation.fields.empty()) Throw(kErrRelationWithoutFields, relation.name);
  for (const RelationDef& other : Relations())
    if (SameName(other.name, relation.name)) throw DaoException(dao::errObjectExists, {}, relation.name);
  const std::optional<TableSchema> primary = LoadTable(relation.table);
  if (!primary) Throw(dao::errItemNotFound, relation.table);
  const std::optional<TableSchema> foreign = LoadTable(relation.foreignTable);
  if (!foreign) Throw(dao::errItemNotFound, relation.foreignTable);
  // Each pair must name a field of the primary table and a field of the foreign table, and both
  // fields must have the same type.
  for (const RelationFieldDef& field : relation.fields) {
    const int a = primary->FieldIndex(field.name);
    if (a < 0) Throw(dao::errItemNotFound, relation.table + "." + field.name);
    const int b = foreign->FieldIndex(field.foreignName);
    if (b < 0) Throw(dao::errItemNotFound, relation.foreignTable + "." + field.foreignName);
    if (!SameKeyType(primary->fields[static_cast<std::size_t>(a)], foreign->fields[static_cast<std::size_t>(b)]))
      Throw(kErrRelationFieldsMismatch, field.name + " and " + field.foreignName);
  }
  BeforeChange();
  // Both tables are made with the first relation; IF NOT EXISTS makes this a no-op every later
  // time.
  Run(db_, std::string(kRelationsTable));
  Run(db_, std::string(kRelationFieldsTable));
  // An enforced relation needs a unique index over its primary-side fields, gets its triggers, and
  // must already hold for the rows in the file.
  if (relation.Enforced()) {
    if (!UniqueOver(*primary, relation)) Throw(kErrNoUniqueIndex, relation.table);
    for (const std::string& sql : RelationTriggerSql(relation)) Run(db_, sql);
    // The rows already there must keep it.
    std::string orphans = "SELECT 1 FROM " + QuoteName(relation.foreignTable) + " AS c WHERE ";
    std::string match;
    for (const RelationFieldDef& field : relation.fields) {
      orphans.append("c.").append(QuoteName(field.foreignName)).append(" IS NOT NULL AND ");
      // The AND separator is left out before the first equality.
      match.append(match.empty() ? "" : " AND ").append("p.").append(QuoteName(field.name));
      match.append(" = c.").append(QuoteName(field.foreignName));
    }
    orphans.append("NOT EXISTS (SELECT 1 FROM ").append(QuoteName(relation.table)).append(" AS p WHERE ");
    orphans.append(match).append(") LIMIT 1");
    // A single orphan is enough to refuse the relation, hence LIMIT 1.
    if (Statement(db_, orphans).Step()) Throw(kErrDataBreaksRelation, relation.name);
  }
  Statement row(db_, "INSERT INTO MSysDaoRelations (Name, TableName, ForeignTable, Attributes) VALUES (?1, ?2, ?3, ?4)");
  row.Bind(1, relation.name);
  // The table names are stored as the loaded schemas spell them, not as the caller typed them.
  row.Bind(2, primary->name);
  row.Bind(3, foreign->name);
  row.Bind(4, std::int64_t{relation.attributes});
  row.Run();
  Statement field(db_, "INSERT INTO MSysDaoRelationFields (Relation, Position, Name, ForeignName) VALUES (?1, ?2, ?3, ?4)");
  for (std::size_t i = 0; i < relation.fields.size(); ++i) {
    field.Reset();
    field.Bind(1, relation.name);
    // Positions count from 0 in the order of relation.fields, which Relations reads back.
    field.Bind(2, static_cast<std::int64_t>(i));
    field.Bind(3, relation.fields[i].name);
    field.Bind(4, relation.fields[i].foreignName);
    field.Run();
  }
}

void Catalog::DropRelation(std::string_view name) {
  bool found = false;
  for (const RelationDef& relation : Relations()) found = found || SameName(relation.name, name);
  if (!found) Throw(dao::errItemNotFound, std::string(name));
  BeforeChange();
  // The relation's triggers go first, then its properties of Kind 'R', then its row and its field
  // rows.
  for (const std::string& sql : RelationDropSql(name)) Run(db_, sql);
  DropObjectProperties('R', name);
  for (const char* sql : {"DELETE FROM MSysDaoRelations WHERE Name=?1", "DELETE FROM MSysDaoRelationFields WHERE Relation=?1"}) {
    Statement statement(db_, sql);
    statement.Bind(1, name);
    statement.Run();
  }
}

// With no index, the whole table is being dropped, which is refused if it is on either side of any
// relation. With an index, only a primary or unique index over exactly the primary-side fields of
// an enforced relation on that table is refused.
void Catalog::RefuseDropInRelation(std::string_view table, const IndexDef* index) const {
  for (const RelationDef& relation : Relations()) {
    if (!index) {
      if (SameName(relation.table, table) || SameName(relation.foreignTable, table))
        Throw(kErrIndexOrTableInRelation, std::string(table) + " (relation " + relation.name + ")");
      continue;
    }
    // The unique index an enforced relation's primary side stands on.
    if (!relation.Enforced() || !SameName(relation.table, table) || index->fields.size() != relation.fields.size())
      continue;
    bool same = true;
    for (const IndexFieldDef& key : index->fields) {
      bool found = false;
      for (const RelationFieldDef& field : relation.fields) found = found || SameName(field.name, key.name);
      same = same && found;
    }
    // An index that merely shares those fields but is neither unique nor primary may still be
    // dropped.
    if (same && (index->unique || index->primary))
      Throw(kErrIndexOrTableInRelation, index->name + " (relation " + relation.name + ")");
  }
}

}  // namespace engine
