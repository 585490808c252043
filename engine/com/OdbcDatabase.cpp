#include "engine/com/OdbcDatabase.h"

#include <cstdlib>
#include <filesystem>

#include "engine/com/DatabaseObject.h"
#include "engine/com/LinkedTables.h"
#include "engine/odbc/OdbcConnection.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/Errors.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {

constexpr std::string_view kOdbcPrefix = "ODBC;";

SecretText OdbcText(const SecretText& connect) {
  return SecretText(std::string(connect.View().substr(kOdbcPrefix.size())));
}

// Links every table of the source that db does not list (names the engine
// refuses are left out).
void LinkSourceTables(DatabaseObject& db, const SecretText& connect) {
  std::vector<std::string> tables;
  {
    odbc::OdbcConnection source(OdbcText(connect));
    tables = source.Tables();
  }
  Catalog& catalog = db.File().GetCatalog();
  for (const std::string& name : tables) {
    if (catalog.TableExists(name)) continue;
    try {
      db.CheckNewTableName(name);
    } catch (const DaoException&) {
      continue;
    }
    TableSchema table;
    table.name = name;
    table.sourceTable = name;
    table.attributes = dao::dbAttachedODBC;
    AppendLink(db, table, connect);
  }
}

}  // namespace

bool IsOdbcConnect(std::string_view connect) {
  return connect.size() >= kOdbcPrefix.size() && SameName(connect.substr(0, kOdbcPrefix.size()), kOdbcPrefix);
}

Ref<DatabaseObject> OpenOdbcDatabase(WorkspaceObject* workspace, const std::string& name, SecretText connect,
                                     bool readOnly) {
  const char* base = std::getenv("TMPDIR");
  std::string folder = (base && *base == '/' ? std::string(base) : std::string("/tmp")) + "/dao-odbc-XXXXXX";
  if (!mkdtemp(folder.data())) Throw(dao::errCannotOpenDatabase, "no private folder for the source's database");
  try {
    DatabaseOptions options;
    options.create = true;
    options.locale = dao::dbLangGeneral;
    options.version = "3.0";
    Ref<DatabaseObject> db = Make<DatabaseObject>(workspace, folder + "/source.mdb", options);
    db->BecomeOdbcDatabase(name.empty() ? odbc::SourceNameOf(OdbcText(connect).View()) : name,
                           KeptConnect(connect, 0), connect.Copy(), folder);
    LinkSourceTables(*db, connect);
    db->SetReadOnly(readOnly);
    return db;
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    throw;
  }
}

void PassThrough(DatabaseObject& db, const std::string& sql, const SecretText& connect) {
  if (!IsOdbcConnect(connect.View()))
    Throw(dao::errNotSupported, "pass-through SQL needs an ODBC connect text (\"ODBC;DSN=...\")");
  db.CheckOpen();
  {
    odbc::OdbcConnection source(OdbcText(connect));
    source.Execute(sql, db.QueryTimeout());
  }
  if (!db.OdbcConnect().Empty()) LinkSourceTables(db, db.OdbcConnect());
}

}  // namespace engine
