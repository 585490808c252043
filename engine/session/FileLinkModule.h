// Tables of another engine file as SQLite virtual tables (module
// "dao_file"), so that the engine's recordsets and SQL read and write a
// table linked with ";DATABASE=path" as they do the file's own tables.
//
// A link (the other file's name as the user gave it, its database password,
// the source table and its columns) is kept under an opaque id
// (storage/LinkRegistry.h); the table is made with
//   CREATE VIRTUAL TABLE temp."name" USING dao_file('<id>', '<source table>')
// so the password is in no SQL text and no schema. Opening the table reads
// nothing of the other file (the columns are the link's); the other file is
// opened at the first use of one of its tables, through one connection that
// the SQLite connection's links to it share (so that a transaction over
// several is one of the other file's), set up as the engine sets up its own (collation,
// functions, fields' rules, WAL): a name that is no file is 3024 "Could not
// find file '<name>'.", a wrong password 3031, a lost source table 3011. A
// relative name is resolved at that open, against the current folder.
//
// Reads: SELECT rowid and the columns; equality on the rowid (or on the
// source's INTEGER PRIMARY KEY, which is the rowid) is sent as WHERE rowid=?
// bound, equality on another column as WHERE "column"=? bound (SQLite checks
// it again); one statement per shape prepared once per table and reused.
// The rowid is the source table's. Writes are INSERT, UPDATE and DELETE by
// the rowid, prepared once per table, values bound as SQLite gives them. The
// other file's constraints, relations and rules refuse with their own DAO
// errors, carried through SQLite as raised errors (storage/Errors.h).
//
// The other file's rules that the engine holds rather than SQLite's schema
// (Required, AllowZeroLength, a text's size, a key's Null, validation rules:
// session/RowRules.h) are TEMP triggers of the link's own connection, so
// every row written through the link meets them with their DAO errors.
//
// Transactions: the first write within the workspace's transaction
// (BeginTrans) begins one (BEGIN IMMEDIATE) on the other file, committed and
// rolled back with it. Outside one, the engine's own transaction of the
// linking file (committed later, session/DatabaseFile.h) is not the other
// file's: a write there is in the other file at once, a statement's writes
// at the statement's end. The linking connection's savepoints (BeginTrans
// levels, a statement's own) are savepoints there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/security/Secrets.h"

struct sqlite3;

namespace engine {

inline constexpr std::string_view kFileLinkModule = "dao_file";

struct LinkedColumn {
  std::string name;
  std::string declared;  // the type SQLite is told, in SqlTypeOf's words (storage/Schema.h)
};

struct FileLinkDefinition {
  std::string file;      // as the user gave it
  SecretText password;   // the other file's database password, if any
  std::string sourceTable;
  std::vector<LinkedColumn> columns;
};

// The connection a link is made on, as the module asks it.
class LinkingConnection {
 public:
  // Whether its transaction is the workspace's (BeginTrans), not one the
  // engine commits on its own.
  virtual bool InExplicitTransaction() const = 0;

 protected:
  LinkingConnection() = default;
  ~LinkingConnection() = default;
};

// Makes the module known to db, linking's connection (once per connection;
// linking outlives it).
void RegisterFileLinkModule(sqlite3* db, const LinkingConnection& linking);

// Keeps link until ForgetFileLink (or the drop of a table made over it) and
// gives its id.
std::string KeepFileLink(FileLinkDefinition link);
void ForgetFileLink(std::string_view id);

// The statement that makes table (in temp) over the kept link id.
std::string FileLinkTableSql(std::string_view table, std::string_view id, std::string_view sourceTable);

// The link that db's TEMP table of the name reads through (its file and
// password); file empty when there is none.
FileLinkDefinition FileLinkOfTable(sqlite3* db, std::string_view table);

// The source table's columns, read through a connection of their own, the
// password checked (3024, 3031, 3011 as above).
std::vector<LinkedColumn> DescribeFileSource(const std::string& file, const SecretText& password,
                                             std::string_view sourceTable);

// The columns as MSysDaoLinks keeps them, and back.
std::string LinkedColumnsText(const std::vector<LinkedColumn>& columns);
std::vector<LinkedColumn> LinkedColumnsFromText(std::string_view text);

}  // namespace engine
