// Whether a SELECT's rows are rows of one table, each once, so that a
// dynaset can keep that table's rowids as its keys and read each row through
// its key: the statements the dynaset then runs are made from the SELECT's
// own tree.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/sql/Ast.h"

namespace engine::sql {

struct KeysetSource {
  std::string table;      // the table the rows are of
  std::string qualifier;  // the name that qualifies its columns (alias or table)
};

// The table, for a single SELECT (no UNION, INTO, GROUP BY, HAVING,
// DISTINCT or aggregate) over one table; nothing otherwise.
std::optional<KeysetSource> KeysetSourceOf(const Statement& statement);

// A single SELECT (as above) over an INNER JOIN of two tables on equal
// columns (`ON a.x = b.y [AND a.x2 = b.y2 ...]`): its two sides and the
// columns compared. Each row is one row of a side whose partner's columns
// are a unique key: the caller, who knows the indexes, picks that side.
struct JoinSource {
  KeysetSource left, right;
  std::vector<std::pair<std::string, std::string>> columns;  // left's, right's
};
std::optional<JoinSource> JoinSourceOf(const Statement& statement);

// The keys: the select list becomes the one column qualifier.rowidName;
// WHERE, ORDER BY and TOP stay.
void MakeKeysQuery(Statement& statement, const std::string& qualifier, const std::string& rowidName);

// The rows with their keys: qualifier.rowidName goes first in the select
// list; WHERE, ORDER BY and TOP stay.
void MakeKeyedRowsQuery(Statement& statement, const std::string& qualifier, const std::string& rowidName);

// One row's values: WHERE, ORDER BY and TOP go, so that the written text
// ends with its FROM and the caller adds the key's condition.
void MakeRowQuery(Statement& statement);

// A walk over the rows: MakeRowQuery's, with qualifier.rowidName first in
// the select list (the caller adds the range and the order).
void MakeWalkQuery(Statement& statement, const std::string& qualifier, const std::string& rowidName);

}  // namespace engine::sql
