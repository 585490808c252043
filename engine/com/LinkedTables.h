// Linked tables of a database: tables of an ODBC source ("ODBC;...") or of
// another engine file (";DATABASE=path", an empty type) that the file lists
// among its TableDefs (MSysDaoLinks, storage/Catalog.h) and whose rows stay
// the source's. Each is a TEMP virtual table of the link's name on the
// file's connection (odbc/OdbcTableModule.h, session/FileLinkModule.h), made
// whenever the database opens, so the engine's recordsets and SQL use it as
// any table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/security/Secrets.h"
#include "engine/storage/Schema.h"
#include "platform/dao/DaoConstants.h"

namespace engine {

// The attribute that tells a link's kind: an ODBC source's or an engine file's.
inline constexpr std::int32_t kLinkKinds = dao::dbAttachedODBC | dao::dbAttachedTable;
// The attributes a link may be given.
inline constexpr std::int32_t kLinkAttributes = kLinkKinds | dao::dbAttachSavePWD | dao::dbAttachExclusive;

class DatabaseFile;
class DatabaseObject;
namespace odbc {
class OdbcConnection;
}

// Whether the table is a link to another source.
bool IsLinked(const TableSchema& table);

// The kind attribute of a link made with connect (kLinkKinds): dbAttachedODBC
// for "ODBC;...", dbAttachedTable for any other.
std::int32_t LinkKindOf(std::string_view connect);

// The connect text that a link's Connect reads back: never with a password
// (nor a sealed one). attributes: unused, kept for the callers' symmetry
// with StoredConnect.
std::string KeptConnect(const SecretText& connect, std::int32_t attributes);

// The connect text the file keeps for a link: without its password, unless
// attributes ask for dbAttachSavePWD, which keeps the password sealed with
// the user's own key (security/SealedSecrets.h), never as text.
std::string StoredConnect(const SecretText& connect, std::int32_t attributes);

// The text a link reads through, from the one the file keeps: its sealed
// password opened when this user's key opens it, else none.
SecretText ConnectToUse(std::string_view stored);

// Makes the TEMP tables of the file's links on its connection (those not
// made yet); asks no source anything.
void OpenLinks(DatabaseFile& file);

// Links table (its name, attributes and SourceTableName) to the source of
// connect ("ODBC;DSN=...;UID=...;PWD=..." or "ODBC;DRIVER=...;...", or
// ";DATABASE=path;PWD=..." for a table of another engine file): reads the
// source table's columns (ODBC: 3151 when the source cannot be reached, 3146
// for a table it does not have; a file: 3024 for a name that is no file, 3031
// for its wrong password, 3011 for a table it does not have), keeps the link
// in the file and makes its TEMP table. 3251 for a connect text of another
// kind. source: a connection to the ODBC source of connect already open, to
// read the columns through (a database on a source links all its tables).
void AppendLink(DatabaseObject& db, const TableSchema& table, const SecretText& connect,
                odbc::OdbcConnection* source = nullptr);

// Reads the source table's columns again, with the connect text the link
// keeps (or connect, when given: the TableDef's own, with its password; a
// file link takes the file connect names, and its password from connect,
// else from the open link, else from what the file keeps).
void RefreshLink(DatabaseObject& db, const std::string& name, const SecretText& connect);

}  // namespace engine
