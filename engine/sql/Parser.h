// DAO's SQL read into a tree (Ast.h). The grammar is at the top of
// Parser.cpp. Errors are DaoExceptions with DAO's numbers: 3075 for an
// expression (with its text), 3129-3145 for the clause at fault, 3142 for
// text after the statement's end, 3289-3295 for DDL, 3259 for a type name.
#pragma once

#include <string_view>

#include "engine/sql/Ast.h"

namespace engine::sql {

Statement Parse(std::string_view sql);

// A condition as Find and Filter take it: a WHERE clause without WHERE,
// and nothing after it (3075 with DAO's words otherwise).
ExprPtr ParseCondition(std::string_view text);

// A field's validation rule: a condition whose comparisons may leave their
// left operand out, which is then the field (">0 And <1000" is
// "[field] > 0 And [field] < 1000").
ExprPtr ParseRule(std::string_view text, std::string_view field);

}  // namespace engine::sql
