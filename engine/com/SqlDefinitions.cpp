/*
 * Carries out DAO SQL definition statements (CREATE TABLE, CREATE INDEX, ALTER TABLE, DROP) on a
 * database. RunDefinition sends the parsed body to one Run overload, and any other body gives
 * errInvalidOperation. Each Run first checks the statement against the file's current schema and
 * throws before changing anything. It then makes the change through DatabaseObject's AppendTable
 * or DropTable, or through a ChangeSchema callback on the Catalog. CREATE TABLE builds the table,
 * its indexes and its relations in memory and hands them over in a single call.
 */
#include "engine/com/SqlDefinitions.h"

#include <type_traits>

#include "engine/com/DatabaseObject.h"
#include "engine/com/TableDefObject.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/Errors.h"
#include "engine/storage/Schema.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {

// The number given for a table name the file does not know.
constexpr unsigned kErrTableNotFound = 3371;

// The returned schema carries the file's own spelling of the name, which the Run functions use
// instead of the statement's.
const TableSchema& ExistingTable(DatabaseObject& database, const std::string& name) {
  const TableSchema* schema = database.File().Table(name);
  if (!schema) Throw(kErrTableNotFound, name);
  return *schema;
}

// A name for an index the statement did not name: the constraint's kind,
// then a number while that is taken.
std::string IndexName(const TableSchema& table, const std::string& given, std::string_view kind) {
  // For example, with indexes Index and Index1 taken: Index is taken, so Index1 is tried; that is
  // taken too, so the result is Index2.
  if (!given.empty()) return given;
  std::string name(kind);
  for (int n = 1; table.FindIndex(name); ++n) name = std::string(kind) + std::to_string(n);
  return name;
}

// A constraint as an index of table (fields: the constraint's, or the one
// field it follows).
IndexDef ConstraintIndex(const TableSchema& table, const sql::Constraint& constraint, const std::string& field) {
  IndexDef index;
  // Both kinds give a unique index; only a primary key also makes its fields required.
  const bool primary = constraint.kind == sql::Constraint::Kind::PrimaryKey;
  index.name = IndexName(table, constraint.name, primary ? "PrimaryKey" : "Index");
  index.primary = primary;
  index.unique = true;
  index.required = primary;
  if (constraint.columns.empty()) {
    index.fields.push_back({field, false});
  } else {
    for (const auto& column : constraint.columns) index.fields.push_back({column, false});
  }
  return index;
}

// The checks run in this order: no fields, an existing index of the same name, a second primary
// key, a field the table lacks, then the same field twice, as in (A, A).
void CheckIndex(const TableSchema& table, const IndexDef& index) {
  if (index.fields.empty()) Throw(dao::errNoFieldDefined, index.name);
  for (const auto& existing : table.indexes) {
    if (SameName(existing.name, index.name)) Throw(dao::errIndexExists, index.name);
    if (index.primary && existing.primary) Throw(dao::errPrimaryKeyExists, index.name);
  }
  for (std::size_t i = 0; i < index.fields.size(); ++i) {
    if (table.FieldIndex(index.fields[i].name) < 0) Throw(dao::errItemNotFound, index.fields[i].name);
    for (std::size_t j = 0; j < i; ++j)
      if (SameName(index.fields[i].name, index.fields[j].name)) Throw(dao::errInvalidIndex, index.fields[i].name);
  }
}

// NOT NULL and the constraints of one field, applied to the table being
// made; a constraint that makes an index gives it.
void ApplyConstraint(TableSchema& table, const sql::Constraint& constraint, const std::string& field) {
  // A column constraint has no column list and acts on the field it follows; a table constraint
  // gets an empty field and names its columns.
  switch (constraint.kind) {
    case sql::Constraint::Kind::NotNull:
      if (constraint.columns.empty()) {
        const int position = table.FieldIndex(field);
        if (position >= 0) table.fields[static_cast<std::size_t>(position)].required = true;
      } else {
        for (const auto& column : constraint.columns) {
          const int position = table.FieldIndex(column);
          if (position < 0) Throw(dao::errItemNotFound, column);
          table.fields[static_cast<std::size_t>(position)].required = true;
        }
      }
      return;
    case sql::Constraint::Kind::ForeignKey:
      return;  // a relation, made once the table is there (RelationOf)
    case sql::Constraint::Kind::PrimaryKey:
    case sql::Constraint::Kind::Unique: {
      IndexDef index = ConstraintIndex(table, constraint, field);
      CheckIndex(table, index);
      table.indexes.push_back(std::move(index));
      return;
    }
  }
}

