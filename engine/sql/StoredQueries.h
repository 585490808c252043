// Stored queries named where a table may stand: `FROM Query1`, a join with
// one, one inside a sub-query. Each becomes a sub-query of its own text,
// under its name (or the alias given), so SQLite sees one statement; the
// stored query's PARAMETERS join the statement's.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/sql/Ast.h"

namespace engine::sql {

// The text of the stored query called name, or nothing when there is none.
using QueryLookup = std::function<std::optional<std::string>(std::string_view name)>;

// Throws DaoException 3103 for a query that names itself (directly or
// through others), the parser's errors for a stored text that does not
// read, and 3219 for a stored query that gives no rows named as a table.
void ExpandStoredQueries(Statement& statement, const QueryLookup& lookup);

}  // namespace engine::sql
