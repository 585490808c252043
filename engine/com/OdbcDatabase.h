// A database opened on an ODBC source (OpenDatabase with an "ODBC;..."
// connect text): an engine database in a private temporary file, removed at
// its close, whose TableDefs are links to the source's tables (LinkedTables.h),
// made at open, so the engine's recordsets and SQL run over them. Execute
// with dbSQLPassThrough sends its text to the source as is, and links the
// tables it made.
#pragma once

#include <string>
#include <string_view>

#include "engine/com/Ref.h"
#include "engine/security/Secrets.h"

namespace engine {

class DatabaseObject;
class WorkspaceObject;

// Whether connect is an ODBC connect text ("ODBC;...").
bool IsOdbcConnect(std::string_view connect);

Ref<DatabaseObject> OpenOdbcDatabase(WorkspaceObject* workspace, const std::string& name, SecretText connect,
                                     bool readOnly);

// Sends sql as is to the source of connect ("ODBC;...": 3251 for another
// kind; 3146 when it fails); on a database opened on an ODBC source, links
// the tables the source has that it does not list yet.
void PassThrough(DatabaseObject& db, const std::string& sql, const SecretText& connect);

class RecordsetObject;

// Sends sql as is to the source of connect and gives its rows as a
// read-only snapshot (forward-only when type or options ask for it; a
// table-type recordset is 3219, as any on a source's rows), read whole into
// memory at once, so that the source's statement ends with the call; 3064
// when the SQL gives no rows. QueryTimeout bounds the call (3059).
Ref<RecordsetObject> OpenPassThrough(DatabaseObject& db, const std::string& name, const std::string& sql,
                                     const SecretText& connect, long type, long options);

}  // namespace engine
