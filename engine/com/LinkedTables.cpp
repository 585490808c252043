/*
 * Turns a linked table's DAO connect text into a catalog entry plus a TEMP table served by the
 * ODBC module or by the engine-file module. AppendLink and RefreshLink describe the source first,
 * then save the StoredLink and make the TEMP table inside one ChangeSchema call; OpenLinks remakes
 * the missing TEMP tables of stored links when a file opens. StoredConnect keeps the text through
 * WithoutPassword and, with dbAttachSavePWD, adds a sealed copy of the password that ConnectToUse
 * unseals back into ;PWD= before a link is made or refreshed.
 */
#include "engine/com/LinkedTables.h"

#include <sodium.h>

#include <optional>
#include <string>
#include <utility>

#include "engine/com/DatabaseObject.h"
#include "engine/odbc/OdbcTableModule.h"
#include "engine/security/SealedSecrets.h"
#include "engine/session/FileLinkModule.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/Errors.h"
#include "engine/storage/Sqlite.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {

constexpr std::string_view kOdbcPrefix = "ODBC;";
// The key under which the file keeps a link's sealed password.
constexpr const char* kSealedPassword = "DAOSEALEDPWD";

enum class LinkKind { Odbc, File };

// "ODBC;..." is an ODBC source's; a text of an empty type (";DATABASE=...")
// an engine file's; nothing else is known.
std::optional<LinkKind> KindOf(std::string_view text) {
  if (text.size() >= kOdbcPrefix.size() && SameName(text.substr(0, kOdbcPrefix.size()), kOdbcPrefix))
    return LinkKind::Odbc;
  // Empty text is of no known kind.
  if (!text.empty() && text.front() == ';') return LinkKind::File;
  return std::nullopt;
}

// Used where an unknown kind must stop the operation; OpenLinks calls KindOf instead and leaves
// such links alone.
LinkKind RequiredKind(std::string_view text) {
  const std::optional<LinkKind> kind = KindOf(text);
  if (!kind)
    Throw(dao::errNotSupported,
          "links other than ODBC (\"ODBC;DSN=...\" or \"ODBC;DRIVER=...\") and engine files (\";DATABASE=path\")");
  return *kind;
}

// ODBC's own connect text of DAO's "ODBC;...".
SecretText OdbcText(const SecretText& connect) {
  // Drops the prefix, so "ODBC;DSN=x" becomes "DSN=x".
  RequiredKind(connect.View());
  return SecretText(std::string(connect.View().substr(kOdbcPrefix.size())));
}

// An engine file's connect text: its name and its database password.
struct FileConnect {
  std::string file;
  SecretText password;
};

// The password is taken out of a copy first; the rest is split at ';' into key=value parts, parts
// without '=' are skipped, keys are trimmed of spaces and the last DATABASE wins. For example ";
// DATABASE =x.db" gives file "x.db"; the value itself is not trimmed.
FileConnect FileConnectOf(const SecretText& connect) {
  std::string text(connect.View());
  FileConnect parts;
  parts.password = TakeConnectPassword(text);
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    const std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const std::size_t equals = part.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view key = part.substr(0, equals);
    while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    if (SameName(key, "DATABASE")) parts.file = std::string(part.substr(equals + 1));
  }
  // The copy is wiped before any throw below, whatever it held.
  sodium_memzero(text.data(), text.size());
  if (parts.file.empty()) Throw(dao::errInvalidPath, "a linked file's connect text names it: \";DATABASE=path\"");
  return parts;
}

SecretText FileConnectText(const std::string& file, const SecretText& password) {
  std::string text = ";DATABASE=" + file;
  // The password part is added only when there is one.
  if (!password.Empty()) text.append(";PWD=").append(password.View());
  return SecretText(std::move(text));
}

// The connect text without its password (nor a sealed one); an engine
// file's keeps its empty type.
std::string WithoutPassword(std::string_view text) {
  // An engine file's text gets its leading ';' in front of the stripped result, so KindOf still
  // reads it as File.
  std::string kept(KindOf(text) == LinkKind::File ? ";" : "");
  kept += odbc::WithoutPassword(text);
  return kept;
}

bool TempTableExists(sqlite3* db, const std::string& name) {
  // Looks only at TEMP tables, matching the name without regard to case.
  Statement query(db, "SELECT 1 FROM sqlite_temp_master WHERE type='table' AND name=?1 COLLATE NOCASE");
  query.Bind(1, name);
  return query.Step();
}