// The relation a REFERENCES or FOREIGN KEY constraint of table (field: the
// one field it follows) asks for. Without the parent's fields it refers to
// the parent's primary key; unnamed, it is named after the two tables (and
// a number while the file or pending, the statement's others, has the name).
RelationDef RelationOf(DatabaseObject& database, const TableSchema& table, const sql::Constraint& constraint,
                       const std::string& field, const std::vector<RelationDef>& pending = {}) {
  // The parent is the referenced table and the child is this one; each pair is {parent field,
  // child field}. A self-reference finds the primary key already built, because indexes are
  // applied before relations.
  RelationDef relation;
  relation.foreignTable = table.name;
  const TableSchema* parent =
      SameName(constraint.refTable, table.name) ? &table : database.File().Table(constraint.refTable);
  if (!parent) Throw(kErrTableNotFound, constraint.refTable);
  relation.table = parent->name;
  std::vector<std::string> parentFields = constraint.refColumns;
  // For example, Orders(CustID LONG REFERENCES Customers), with Customers keyed on (ID), gives
  // fields {ID, CustID}.
  if (parentFields.empty()) {
    const IndexDef* key = parent->Primary();
    if (!key) Throw(kErrNoUniqueIndex, parent->name);
    for (const IndexFieldDef& keyField : key->fields) parentFields.push_back(keyField.name);
  }
  const std::vector<std::string> childFields =
      constraint.columns.empty() ? std::vector<std::string>{field} : constraint.columns;
  if (childFields.size() != parentFields.size())
    Throw(kErrRelationFieldsMismatch, relation.table + " and " + relation.foreignTable);
  for (std::size_t i = 0; i < childFields.size(); ++i) relation.fields.push_back({parentFields[i], childFields[i]});
  using Action = sql::Constraint::Action;
  // Only cascade is mapped; SET NULL is refused before the relation can be made.
  if (constraint.onUpdate == Action::SetNull || constraint.onDelete == Action::SetNull)
    Throw(dao::errNotSupported, "ON UPDATE/DELETE SET NULL");
  if (constraint.onUpdate == Action::Cascade) relation.attributes |= dao::dbRelationUpdateCascade;
  if (constraint.onDelete == Action::Cascade) relation.attributes |= dao::dbRelationDeleteCascade;
  relation.name = constraint.name;
  if (relation.name.empty()) {
    // Pending holds the relations this statement has already produced, which the catalog does not
    // list yet. Without them, two unnamed references to one parent would both be called
    // CustomersOrders.
    std::vector<RelationDef> existing = database.File().GetCatalog().Relations();
    existing.insert(existing.end(), pending.begin(), pending.end());
    const auto taken = [&](const std::string& name) {
      for (const RelationDef& other : existing)
        if (SameName(other.name, name)) return true;
      return false;
    };
    const std::string base = std::string(relation.table).append(relation.foreignTable);
    relation.name = base;
    // For example, if CustomersOrders is taken, the loop tries CustomersOrders1, then
    // CustomersOrders2, and so on.
    for (int n = 1; taken(relation.name); ++n) relation.name = base + std::to_string(n);
  }
  return relation;
}

// All fields go in before any constraint, so a table constraint may name a column declared after
// it.
void Run(DatabaseObject& database, const sql::CreateTableStatement& create) {
  TableSchema table;
  table.name = create.table;
  for (const auto& column : create.columns) {
    if (table.FieldIndex(column.field.name) >= 0) Throw(dao::errFieldDefinedTwice, column.field.name);
    table.fields.push_back(column.field);
  }
  for (const auto& column : create.columns)
    for (const auto& constraint : column.constraints) ApplyConstraint(table, constraint, column.field.name);
  for (const auto& constraint : create.constraints) ApplyConstraint(table, constraint, {});
  std::vector<RelationDef> relations;
  const auto relate = [&](const sql::Constraint& constraint, const std::string& field) {
    if (constraint.kind != sql::Constraint::Kind::ForeignKey) return;
    relations.push_back(RelationOf(database, table, constraint, field, relations));
  };
  // Relations are worked out only after all indexes exist, for the self-referencing case in
  // RelationOf.
  for (const auto& column : create.columns)
    for (const auto& constraint : column.constraints) relate(constraint, column.field.name);
  for (const auto& constraint : create.constraints) relate(constraint, {});
  database.AppendTable(table, relations);
}

