// What a statement is, in DAO's words: its QueryDef.Type and whether it
// gives rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/sql/Ast.h"

namespace engine::sql {

// dao::dbQSelect, dbQSetOperation (a UNION), dbQAppend, dbQUpdate,
// dbQDelete, dbQMakeTable (SELECT ... INTO) or dbQDDL.
std::int16_t QueryTypeOf(const Statement& statement);

// A SELECT without INTO, or a UNION: it gives rows, and Execute refuses it.
bool ReturnsRecords(const Statement& statement);

// CREATE, ALTER or DROP: it changes definitions, not rows.
bool IsDefinition(const Statement& statement);

// The table whose rows an INSERT or UPDATE writes (for an UPDATE over a
// join, the one its first assignment names, else the first), with the
// fields an UPDATE sets; nothing for other statements.
struct ChangedRows {
  std::string table;
  bool update = false;
  std::vector<std::string> columns;
};
std::optional<ChangedRows> RowsWritten(const Statement& statement);

}  // namespace engine::sql
