// Catalog's stored queries (MSysDaoQueries), apart from its tables.
#include "engine/storage/Catalog.h"
#include "engine/storage/CatalogTables.h"
#include "engine/storage/Errors.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {

// Never returns, so a caller can use it where a check fails; it passes errObjectExists, the reason
// text and then the name to DaoException.
[[noreturn]] void ThrowNameTaken(std::string_view name, const std::string& holder) {
  throw DaoException(dao::errObjectExists, holder, std::string(name));
}

}  // namespace

// Files made before the queries table lack it, so every reader asks here first and treats a
// missing table as holding no queries.
bool Catalog::QueriesExist() const {
  Statement query(db_, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='MSysDaoQueries'");
  return query.Step();
}

std::vector<std::string> Catalog::QueryNames() const {
  std::vector<std::string> names;
  if (!QueriesExist()) return names;
  // Rowid order is the order in which queries were first saved; the upsert in SaveQuery updates a
  // row in place, so saving a query again keeps its place.
  Statement query(db_, "SELECT Name FROM MSysDaoQueries ORDER BY rowid");
  while (query.Step()) names.emplace_back(query.TextAt(0));
  return names;
}

std::optional<StoredQuery> Catalog::LoadQuery(std::string_view name) const {
  if (!QueriesExist()) return std::nullopt;
  Statement query(db_,
                  "SELECT Name, SQL, Connect, ReturnsRecords, ODBCTimeout, MaxRecords, DateCreated, LastUpdated "
                  "FROM MSysDaoQueries WHERE Name=?1");
  // Name is declared COLLATE NOCASE, so this finds the query whatever the ASCII case of the name
  // passed in.
  query.Bind(1, name);
  if (!query.Step()) return std::nullopt;
  StoredQuery stored;
  stored.name = std::string(query.TextAt(0));
  stored.sql = std::string(query.TextAt(1));
  stored.connect = std::string(query.TextAt(2));
  stored.returnsRecords = query.Int64(3) != 0;
  // The columns are INTEGER, but SaveQuery writes them from 32-bit fields, so the narrowing casts
  // get back what was stored.
  stored.odbcTimeout = static_cast<std::int32_t>(query.Int64(4));
  stored.maxRecords = static_cast<std::int32_t>(query.Int64(5));
  stored.dateCreated = query.Double(6);
  stored.lastUpdated = query.Double(7);
  return stored;
}

// Queries share one namespace with tables and the file's other objects; the table check runs
// first, so a name held by a table reports that reason.
void Catalog::CheckQueryNameFree(std::string_view name) const {
  if (TableExists(name)) ThrowNameTaken(name, "a table has that name");
  if (NameTaken(name)) ThrowNameTaken(name, "the file holds an object of that name");
}

void Catalog::SaveQuery(const StoredQuery& stored) {
  CheckQueryNameFree(stored.name);
  BeforeChange();
  // Files made before the table have the other catalogue tables only.
  if (!QueriesExist()) {
    Statement create(db_, std::string(kQueriesTable));
    create.Run();
  }
  // On a name already present, every column but Name and DateCreated is replaced, so the first
  // creation date and the stored spelling of the name are kept.
  Statement upsert(db_,
                   "INSERT INTO MSysDaoQueries(Name, SQL, Connect, ReturnsRecords, ODBCTimeout, MaxRecords, "
                   "DateCreated, LastUpdated) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT(Name) DO UPDATE SET "
                   "SQL=excluded.SQL, Connect=excluded.Connect, ReturnsRecords=excluded.ReturnsRecords, "
                   "ODBCTimeout=excluded.ODBCTimeout, MaxRecords=excluded.MaxRecords, "
                   "LastUpdated=excluded.LastUpdated");
  upsert.Bind(1, stored.name);
  upsert.Bind(2, stored.sql);
  upsert.Bind(3, stored.connect);
  // The flag is stored as 0 or 1.
  upsert.Bind(4, std::int64_t{stored.returnsRecords});
  upsert.Bind(5, std::int64_t{stored.odbcTimeout});
  upsert.Bind(6, std::int64_t{stored.maxRecords});
  upsert.Bind(7, stored.dateCreated);
  upsert.Bind(8, stored.lastUpdated);
  upsert.Run();
}

void Catalog::RenameQuery(std::string_view from, std::string_view to) {
  if (!LoadQuery(from)) Throw(dao::errItemNotFound, std::string(from));
  CheckQueryNameFree(to);
  // SameName lets a query be renamed to another case of its own name, for example "qry" to "QRY",
  // which would otherwise find itself and be refused.
  if (!SameName(from, to) && LoadQuery(to)) ThrowNameTaken(to, "a query has that name");
  BeforeChange();
  Statement rename(db_, "UPDATE MSysDaoQueries SET Name=?2 WHERE Name=?1");
  rename.Bind(1, from);
  rename.Bind(2, to);
  rename.Run();
  // The properties table may not exist yet; where it does, the query's rows (Kind 'Q') follow it
  // to its new name.
  if (ObjectPropertiesExist()) {
    Statement properties(db_, "UPDATE MSysDaoObjectProperties SET Object=?2 WHERE Kind='Q' AND Object=?1");
    properties.Bind(1, from);
    properties.Bind(2, to);
    properties.Run();
  }
}

bool Catalog::DropQuery(std::string_view name) {
  // An absent query is not an error: false tells the caller nothing was dropped.
  if (!LoadQuery(name)) return false;
  BeforeChange();
  Statement drop(db_, "DELETE FROM MSysDaoQueries WHERE Name=?1");
  drop.Bind(1, name);
  drop.Run();
  DropObjectProperties('Q', name);
  return true;
}

}  // namespace engine
