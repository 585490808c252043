#include "engine/com/LinkedTables.h"

#include <sodium.h>

#include <optional>
#include <string>
#include <utility>

#include "engine/com/DatabaseObject.h"
#include "engine/odbc/OdbcTableModule.h"
#include "engine/security/SealedSecrets.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/Errors.h"
#include "engine/storage/Sqlite.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {

constexpr std::string_view kOdbcPrefix = "ODBC;";
// The key under which the file keeps a link's sealed password.
constexpr const char* kSealedPassword = "DAOSEALEDPWD";

// ODBC's own connect text of DAO's "ODBC;..." (3251 for other kinds).
SecretText OdbcText(const SecretText& connect) {
  const std::string_view text = connect.View();
  if (text.size() < kOdbcPrefix.size() || !SameName(text.substr(0, kOdbcPrefix.size()), kOdbcPrefix))
    Throw(dao::errNotSupported, "links other than ODBC (\"ODBC;DSN=...\" or \"ODBC;DRIVER=...\")");
  return SecretText(std::string(text.substr(kOdbcPrefix.size())));
}

bool TempTableExists(sqlite3* db, const std::string& name) {
  Statement query(db, "SELECT 1 FROM sqlite_temp_master WHERE type='table' AND name=?1 COLLATE NOCASE");
  query.Bind(1, name);
  return query.Step();
}

// Keeps the link for the module and makes its TEMP table (replacing one of
// the name).
void MakeLinkTable(sqlite3* db, const std::string& name, SecretText connect, const std::string& source,
                   odbc::SourceShape shape) {
  odbc::RegisterOdbcModule(db);
  const std::string id = odbc::KeepLink({std::move(connect), source, std::move(shape)});
  try {
    if (TempTableExists(db, name)) Statement(db, "DROP TABLE temp." + QuoteName(name)).Run();
    Statement(db, odbc::LinkTableSql(name, id, source)).Run();
  } catch (...) {
    odbc::ForgetLink(id);
    throw;
  }
}

}  // namespace

bool IsLinked(const TableSchema& table) { return (table.attributes & dao::dbAttachedODBC) != 0 || !table.connect.empty(); }

std::string KeptConnect(const SecretText& connect, std::int32_t) { return odbc::WithoutPassword(connect.View()); }

std::string StoredConnect(const SecretText& connect, std::int32_t attributes) {
  std::string kept = odbc::WithoutPassword(connect.View());
  if (!(attributes & dao::dbAttachSavePWD)) return kept;
  std::string text(connect.View());
  const SecretText password = TakeConnectPassword(text);
  sodium_memzero(text.data(), text.size());
  if (password.Empty()) return kept;
  kept.append(";").append(kSealedPassword).append("=").append(SealSecret(password));
  return kept;
}

SecretText ConnectToUse(std::string_view stored) {
  const std::string key = std::string(";") + kSealedPassword + "=";
  const std::size_t at = stored.find(key);
  if (at == std::string_view::npos) return SecretText(std::string(stored));
  std::string text = odbc::WithoutPassword(stored);
  const std::size_t from = at + key.size();
  const std::size_t end = stored.find(';', from);
  std::optional<SecretText> password =
      UnsealSecret(stored.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
  if (password) text.append(";PWD=").append(password->View());
  return SecretText(std::move(text));
}

void OpenLinks(DatabaseFile& file) {
  Catalog& catalog = file.GetCatalog();
  const std::vector<StoredLink> links = catalog.Links();
  if (links.empty()) return;
  sqlite3* db = catalog.Db();
  for (const StoredLink& link : links) {
    if (TempTableExists(db, link.name)) continue;
    // A link whose text is of another kind stays listed and fails when used.
    const SecretText connect = ConnectToUse(link.connect);
    const std::string_view text = connect.View();
    if (text.size() < kOdbcPrefix.size() || !SameName(text.substr(0, kOdbcPrefix.size()), kOdbcPrefix)) continue;
    MakeLinkTable(db, link.name, SecretText(std::string(text.substr(kOdbcPrefix.size()))), link.sourceTable,
                  odbc::ShapeFromText(link.columns));
  }
}

void AppendLink(DatabaseObject& db, const TableSchema& table, const SecretText& connect) {
  if (table.sourceTable.empty()) Throw(dao::errInvalidArgument, "a linked table needs its SourceTableName");
  SecretText odbcText = OdbcText(connect);
  odbc::SourceShape shape = odbc::DescribeSource(odbcText, table.sourceTable);
  StoredLink stored;
  stored.name = table.name;
  stored.connect = StoredConnect(connect, table.attributes);
  stored.sourceTable = table.sourceTable;
  stored.attributes = (table.attributes & (dao::dbAttachSavePWD | dao::dbAttachExclusive | dao::dbHiddenObject)) |
                      dao::dbAttachedODBC;
  stored.columns = odbc::ShapeText(shape);
  db.ChangeSchema([&](Catalog& catalog) {
    catalog.SaveLink(stored);
    MakeLinkTable(catalog.Db(), table.name, std::move(odbcText), table.sourceTable, std::move(shape));
  });
}

void RefreshLink(DatabaseObject& db, const std::string& name, const SecretText& given) {
  const SecretText connect = ConnectToUse(given.View());
  std::optional<StoredLink> stored = db.File().GetCatalog().LoadLink(name);
  if (!stored) Throw(dao::errInvalidOperation, name + " is not a linked table");
  // The text given with a password, else the one the open link reads
  // through (which may hold the password the link was made with), else the
  // one the file keeps.
  SecretText odbcText;
  if (!connect.Empty() && KeptConnect(connect, 0) != connect.View()) {
    odbcText = OdbcText(connect);
  } else {
    odbcText = odbc::ConnectOfTable(db.File().GetCatalog().Db(), name);
    if (odbcText.Empty()) odbcText = OdbcText(connect.Empty() ? ConnectToUse(stored->connect) : connect.Copy());
  }
  odbc::SourceShape shape = odbc::DescribeSource(odbcText, stored->sourceTable);
  stored->columns = odbc::ShapeText(shape);
  db.ChangeSchema([&](Catalog& catalog) {
    catalog.SaveLink(*stored);
    MakeLinkTable(catalog.Db(), name, std::move(odbcText), stored->sourceTable, std::move(shape));
  });
}

}  // namespace engine
