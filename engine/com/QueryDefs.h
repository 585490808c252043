// A database's query definitions: its QueryDefs collection and the
// Database members that make, open and delete them (CreateQueryDef,
// OpenQueryDef, DeleteQueryDef).
//
// The collection lists the file's stored queries in the order they were
// made, and reads the list again at each call when the file's list changed
// (through any object, or a rollback), keeping the members whose names
// stay. Append stores a query definition of the same database that is not
// stored yet (CreateQueryDef without a name, named since); Delete removes
// a stored query (3265 when there is none).
#pragma once

#include <string>

#include "engine/com/QueryDefObject.h"
#include "engine/com/Ref.h"
#include "platform/dao/DaoInterfaces.h"

namespace engine {

class DatabaseObject;

// The QueryDefs collection of db, for an out-pointer.
dao::QueryDefs* NewQueryDefs(DatabaseObject* db);
// A new query definition: stored at once when name is not empty (3012 when
// a table or a query has it), else temporary.
Ref<QueryDefObject> CreateQueryDef(DatabaseObject* db, const std::string& name, const std::string& sql);
// The stored query called name (3265 when there is none).
Ref<QueryDefObject> OpenQueryDef(DatabaseObject* db, const std::string& name);
// Deletes the stored query called name (3265 when there is none).
void DeleteQueryDef(DatabaseObject* db, const std::string& name);

}  // namespace engine
