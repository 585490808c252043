#include "engine/storage/Catalog.h"

#include "engine/storage/CatalogTables.h"
#include "engine/storage/Errors.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {

// Prepares and runs one statement whose result rows, if any, are not wanted.
void Exec(sqlite3* db, const std::string& sql) {
  Statement statement(db, sql);
  statement.Run();
}

// A DAO type for a column that the engine did not define.
std::int16_t TypeFromDeclared(std::string declared) {
  // Upper-cases ASCII only, so the word checks ignore case. The checks run in order and the first
  // match wins. BIGINT gives dbLong, VARCHAR gives dbMemo, and DATETEXT also gives dbMemo because
  // TEXT is checked before DATE. An empty type gives dbLongBinary, DATETIME gives dbDate, and
  // anything else, such as REAL, gives dbDouble.
  for (char& c : declared) c = static_cast<char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
  auto has = [&](const char* word) { return declared.find(word) != std::string::npos; };
  if (has("BOOL") || has("BIT")) return dao::dbBoolean;
  if (has("INT")) return dao::dbLong;
  if (has("CHAR") || has("CLOB") || has("TEXT")) return dao::dbMemo;
  if (has("BLOB") || declared.empty()) return dao::dbLongBinary;
  if (has("DATE") || has("TIME")) return dao::dbDate;
  return dao::dbDouble;
}

}  // namespace

// Only names and column types are written here. Indexes are added afterwards, by CreateTable's
// AddIndex calls.
std::string CreateTableSql(const TableSchema& table) {
  std::string sql = "CREATE TABLE " + QuoteName(table.name) + "(";
  for (std::size_t i = 0; i < table.fields.size(); ++i) {
    if (i) sql += ", ";
    sql += QuoteName(table.fields[i].name) + " " + SqlTypeOf(table.fields[i]);
  }
  return sql + ")";
}

