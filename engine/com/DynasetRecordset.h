// Opens dynaset recordsets: over a table by its name, or over the caller's
// SQL when each of its rows is one row of one table (sql/Keyset.h). The
// keys (rowids) are read whole at open, no value with them; each row's
// values are read through its key as the recordset reads them
// (cursor/DynasetCursor.h). Snapshots of such rows are opened the same
// way, frozen on the read taken at open.
//
// Updatable unless the database or the options (dbReadOnly) say read-only;
// a field that is an expression is not (3164). dbAppendOnly opens with no
// rows: the rows added through it are its rows.
#pragma once

#include <string>

#include "engine/com/Ref.h"
#include "engine/session/UserSql.h"
#include "engine/storage/Schema.h"

namespace engine {

class DatabaseObject;
class RecordsetObject;

// The order a table's rows are walked in when nothing else orders them:
// its primary key, else its rowid; SQL after ORDER BY, empty for none.
std::string KeyOrder(const TableSchema& table);

// "SELECT <every field> FROM table WHERE rowid = ?1": the row Edit copies
// and Update checks.
std::string BaseRowSql(const TableSchema& table);

// snapshot: the keys and rows frozen at open (DynasetCursor's Freeze): a
// snapshot that holds only its keys, read-only.
Ref<RecordsetObject> OpenTableDynaset(DatabaseObject* database, const TableSchema& table, long options,
                                      bool snapshot = false);

// Null when the statement's rows are not one table's: the caller opens it
// another way. statement: prepared on the database's connection.
Ref<RecordsetObject> OpenSqlDynaset(DatabaseObject* database, const std::string& name, const UserSql& statement,
                                    const UserSql::Arguments& arguments, long options, bool snapshot = false);

}  // namespace engine