// Makes the TEMP table of a kept link by sql (replacing one of the name);
// forget lets the link go when that fails.
void MakeTempTable(sqlite3* db, const std::string& name, const std::string& id, const std::string& sql,
                   void (*forget)(std::string_view)) {
  // Dropping a TEMP table of the same name first lets a refresh replace it; on any failure
  // forget(id) releases the kept link before the error goes on, so no kept link is left without
  // its table.
  try {
    if (TempTableExists(db, name)) Statement(db, "DROP TABLE temp." + QuoteName(name)).Run();
    Statement(db, sql).Run();
  } catch (...) {
    forget(id);
    throw;
  }
}

void MakeOdbcTable(sqlite3* db, const std::string& name, SecretText connect, const std::string& source,
                   odbc::SourceShape shape) {
  odbc::RegisterOdbcModule(db);
  // KeepLink returns the id that the table's SQL names, which ties the TEMP table to the kept
  // connect text and shape.
  const std::string id = odbc::KeepLink({std::move(connect), source, std::move(shape)});
  MakeTempTable(db, name, id, odbc::LinkTableSql(name, id, source), odbc::ForgetLink);
}

void MakeFileTable(sqlite3* db, const LinkingConnection& linking, const std::string& name, FileLinkDefinition link) {
  RegisterFileLinkModule(db, linking);
  // The source name is copied before link is moved away.
  const std::string source = link.sourceTable;
  const std::string id = KeepFileLink(std::move(link));
  MakeTempTable(db, name, id, FileLinkTableSql(name, id, source), ForgetFileLink);
}

}  // namespace

// Either a link attribute bit or a nonempty connect text makes a table linked.
bool IsLinked(const TableSchema& table) { return (table.attributes & kLinkKinds) != 0 || !table.connect.empty(); }

// Any text not recognised as ODBC, unknown kinds included, reports dbAttachedTable.
std::int32_t LinkKindOf(std::string_view connect) {
  return KindOf(connect) == LinkKind::Odbc ? dao::dbAttachedODBC : dao::dbAttachedTable;
}

// The attributes play no part here; only the password is dropped.
std::string KeptConnect(const SecretText& connect, std::int32_t) { return WithoutPassword(connect.View()); }

// Without dbAttachSavePWD, or with no password in the text, only the stripped text is stored;
// otherwise SealSecret's output is appended, e.g. "ODBC;DSN=x;PWD=s" becomes the stripped text
// plus ";DAOSEALEDPWD=" and the sealed value.
std::string StoredConnect(const SecretText& connect, std::int32_t attributes) {
  std::string kept = WithoutPassword(connect.View());
  if (!(attributes & dao::dbAttachSavePWD)) return kept;
  std::string text(connect.View());
  const SecretText password = TakeConnectPassword(text);
  sodium_memzero(text.data(), text.size());
  if (password.Empty()) return kept;
  kept.append(";").append(kSealedPassword).append("=").append(SealSecret(password));
  return kept;
}

// Text without the sealed key is used as it is. Otherwise the sealed value runs to the next ';' or
// the end; when it unseals it returns as ;PWD=, and when it does not, the link is opened without a
// password instead of failing here.
SecretText ConnectToUse(std::string_view stored) {
  const std::string key = std::string(";") + kSealedPassword + "=";
  const std::size_t at = stored.find(key);
  if (at == std::string_view::npos) return SecretText(std::string(stored));
  std::string text = WithoutPassword(stored);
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
    // A link whose TEMP table already exists is left as it is, so opening twice remakes nothing.
    if (TempTableExists(db, link.name)) continue;
    // A link whose text is of another kind stays listed and fails when used.
    const SecretText connect = ConnectToUse(link.connect);
    const std::optional<LinkKind> kind = KindOf(connect.View());
    if (kind == LinkKind::Odbc) {
      MakeOdbcTable(db, link.name, OdbcText(connect), link.sourceTable, odbc::ShapeFromText(link.columns));
    } else if (kind == LinkKind::File) {
      FileConnect parts = FileConnectOf(connect);
      MakeFileTable(db, file, link.name,
                    {std::move(parts.file), std::move(parts.password), link.sourceTable,
                     LinkedColumnsFromText(link.columns)});
    }
  }
}

