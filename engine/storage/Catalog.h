// The engine's own tables: what SQL cannot hold about DAO's tables.
//
// User tables are plain SQL tables with typed columns. Beside them, in the
// same file and hidden from TableDefs, the engine keeps
//   MSysDaoFields       one row per field: type, size, attributes, Required,
//                       AllowZeroLength, DefaultValue, OrdinalPosition
//   MSysDaoIndexes      one row per index: Primary, Unique, IgnoreNulls,
//                       Required, and the SQL index that serves it (SqlName)
//   MSysDaoIndexFields  the fields of each index, in order, with direction
//   MSysDaoProperties   database properties (locale, version)
//   MSysDaoObjectProperties  user-defined properties of every object, and
//                       the built-in ones the other tables have no column
//                       for (CatalogTables.h; CatalogProperties.cpp)
//   MSysDaoQueries      stored queries (QueryDefs): name, SQL text, dates and
//                       the few properties DAO keeps with a query
//   MSysDaoPassword     the database password's hash, made by the first
//                       password set (CatalogPassword.cpp)
// A table without rows in MSysDaoFields (made by other SQL tools) is read
// from SQLite's own description of its columns. A file made by another
// program has none of these tables: they are made by the first change of a
// definition (every function that writes makes them first), so a file that
// is only read, or whose rows alone change, keeps its definitions as they
// were.
//
// Tables and queries share one namespace, as in DAO: a query cannot take a
// name that a table (or any other object of the file) holds, nor a table a
// query's (3012). Files made before MSysDaoQueries get it with their first
// stored query; until then they have no queries.
//
// SQLite keeps tables and indexes in one namespace; DAO keeps an index's name
// within its table. The SQL index therefore takes a name of the engine's,
// "MSysDaoIndex.<table>.<index>" (with ".<n>" added while that is taken),
// which no table the engine defines can take (their names never begin
// MSysDao), and MSysDaoIndexes keeps it. Files made before named the SQL
// index "<table>.<index>"; such an index keeps its name until a table is
// defined with it, and is then made again under a name of the engine's.
//
// Every function runs on the caller's connection and transaction; changes
// are the caller's to commit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/storage/FieldValue.h"
#include "engine/storage/Schema.h"
#include "engine/storage/Sqlite.h"

namespace engine {

// The CREATE TABLE statement the engine writes for table (and which
// SQLite keeps as the table's SQL, fields appended later added at its end).
std::string CreateTableSql(const TableSchema& table);

// A stored query as MSysDaoQueries keeps it.
struct StoredQuery {
  std::string name;
  std::string sql;
  std::string connect;
  bool returnsRecords = true;
  std::int32_t odbcTimeout = 60;
  std::int32_t maxRecords = 0;
  double dateCreated = 0;  // days since 1899-12-30
  double lastUpdated = 0;
};

// A linked table as MSysDaoLinks keeps it (CatalogLinks.cpp).
struct StoredLink {
  std::string name;
  std::string connect;  // as it may be kept: no password unless dbAttachSavePWD
  std::string sourceTable;
  std::int32_t attributes = 0;
  std::string columns;  // the source's columns, as its module writes them (odbc/, session/FileLinkModule.h)
};

// The object a property of MSysDaoObjectProperties belongs to.
struct PropertyOwner {
  char kind = 'D';     // 'D' database, 'T' table, 'F' field, 'I' index, 'Q' query, 'R' relation
  std::string object;  // the table's, query's or relation's name; '' for the database
  std::string part;    // the field's or index's name; '' for the others
};

// A user-defined property as the file keeps it.
struct StoredProperty {
  std::string name;
  std::int16_t type = dao::dbText;
  Value value;
  bool ddl = false;
};

// Now, as the engine keeps dates: days since 1899-12-30, local time.
double NowAsDate();

class Catalog {
 public:
  static constexpr const char* kPrefix = "MSysDao";

  explicit Catalog(sqlite3* db) : db_(db) {}

  bool Exists() const;
  // The connection, for the rooms that keep tables of their own in the
  // file (replication/, the links of com/LinkedTables) within the same change.
  sqlite3* Db() const { return db_; }
  // Makes the engine's tables where they are missing.
  void Create();

  std::vector<std::string> TableNames() const;
  bool TableExists(std::string_view name) const;
  // The schema of a table; nullopt when there is no such user table.
  std::optional<TableSchema> LoadTable(std::string_view name) const;

