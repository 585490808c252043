// The fields of a SELECT's result as DAO shows them: names and types.
//
// A column that comes straight from a table's column (SQLite's column
// metadata: sqlite3_column_table_name, sqlite3_column_origin_name) takes that
// field's definition (DatabaseFile::Table), so a Long stays a Long, a Date a
// Date, a Boolean a Boolean, under the column's own name (its alias). SQLite
// declares a type only for such columns, so every other column (an
// expression, a column of a table the engine does not list, the rowid) is
// typed by its value in the first row: Long for an integer that fits 32
// bits, Double for a larger one or a real, Text for text up to 255
// characters and Memo for longer, Long Binary for bytes; Text when the first
// row holds Null or there is no row. Names are SQLite's (a repeated name
// stays repeated; lookups by name find the first).
#pragma once

#include <vector>

#include "engine/session/DatabaseFile.h"
#include "engine/storage/FieldValue.h"
#include "engine/storage/Schema.h"

namespace engine {

// The columns of statement (prepared, not stepped); the type of a column
// that does not come from a table's field is left 0, for TypeByValue.
// Reading the definitions makes the connection's other cursors give up
// their reads (DatabaseFile::Table).
std::vector<FieldDef> ResultFields(DatabaseFile& file, sqlite3_stmt* statement);
// Gives a field left untyped the type of its first row's value.
void TypeByValue(FieldDef& field, const ValueView& first);

}  // namespace engine