void AppendLink(DatabaseObject& db, const TableSchema& table, const SecretText& connect,
                odbc::OdbcConnection* source) {
  // Both checks come before anything is described or saved.
  if (table.sourceTable.empty()) Throw(dao::errInvalidArgument, "a linked table needs its SourceTableName");
  const LinkKind kind = RequiredKind(connect.View());
  StoredLink stored;
  stored.name = table.name;
  stored.connect = StoredConnect(connect, table.attributes);
  stored.sourceTable = table.sourceTable;
  // Of the table's attributes only these three bits are stored, together with the bit of the
  // link's kind.
  stored.attributes = (table.attributes & (dao::dbAttachSavePWD | dao::dbAttachExclusive | dao::dbHiddenObject)) |
                      LinkKindOf(connect.View());
  if (kind == LinkKind::Odbc) {
    SecretText odbcText = OdbcText(connect);
    // An open source connection describes the table when one is given; otherwise DescribeSource
    // connects with the ODBC text.
    odbc::SourceShape shape = source ? source->Describe(table.sourceTable)
                                     : odbc::DescribeSource(odbcText, table.sourceTable);
    stored.columns = odbc::ShapeText(shape);
    // The source is described before this call, so a failing description leaves the catalog and
    // the TEMP tables unchanged.
    db.ChangeSchema([&](Catalog& catalog) {
      catalog.SaveLink(stored);
      MakeOdbcTable(catalog.Db(), table.name, std::move(odbcText), table.sourceTable, std::move(shape));
    });
    return;
  }
  FileConnect parts = FileConnectOf(connect);
  std::vector<LinkedColumn> columns = DescribeFileSource(parts.file, parts.password, table.sourceTable);
  stored.columns = LinkedColumnsText(columns);
  db.ChangeSchema([&](Catalog& catalog) {
    catalog.SaveLink(stored);
    MakeFileTable(catalog.Db(), db.File(), table.name,
                  {std::move(parts.file), std::move(parts.password), table.sourceTable, std::move(columns)});
  });
}

namespace {

void RefreshOdbcLink(DatabaseObject& db, StoredLink& stored, const SecretText& connect) {
  // The text given with a password, else the one the open link reads
  // through (which may hold the password the link was made with), else the
  // one the file keeps.
  SecretText odbcText;
  // A given text counts as holding a password when stripping it changes it.
  if (!connect.Empty() && KeptConnect(connect, 0) != connect.View()) {
    odbcText = OdbcText(connect);
  } else {
    odbcText = odbc::ConnectOfTable(db.File().GetCatalog().Db(), stored.name);
    // With no text from the open link, a given text without a password is still preferred to the
    // stored one.
    if (odbcText.Empty()) odbcText = OdbcText(connect.Empty() ? ConnectToUse(stored.connect) : connect.Copy());
  }
  odbc::SourceShape shape = odbc::DescribeSource(odbcText, stored.sourceTable);
  stored.columns = odbc::ShapeText(shape);
  db.ChangeSchema([&](Catalog& catalog) {
    catalog.SaveLink(stored);
    MakeOdbcTable(catalog.Db(), stored.name, std::move(odbcText), stored.sourceTable, std::move(shape));
  });
}

void RefreshFileLink(DatabaseObject& db, StoredLink& stored, const SecretText& connect) {
  // The file connect names (else the one kept); its password, else the
  // open link's, else the one the file keeps sealed.
  FileConnect parts = FileConnectOf(connect.Empty() ? ConnectToUse(stored.connect) : connect.Copy());
  // Falls back to the open link's password, then to the sealed one in the stored text; an empty
  // result means no password.
  if (parts.password.Empty()) parts.password = FileLinkOfTable(db.File().GetCatalog().Db(), stored.name).password.Copy();
  if (parts.password.Empty()) parts.password = std::move(FileConnectOf(ConnectToUse(stored.connect)).password);
  std::vector<LinkedColumn> columns = DescribeFileSource(parts.file, parts.password, stored.sourceTable);
  // The stored text is rebuilt from the chosen file and password, so a refresh naming another
  // DATABASE moves the link; the password stays sealed in it only if the stored attributes hold
  // dbAttachSavePWD.
  stored.connect = StoredConnect(FileConnectText(parts.file, parts.password), stored.attributes);
  stored.columns = LinkedColumnsText(columns);
  db.ChangeSchema([&](Catalog& catalog) {
    catalog.SaveLink(stored);
    MakeFileTable(catalog.Db(), db.File(), stored.name,
                  {std::move(parts.file), std::move(parts.password), stored.sourceTable, std::move(columns)});
  });
}

}  // namespace

void RefreshLink(DatabaseObject& db, const std::string& name, const SecretText& given) {
  // A given text holding a sealed password is unsealed here, so it works like one with ;PWD=.
  const SecretText connect = ConnectToUse(given.View());
  std::optional<StoredLink> stored = db.File().GetCatalog().LoadLink(name);
  if (!stored) Throw(dao::errInvalidOperation, name + " is not a linked table");
  // With no text given, the stored link's text decides the kind; a given text decides it
  // otherwise, even when it differs from the stored kind.
  if (RequiredKind(connect.Empty() ? std::string_view(stored->connect) : connect.View()) == LinkKind::Odbc)
    RefreshOdbcLink(db, *stored, connect);
  else
    RefreshFileLink(db, *stored, connect);
}

}  // namespace engine
