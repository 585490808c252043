// CREATE, ALTER and DROP statements of DAO's SQL, carried out through the
// engine's catalogue (storage/Catalog.h), so that TableDefs and Indexes show
// them as if they had been made through the objects.
#pragma once

#include "engine/sql/Ast.h"

namespace engine {

class DatabaseObject;

// Throws DaoException with DAO's numbers: 3010 for a table that exists,
// 3078 (3371) for one that does not, 3283 for a second primary key, 3284 for
// an index name taken, 3191 for a field defined twice, 3265 for a missing
// field or index, 3251 for what the engine does not offer yet (relations).
void RunDefinition(DatabaseObject& database, const sql::Statement& statement);

}  // namespace engine