  // Keeps the table's dates (now, when they are 0) and validation.
  void CreateTable(const TableSchema& table);
  // Saves the table's validation rule and text; moves LastUpdated.
  void UpdateTableRule(const TableSchema& table);
  void DropTable(std::string_view name);
  // Appends the field after the table's last one in the file.
  void AddField(std::string_view table, const FieldDef& field, int position);
  void UpdateField(std::string_view table, const FieldDef& field);
  void AddIndex(std::string_view table, const IndexDef& index);
  void DropIndex(std::string_view table, std::string_view index);

  // Stored queries, in the order they were made.
  std::vector<std::string> QueryNames() const;
  std::optional<StoredQuery> LoadQuery(std::string_view name) const;
  // Inserts the query, or updates the one of its name (whose name keeps its
  // case); 3012 when a table or another object of the file has the name.
  void SaveQuery(const StoredQuery& query);
  // 3265 when there is no query from; 3012 when to is taken by a table, an
  // object of the file or another query.
  void RenameQuery(std::string_view from, std::string_view to);
  // False when there was no such query.
  bool DropQuery(std::string_view name);

  // Linked tables (CatalogLinks.cpp), in the order they were made; their
  // names are among TableNames, and LoadTable reads their fields from the
  // connection's table of the name (a TEMP virtual table).
  std::vector<StoredLink> Links() const;
  std::optional<StoredLink> LoadLink(std::string_view name) const;
  // Inserts or replaces the link of its name (MSysDaoLinks made first).
  void SaveLink(const StoredLink& link);
  // False when there was no such link.
  bool DropLink(std::string_view name);

  // Relations (CatalogRelations.cpp), in the order they were made.
  std::vector<RelationDef> Relations() const;
  // Checks the relation against the tables (DAO's numbers: 3265 for a
  // missing table or field, 3366 without fields, 3368 for fields of other
  // types, 3373 without a unique index over the primary fields when
  // enforced, 3379 for rows that already break it, 3012 for a name taken)
  // and stores it, with its triggers when enforced.
  void AddRelation(const RelationDef& relation);
  // 3265 when there is none.
  void DropRelation(std::string_view name);

  std::optional<std::string> Property(std::string_view name) const;
  void SetProperty(std::string_view name, std::string_view value);

  // The database password's hash (CatalogPassword.cpp): none when no
  // password is set; setting none clears it.
  std::optional<std::string> PasswordHash() const;
  void SetPasswordHash(const std::optional<std::string>& hash);

  // User-defined properties of an object, in the order they were made.
  std::vector<StoredProperty> UserProperties(const PropertyOwner& owner) const;
  // Inserts the property, or replaces the object's one of its name.
  void SaveUserProperty(const PropertyOwner& owner, const StoredProperty& property);
  void DropUserProperty(const PropertyOwner& owner, std::string_view name);

 private:
  // Makes the engine's tables if the file has none yet (or lacks the ones
  // later builds added).
  void BeforeChange();
  bool ObjectPropertiesExist() const;
  // The built-in properties MSysDaoFields has no column for, into table.
  void LoadTableProperties(TableSchema& table) const;
  void SaveFieldProperties(std::string_view table, const FieldDef& field);
  // Sets (or, for an empty text or false, removes) a built-in property.
  void SaveBuiltIn(const PropertyOwner& owner, std::string_view name, std::int16_t type, const Value& value,
                   bool keep);
  // Keeps the table's dates (now where they are 0).
  void SaveTableDates(const TableSchema& table);
  // Moves the table's LastUpdated to now.
  void TouchTable(std::string_view table);
  // Removes what MSysDaoObjectProperties keeps of objects.
  void DropObjectProperties(char kind, std::string_view object, std::string_view part = {});
  void InsertFieldRow(std::string_view table, const FieldDef& field, int position);
  std::vector<IndexDef> LoadIndexes(std::string_view table) const;
  std::optional<TableSchema> LoadLinkedTable(std::string_view name) const;
  bool NameTaken(std::string_view name) const;
  bool QueriesExist() const;
  bool RelationsExist() const;
  // 3281 when a relation names table (with index: uses that index for its
  // primary side).
  void RefuseDropInRelation(std::string_view table, const IndexDef* index) const;
  // 3012 when a table or another object of the file holds name (a query's
  // name must be free of them).
  void CheckQueryNameFree(std::string_view name) const;
  std::string NewIndexSqlName(std::string_view table, std::string_view index) const;
  // The SQL index that serves table's index, as MSysDaoIndexes keeps it.
  std::optional<std::string> IndexSqlName(std::string_view table, std::string_view index) const;
  void CreateSqlIndex(std::string_view table, const IndexDef& index, std::string_view sqlName);
  // Frees name for a new table: moves an index of the engine's aside, and
  // throws 3012 when another object of the file holds it.
  void ClearName(std::string_view name);

  sqlite3* db_;
};

}  // namespace engine
