// Catalog's linked tables: rows of MSysDaoLinks, a table made by the first
// link, so that a new file's image and files without links do not have it.
// A link keeps its name, its connect text as it may be kept (without a
// password unless dbAttachSavePWD asked for it: the caller decides), the
// source table's name, its attributes and the source's columns as the
// module that reads them wrote them (odbc/OdbcTableModule.h,
// session/FileLinkModule.h). A link's rows are the source's, never the file's.
#include "engine/storage/Catalog.h"

#include <cstdlib>

namespace engine {
namespace {

bool LinksTableExists(sqlite3* db) {
  Statement query(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='MSysDaoLinks'");
  return query.Step();
}

StoredLink LinkOf(const Statement& row) {
  StoredLink link;
  link.name = std::string(row.TextAt(0));
  link.connect = std::string(row.TextAt(1));
  link.sourceTable = std::string(row.TextAt(2));
  link.attributes = static_cast<std::int32_t>(row.Int64(3));
  link.columns = std::string(row.TextAt(4));
  return link;
}

// The field a linked table's column is: the module declares its columns in
// the words SqlTypeOf (Schema.h) writes for the engine's own fields.
FieldDef FieldOfDeclared(std::string_view name, std::string_view declared) {
  FieldDef field;
  field.name = std::string(name);
  field.allowZeroLength = true;
  static const struct {
    std::string_view word;
    std::int16_t type;
  } kTypes[] = {{"BOOLEAN", dao::dbBoolean}, {"TINYINT", dao::dbByte},  {"SMALLINT", dao::dbInteger},
                {"INTEGER", dao::dbLong},    {"MONEY", dao::dbCurrency}, {"REAL", dao::dbSingle},   {"DOUBLE", dao::dbDouble},
                {"DATETIME", dao::dbDate},   {"GUID", dao::dbGUID},     {"BLOB", dao::dbLongBinary}};
  field.type = dao::dbMemo;
  for (const auto& known : kTypes)
    if (declared == known.word) field.type = known.type;
  if (declared.substr(0, 8) == "VARCHAR(") {
    field.type = dao::dbText;
    field.size = static_cast<std::int32_t>(std::strtol(std::string(declared.substr(8)).c_str(), nullptr, 10));
  }
  return field;
}

}  // namespace

std::vector<StoredLink> Catalog::Links() const {
  std::vector<StoredLink> links;
  if (!LinksTableExists(db_)) return links;
  Statement query(db_, "SELECT Name, Connect, SourceTable, Attributes, Columns FROM MSysDaoLinks ORDER BY rowid");
  while (query.Step()) links.push_back(LinkOf(query));
  return links;
}

std::optional<StoredLink> Catalog::LoadLink(std::string_view name) const {
  if (!LinksTableExists(db_)) return std::nullopt;
  Statement query(db_, "SELECT Name, Connect, SourceTable, Attributes, Columns FROM MSysDaoLinks WHERE Name=?1");
  query.Bind(1, name);
  if (!query.Step()) return std::nullopt;
  return LinkOf(query);
}

std::optional<TableSchema> Catalog::LoadLinkedTable(std::string_view name) const {
  std::optional<StoredLink> link = LoadLink(name);
  if (!link) return std::nullopt;
  TableSchema table;
  table.name = std::move(link->name);
  table.attributes = link->attributes;
  table.connect = std::move(link->connect);
  table.sourceTable = std::move(link->sourceTable);
  // The fields as the connection's table of the link declares them.
  Statement columns(db_, "SELECT name, type FROM pragma_table_info(?1, 'temp')");
  columns.Bind(1, table.name);
  std::int16_t position = 0;
  while (columns.Step()) {
    FieldDef field = FieldOfDeclared(columns.TextAt(0), columns.TextAt(1));
    field.ordinalPosition = position++;
    table.fields.push_back(std::move(field));
  }
  return table;
}

void Catalog::SaveLink(const StoredLink& link) {
  if (!LinksTableExists(db_))
    Statement(db_,
              "CREATE TABLE MSysDaoLinks(Name TEXT PRIMARY KEY COLLATE NOCASE, Connect TEXT NOT NULL, "
              "SourceTable TEXT NOT NULL, Attributes INTEGER NOT NULL, Columns TEXT NOT NULL)")
        .Run();
  Statement save(db_, "INSERT OR REPLACE INTO MSysDaoLinks(Name, Connect, SourceTable, Attributes, Columns) "
                      "VALUES (?1, ?2, ?3, ?4, ?5)");
  save.Bind(1, link.name);
  save.Bind(2, link.connect);
  save.Bind(3, link.sourceTable);
  save.Bind(4, static_cast<std::int64_t>(link.attributes));
  save.Bind(5, link.columns);
  save.Run();
}

bool Catalog::DropLink(std::string_view name) {
  if (!LinksTableExists(db_)) return false;
  Statement drop(db_, "DELETE FROM MSysDaoLinks WHERE Name=?1");
  drop.Bind(1, name);
  drop.Run();
  return sqlite3_changes(db_) > 0;
}

}  // namespace engine
