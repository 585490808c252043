// Tables of an ODBC source as SQLite virtual tables (module "dao_odbc"), so
// that the engine's recordsets and SQL read and write them as they do the
// file's own tables.
//
// A link (connect text, source table, its columns and key) is kept here
// under an opaque id; the table is made with
//   CREATE VIRTUAL TABLE temp."name" USING dao_odbc('<id>', '<source table>')
// so the connect text, which may hold a password, never appears in SQL text
// (nor in sqlite_temp_schema). The columns are the link's stored list: opening
// the table asks the server nothing; the ODBC connection is made at the
// table's first use, one per table and SQLite connection.
//
// Reads: a SELECT of the columns, or with equality on the key (or the rowid)
// a SELECT ... WHERE key = ? with the value bound; statements are prepared
// once per table and reused. The rowid is the source's unique key of one
// whole-number column; a table without one reads with row numbers as rowids
// and refuses writes (3027, as DAO makes such tables read-only). Writes are
// INSERT, UPDATE and DELETE prepared once per table with bound values.
// SQLite's transactions are the source's: the first write in one turns
// autocommit off, SQLite's commit and rollback end the source's transaction,
// and SQLite's savepoints (BeginTrans levels, a statement's own) are SAVEPOINT
// statements on the source.
//
// Failures reach SQLite as the engine's raised errors (kRaisedMark), which
// the engine's statements turn back into DAO's: 3151 for a connection,
// 3146 with the driver's diagnostic for any other call, 3059 when cancelled.
#pragma once

#include <string>
#include <string_view>

#include "engine/odbc/OdbcConnection.h"
#include "engine/security/Secrets.h"

struct sqlite3;

namespace engine::odbc {

inline constexpr std::string_view kOdbcModule = "dao_odbc";

struct LinkDefinition {
  SecretText connect;  // ODBC's connect text, without DAO's "ODBC;"
  std::string sourceTable;
  SourceShape shape;
};

// Makes the module known to db (once per connection).
void RegisterOdbcModule(sqlite3* db);

// Keeps link until ForgetLink (or the drop of a table made over it) and
// gives its id.
std::string KeepLink(LinkDefinition link);
void ForgetLink(std::string_view id);

// The connect text (ODBC's, with its password) of the link that db's TEMP
// table of the name reads through; empty when there is none.
SecretText ConnectOfTable(sqlite3* db, std::string_view table);

// The statement that makes table (in temp) over the kept link id.
std::string LinkTableSql(std::string_view table, std::string_view id, std::string_view sourceTable);

// The source table's columns and key, read through a connection of its own.
SourceShape DescribeSource(const SecretText& connect, std::string_view sourceTable);

}  // namespace engine::odbc