void Run(DatabaseObject& database, const sql::CreateIndexStatement& create) {
  const TableSchema& table = ExistingTable(database, create.table);
  CheckIndex(table, create.index);
  // The name is copied out before the catalog is changed, and the callback uses the copy.
  const std::string name = table.name;
  database.ChangeSchema([&](Catalog& catalog) { catalog.AddIndex(name, create.index); });
}

void Run(DatabaseObject& database, const sql::AlterTableStatement& alter) {
  const TableSchema& table = ExistingTable(database, alter.table);
  const std::string name = table.name;
  switch (alter.action) {
    case sql::AlterTableStatement::Action::AddColumn: {
      const FieldDef& field = alter.column.field;
      ValidateField(field);
      if (table.FieldIndex(field.name) >= 0) Throw(dao::errFieldDefinedTwice, field.name);
      if (field.attributes & dao::dbAutoIncrField)
        Throw(dao::errNotSupported, "a counter can only be defined with its table");
      if (!alter.column.constraints.empty()) Throw(dao::errNotSupported, "ADD COLUMN with a constraint");
      // The new field goes after the last existing one.
      const int position = static_cast<int>(table.fields.size());
      database.ChangeSchema([&](Catalog& catalog) { catalog.AddField(name, field, position); });
      return;
    }
    case sql::AlterTableStatement::Action::AddConstraint: {
      // Only the table-level form with a column list is accepted, and NOT NULL is never accepted
      // here.
      if (alter.constraint.kind == sql::Constraint::Kind::NotNull || alter.constraint.columns.empty())
        Throw(dao::errNotSupported, "ALTER TABLE ADD CONSTRAINT of this kind");
      if (alter.constraint.kind == sql::Constraint::Kind::ForeignKey) {
        const RelationDef relation = RelationOf(database, table, alter.constraint, {});
        database.ChangeSchema([&](Catalog& catalog) { catalog.AddRelation(relation); });
        return;
      }
      const IndexDef index = ConstraintIndex(table, alter.constraint, {});
      CheckIndex(table, index);
      database.ChangeSchema([&](Catalog& catalog) { catalog.AddIndex(name, index); });
      return;
    }
    case sql::AlterTableStatement::Action::DropConstraint: {
      // An index of this name wins; otherwise the first relation with the name is considered, and
      // only if this table is its parent or child.
      if (!table.FindIndex(alter.name)) {
        // Else a relation of the table's, as a child or as the parent.
        for (const RelationDef& relation : database.File().GetCatalog().Relations()) {
          if (!SameName(relation.name, alter.name)) continue;
          // A relation of that name between other tables ends the search with item not found.
          if (!SameName(relation.table, name) && !SameName(relation.foreignTable, name)) break;
          database.ChangeSchema([&](Catalog& catalog) { catalog.DropRelation(relation.name); });
          return;
        }
        Throw(dao::errItemNotFound, alter.name);
      }
      database.ChangeSchema([&](Catalog& catalog) { catalog.DropIndex(name, alter.name); });
      return;
    }
    // Dropping a column is never supported.
    case sql::AlterTableStatement::Action::DropColumn:
      Throw(dao::errNotSupported, "ALTER TABLE DROP COLUMN");
  }
}

void Run(DatabaseObject& database, const sql::DropStatement& drop) {
  // DROP INDEX needs both the table and an index of that name on it. DROP TABLE drops the table
  // under its stored name.
  if (drop.index) {
    const TableSchema& table = ExistingTable(database, drop.table);
    if (!table.FindIndex(drop.name)) Throw(dao::errItemNotFound, drop.name);
    const std::string name = table.name;
    database.ChangeSchema([&](Catalog& catalog) { catalog.DropIndex(name, drop.name); });
    return;
  }
  database.DropTable(ExistingTable(database, drop.name).name);
}

}  // namespace

// The choice is made at compile time per variant alternative, so a query body never reaches a Run
// overload.
void RunDefinition(DatabaseObject& database, const sql::Statement& statement) {
  std::visit(
      [&](const auto& body) {
        using Body = std::decay_t<decltype(body)>;
        if constexpr (std::is_same_v<Body, sql::CreateTableStatement> ||
                      std::is_same_v<Body, sql::CreateIndexStatement> ||
                      std::is_same_v<Body, sql::AlterTableStatement> || std::is_same_v<Body, sql::DropStatement>) {
          Run(database, body);
        } else {
          Throw(dao::errInvalidOperation, "not a definition");
        }
      },
      statement.body);
}

}  // namespace engine
