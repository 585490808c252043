// Opens a snapshot or forward-only recordset over the rows of an SQLite
// SELECT: the one way in for a table's name, SQL text and query
// definitions alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/com/Ref.h"
#include "platform/ole/Types.h"
#include "engine/storage/FieldValue.h"
#include "engine/storage/Sqlite.h"

namespace engine {

class DatabaseObject;
class RecordsetObject;

// sqliteSelect: SQLite's SQL, written by the engine (names quoted), with
// parameters ?1..?n bound from parameters. The recordset is called name,
// reads its first row now and the others as it moves (SnapshotCursor.h);
// its fields are ResultFields' (cursor/ResultFields.h). A statement that
// SQLite refuses gives its DAO number (SqliteErrorNumber) with SQLite's
// words; 3420 when the database is closed.
Ref<RecordsetObject> OpenSnapshot(DatabaseObject* database, std::string name, std::string_view sqliteSelect,
                                  const std::vector<Value>& parameters, bool forwardOnly);
// The same over a statement already prepared on the database's connection
// (the caller's SQL, session/UserSql.h), bound to ?1..?n from parameters.
// type: what the recordset says it is (a dynaset that cannot keep keys
// reads as a snapshot).
Ref<RecordsetObject> OpenSnapshot(DatabaseObject* database, std::string name, Statement prepared,
                                  std::vector<Value> parameters, bool forwardOnly, SHORT type);
// The same over rows the engine holds apart from the file (a source's
// result copied into an in-memory database of their own, which the
// statement keeps open until it is finalized). types: DAO's type of each
// field where its values cannot say it (a date), 0 to take it by value.
Ref<RecordsetObject> OpenHeldRows(DatabaseObject* database, std::string name, Statement rows, bool forwardOnly,
                                  const std::vector<SHORT>& types);

}  // namespace engine