bool Catalog::Exists() const {
  // Only MSysDaoFields is checked, and its presence stands for the catalog.
  Statement query(db_, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='MSysDaoFields'");
  return query.Step();
}

void Catalog::Create() {
  for (const std::string_view sql : kCatalogTables) Exec(db_, std::string(sql));
}

// Called at the start of each change. It makes the catalog if it is absent, and checks the
// object-properties table separately, so a catalog that lacks it gains it.
void Catalog::BeforeChange() {
  if (!Exists()) Create();
  if (!ObjectPropertiesExist()) Exec(db_, std::string(kObjectPropertiesTable));
}

std::vector<std::string> Catalog::TableNames() const {
  // Lists stored tables in sqlite_master's rowid order, then link names after them. ESCAPE makes
  // the _ literal, so only names beginning with sqlite_ are skipped. LIKE ignores ASCII case, so
  // names starting MSysDao in any case are hidden too.
  Statement query(db_,
                  "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                  "AND name NOT LIKE 'MSysDao%' ORDER BY rowid");
  std::vector<std::string> names;
  while (query.Step()) names.emplace_back(query.TextAt(0));
  for (StoredLink& link : Links()) names.push_back(std::move(link.name));
  return names;
}

bool Catalog::TableExists(std::string_view name) const {
  Statement query(db_,
                  "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE AND name NOT LIKE "
                  "'sqlite\\_%' ESCAPE '\\' AND name NOT LIKE 'MSysDao%'");
  query.Bind(1, name);
  // A link counts only when no stored table of that name is found.
  return query.Step() || LoadLink(name).has_value();
}

std::optional<TableSchema> Catalog::LoadTable(std::string_view name) const {
  // The name is matched without regard to case, but the spelling stored in sqlite_master becomes
  // the table's name, so later queries on the catalog use that spelling.
  Statement exact(db_,
                  "SELECT name FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE AND name NOT LIKE "
                  "'sqlite\\_%' ESCAPE '\\' AND name NOT LIKE 'MSysDao%'");
  exact.Bind(1, name);
  if (!exact.Step()) return LoadLinkedTable(name);
  TableSchema table;
  table.name = std::string(exact.TextAt(0));

  // catalogued is true only when at least one field row was found for the table.
  if (Exists()) {
    Statement fields(db_,
                     "SELECT Name, Type, Size, Attributes, Required, AllowZeroLength, DefaultValue, OrdinalPosition "
                     "FROM MSysDaoFields WHERE TableName=?1 ORDER BY Position");
    fields.Bind(1, table.name);
    while (fields.Step()) {
      FieldDef field;
      field.name = std::string(fields.TextAt(0));
      field.type = static_cast<std::int16_t>(fields.Int64(1));
      field.size = static_cast<std::int32_t>(fields.Int64(2));
      field.attributes = static_cast<std::int32_t>(fields.Int64(3));
      field.required = fields.Int64(4) != 0;
      field.allowZeroLength = fields.Int64(5) != 0;
      field.defaultValue = std::string(fields.TextAt(6));
      field.ordinalPosition = static_cast<std::int16_t>(fields.Int64(7));
      table.fields.push_back(std::move(field));
    }
    table.indexes = LoadIndexes(table.name);
    table.catalogued = !table.fields.empty();
    LoadTableProperties(table);
  }
  // With no catalog rows, fields are inferred from SQLite's declared types. Every inferred field
  // allows zero-length text, and ordinal positions count from 0.
  if (table.fields.empty()) {
    Statement columns(db_, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)");
    columns.Bind(1, table.name);
    std::int16_t position = 0;
    int keyColumns = 0, integerKey = -1;
    while (columns.Step()) {
      FieldDef field;
      field.name = std::string(columns.TextAt(0));
      field.type = TypeFromDeclared(std::string(columns.TextAt(1)));
      field.required = columns.Int64(2) != 0;
      field.allowZeroLength = true;
      field.ordinalPosition = position;
      // pk is nonzero for each key column. integerKey remembers the position of a key column whose
      // declared type SameName matches to INTEGER.
      if (columns.Int64(3) != 0) {
        ++keyColumns;
        if (SameName(columns.TextAt(1), "INTEGER")) integerKey = position;
      }
      ++position;
      table.fields.push_back(std::move(field));
    }
    // wr is set for a table made WITHOUT ROWID, which has no rowid to address rows by.
    Statement withoutRowid(db_, "SELECT 1 FROM pragma_table_list WHERE schema='main' AND name=?1 AND wr");
    withoutRowid.Bind(1, table.name);
    table.hasRowid = !withoutRowid.Step();
    // A lone key column declared INTEGER is the rowid, unless SQLite keeps
    // it in an index of its own (declared DESC, or a table without rowids).
    Statement keyIndex(db_, "SELECT 1 FROM pragma_index_list(?1) WHERE origin='pk'");
    keyIndex.Bind(1, table.name);
    // id INTEGER PRIMARY KEY makes one INTEGER key column with no pk index, so it becomes
    // integerKeyField. A two-column key, or one SQLite indexes separately, leaves integerKeyField
    // as it was.
    if (keyColumns == 1 && integerKey >= 0 && !keyIndex.Step()) table.integerKeyField = integerKey;
  }
  return table;
}

// Reads the index rows in insertion order, then each index's fields by Position, using one
// prepared statement that is reset and rebound per index.
std::vector<IndexDef> Catalog::LoadIndexes(std::string_view table) const {
  std::vector<IndexDef> indexes;
  Statement query(db_,
                  "SELECT Name, IsPrimary, IsUnique, IgnoreNulls, Required FROM MSysDaoIndexes WHERE TableName=?1 "
                  "ORDER BY rowid");
  query.Bind(1, table);
  while (query.Step()) {
    IndexDef index;
    index.name = std::string(query.TextAt(0));
    index.primary = query.Int64(1) != 0;
    index.unique = query.Int64(2) != 0;
    index.ignoreNulls = query.Int64(3) != 0;
    index.required = query.Int64(4) != 0;
    indexes.push_back(std::move(index));
  }
  Statement fields(db_,
                   "SELECT FieldName, Descending FROM MSysDaoIndexFields WHERE TableName=?1 AND IndexName=?2 "
                   "ORDER BY Position");
  for (auto& index : indexes) {
    fields.Reset();
    fields.Bind(1, table);
    fields.Bind(2, index.name);
    while (fields.Step()) index.fields.push_back({std::string(fields.TextAt(0)), fields.Int64(1) != 0});
  }
  return indexes;
}

bool Catalog::NameTaken(std::string_view name) const {
  // Any object in sqlite_master counts, not only tables, and names are compared without regard to
  // case.
  Statement query(db_, "SELECT 1 FROM sqlite_master WHERE name=?1 COLLATE NOCASE");
  query.Bind(1, name);
  return query.Step();
}

std::string Catalog::NewIndexSqlName(std::string_view table, std::string_view index) const {
  std::string base = kPrefix;
  base += "Index.";
  base += table;
  base += '.';
  base += index;
  std::string name = base;
  // If kPrefix + "Index.t.ix" is taken, the names ...ix.2, then ...ix.3 are tried, each built on
  // the base rather than on the previous try.
  for (int n = 2; NameTaken(name); ++n) name = base + "." + std::to_string(n);
  return name;
}

std::optional<std::string> Catalog::IndexSqlName(std::string_view table, std::string_view index) const {
  Statement query(db_, "SELECT SqlName FROM MSysDaoIndexes WHERE TableName=?1 AND Name=?2 COLLATE NOCASE");
  query.Bind(1, table);
  query.Bind(2, index);
  if (!query.Step()) return std::nullopt;
  return std::string(query.TextAt(0));
}

void Catalog::CreateSqlIndex(std::string_view table, const IndexDef& index, std::string_view sqlName) {
  // A primary index is always made unique, and every column gets an explicit ASC or DESC.
  std::string sql = (index.unique || index.primary) ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
  sql += QuoteName(sqlName) + " ON " + QuoteName(table) + "(";
  for (std::size_t i = 0; i < index.fields.size(); ++i) {
    if (i) sql += ", ";
    sql += QuoteName(index.fields[i].name) + (index.fields[i].descending ? " DESC" : " ASC");
  }
  sql += ")";
  Exec(db_, sql);
}

// Frees a name for a new table. An unused name needs nothing, and an index in the catalog is moved
// to a fresh SQL name. Anything else by that name is refused as an existing object.
void Catalog::ClearName(std::string_view name) {
  Statement object(db_, "SELECT type, name FROM sqlite_master WHERE name=?1 COLLATE NOCASE");
  object.Bind(1, name);
  if (!object.Step()) return;
  const std::string type(object.TextAt(0));
  const std::string sqlName(object.TextAt(1));
  // Type and name are copied into strings first, because a reset may drop the row that TextAt's
  // text points into.
  object.Reset();
  Statement owner(db_, "SELECT TableName, Name FROM MSysDaoIndexes WHERE SqlName=?1");
  owner.Bind(1, sqlName);
  if (type != "index" || !owner.Step())
    throw DaoException(dao::errObjectExists, "the file holds a " + type + " of that name", std::string(name));
  // An index of the engine named after its table, as files made before
  // named them: made again under a name of the engine's.
  const std::string table(owner.TextAt(0));
  const std::string indexName(owner.TextAt(1));
  owner.Reset();
  // Only the entry for that index name is rebuilt: its SQL index is dropped, made again under a
  // fresh name, and its catalog row is repointed.
  for (const auto& index : LoadIndexes(table)) {
    if (index.name != indexName) continue;
    const std::string moved = NewIndexSqlName(table, index.name);
    Exec(db_, "DROP INDEX " + QuoteName(sqlName));
    CreateSqlIndex(table, index, moved);
    Statement rename(db_, "UPDATE MSysDaoIndexes SET SqlName=?2 WHERE SqlName=?1");
    rename.Bind(1, sqlName);
    rename.Bind(2, moved);
    rename.Run();
  }
}

// A query of the same name refuses the table before anything is written. ClearName then frees the
// name for CREATE TABLE, and the field rows take their list position i. Indexes, the rule and the
// dates follow.
void Catalog::CreateTable(const TableSchema& table) {
  BeforeChange();
  CheckRowsAddressable(table);
  if (LoadQuery(table.name)) throw DaoException(dao::errObjectExists, "a query has that name", table.name);
  ClearName(table.name);
  Exec(db_, CreateTableSql(table));
  // Properties stored for any earlier object of this name are dropped before the new field
  // properties are saved.
  DropObjectProperties('T', table.name);
  for (std::size_t i = 0; i < table.fields.size(); ++i) InsertFieldRow(table.name, table.fields[i], static_cast<int>(i));
  for (const auto& index : table.indexes) AddIndex(table.name, index);
  UpdateTableRule(table);
  SaveTableDates(table);
}

void Catalog::DropTable(std::string_view name) {
  // The relation check runs before the catalog is made or anything is dropped.
  RefuseDropInRelation(name, nullptr);
  BeforeChange();
  // A link loses its catalog entry and its temp table, and the catalog's field and index rows are
  // left alone.
  if (DropLink(name)) {
    // The link's TEMP table goes; the source's table is never touched.
    Exec(db_, "DROP TABLE IF EXISTS temp." + QuoteName(name));
    DropObjectProperties('T', name);
    return;
  }
  Exec(db_, "DROP TABLE " + QuoteName(name));
  for (const char* sql : {"DELETE FROM MSysDaoFields WHERE TableName=?1", "DELETE FROM MSysDaoIndexes WHERE TableName=?1",
                          "DELETE FROM MSysDaoIndexFields WHERE TableName=?1"}) {
    Statement statement(db_, sql);
    statement.Bind(1, name);
    statement.Run();
  }
  DropObjectProperties('T', name);
}

// Binds all ten columns in MSysDaoFields' order, with size and attributes in their effective form.
// position is the field's place in the list and ordinalPosition is stored separately.
void Catalog::InsertFieldRow(std::string_view table, const FieldDef& field, int position) {
  Statement insert(db_, "INSERT INTO MSysDaoFields VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  insert.Bind(1, table);
  insert.Bind(2, field.name);
  insert.Bind(3, std::int64_t{position});
  insert.Bind(4, std::int64_t{field.type});
  insert.Bind(5, std::int64_t{EffectiveSize(field)});
  insert.Bind(6, std::int64_t{EffectiveAttributes(field)});
  insert.Bind(7, std::int64_t{field.required});
  insert.Bind(8, std::int64_t{field.allowZeroLength});
  insert.Bind(9, field.defaultValue);
  insert.Bind(10, std::int64_t{field.ordinalPosition});
  insert.Run();
  SaveFieldProperties(table, field);
}

void Catalog::AddField(std::string_view table, const FieldDef& field, int position) {
  BeforeChange();
  // The column is added to SQLite before the catalog row is written. position is the caller's and
  // is not checked here.
  Exec(db_, "ALTER TABLE " + QuoteName(table) + " ADD COLUMN " + QuoteName(field.name) + " " + SqlTypeOf(field));
  InsertFieldRow(table, field, position);
  TouchTable(table);
}

// Type and size are never changed here, only attributes, the required and zero-length flags, the
// default and the ordinal position. The field is found by name without regard to case.
void Catalog::UpdateField(std::string_view table, const FieldDef& field) {
  BeforeChange();
  Statement update(db_,
                   "UPDATE MSysDaoFields SET Attributes=?3, Required=?4, AllowZeroLength=?5, DefaultValue=?6, "
                   "OrdinalPosition=?7 WHERE TableName=?1 AND Name=?2 COLLATE NOCASE");
  update.Bind(1, table);
  update.Bind(2, field.name);
  update.Bind(3, std::int64_t{EffectiveAttributes(field)});
  update.Bind(4, std::int64_t{field.required});
  update.Bind(5, std::int64_t{field.allowZeroLength});
  update.Bind(6, field.defaultValue);
  update.Bind(7, std::int64_t{field.ordinalPosition});
  update.Run();
  SaveFieldProperties(table, field);
  TouchTable(table);
}

void Catalog::AddIndex(std::string_view table, const IndexDef& index) {
  BeforeChange();
  // The stored unique and required flags include primary, so a primary index reads back as both.
  const std::string sqlName = NewIndexSqlName(table, index.name);
  CreateSqlIndex(table, index, sqlName);
  Statement insert(db_, "INSERT INTO MSysDaoIndexes VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  insert.Bind(1, table);
  insert.Bind(2, index.name);
  insert.Bind(3, sqlName);
  insert.Bind(4, std::int64_t{index.primary});
  insert.Bind(5, std::int64_t{index.unique || index.primary});
  insert.Bind(6, std::int64_t{index.ignoreNulls});
  insert.Bind(7, std::int64_t{index.required || index.primary});
  insert.Run();
  Statement field(db_, "INSERT INTO MSysDaoIndexFields VALUES(?1, ?2, ?3, ?4, ?5)");
  for (std::size_t i = 0; i < index.fields.size(); ++i) {
    field.Reset();
    field.Bind(1, table);
    field.Bind(2, index.name);
    // The field's place within the index, which LoadIndexes reads back by ORDER BY Position.
    field.Bind(3, static_cast<std::int64_t>(i));
    field.Bind(4, index.fields[i].name);
    field.Bind(5, std::int64_t{index.fields[i].descending});
    field.Run();
  }
  TouchTable(table);
}

void Catalog::DropIndex(std::string_view table, std::string_view index) {
  // The relation check applies only when the table and the index are found. An unknown index goes
  // straight to the deletes, which then match nothing.
  if (const std::optional<TableSchema> schema = LoadTable(table))
    if (const IndexDef* def = schema->FindIndex(index)) RefuseDropInRelation(table, def);
  BeforeChange();
  // IF EXISTS tolerates a catalog row whose SQL index is already gone.
  if (const auto sqlName = IndexSqlName(table, index)) Exec(db_, "DROP INDEX IF EXISTS " + QuoteName(*sqlName));
  for (const char* sql : {"DELETE FROM MSysDaoIndexes WHERE TableName=?1 AND Name=?2 COLLATE NOCASE",
                          "DELETE FROM MSysDaoIndexFields WHERE TableName=?1 AND IndexName=?2"}) {
    Statement statement(db_, sql);
    statement.Bind(1, table);
    statement.Bind(2, index);
    statement.Run();
  }
  DropObjectProperties('I', table, index);
  TouchTable(table);
}

std::optional<std::string> Catalog::Property(std::string_view name) const {
  // Without a catalog every property reads as absent, and reading never creates a catalog.
  if (!Exists()) return std::nullopt;
  Statement query(db_, "SELECT Value FROM MSysDaoProperties WHERE Name=?1");
  query.Bind(1, name);
  if (!query.Step()) return std::nullopt;
  return std::string(query.TextAt(0));
}

void Catalog::SetProperty(std::string_view name, std::string_view value) {
  BeforeChange();
  Statement upsert(db_, "INSERT OR REPLACE INTO MSysDaoProperties VALUES(?1, ?2)");
  upsert.Bind(1, name);
  upsert.Bind(2, value);
  upsert.Run();
}

}  // namespace engine
