/*
 * Builds one FieldDef for each result column of a prepared statement. When SQLite traces a column
 * back to a table column, the column copies that table's field definition. Each table's
 * definitions are fetched from the file once per table name. The column then takes the result's
 * own name and its ordinal. TypeByValue later fills in the type only where it is still 0, using
 * the first row's value.
 */
#include "engine/cursor/ResultFields.h"

#include <cstdint>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <string>

#include "platform/ole/TextConversion.h"

namespace engine {

std::vector<FieldDef> ResultFields(DatabaseFile& file, sqlite3_stmt* statement) {
  // Each table's fields, read once.
  std::map<std::string, std::optional<std::vector<FieldDef>>> tables;
  // A table the file does not know is cached as nullopt, so each name asks file.Table only once.
  const auto fieldsOf = [&](const std::string& name) -> const std::vector<FieldDef>* {
    auto found = tables.find(name);
    if (found == tables.end()) {
      std::optional<std::vector<FieldDef>> fields;
      if (const TableSchema* table = file.Table(name)) fields = table->fields;
      found = tables.emplace(name, std::move(fields)).first;
    }
    return found->second ? &*found->second : nullptr;
  };
  const int columns = sqlite3_column_count(statement);
  std::vector<FieldDef> fields;
  fields.reserve(static_cast<std::size_t>(columns));
  for (int column = 0; column < columns; ++column) {
    FieldDef field;
    const char* table = sqlite3_column_table_name(statement, column);
    const char* origin = sqlite3_column_origin_name(statement, column);
    if (table && origin) {
      if (const std::vector<FieldDef>* defined = fieldsOf(table)) {
        // The loop does not break, so if two fields match the origin name, the last one wins.
        for (const FieldDef& candidate : *defined)
          if (SameName(candidate.name, origin)) field = candidate;
      }
    }
    const char* name = sqlite3_column_name(statement, column);
    // SQLite returns a null column name only when it runs out of memory, hence bad_alloc.
    if (!name) throw std::bad_alloc();
    field.name = name;
    field.ordinalPosition = static_cast<std::int16_t>(column);
    fields.push_back(std::move(field));
  }
  return fields;
}

void TypeByValue(FieldDef& field, const ValueView& first) {
  // A type already taken from a table's field is kept.
  if (field.type != 0) return;
  switch (first.kind) {
    case Value::Kind::Integer:
      // 3000000000 is above 2147483647, so it becomes Double. Negative values down to -2147483648
      // stay Long.
      field.type = first.integer >= std::numeric_limits<std::int32_t>::min() &&
                           first.integer <= std::numeric_limits<std::int32_t>::max()
                       ? dao::dbLong
                       : dao::dbDouble;
      return;
    case Value::Kind::Real: field.type = dao::dbDouble; return;
    case Value::Kind::Blob: field.type = dao::dbLongBinary; return;
    case Value::Kind::Text:
      // Length is counted in UTF-16 units, not UTF-8 bytes. 200 two-byte characters make 400 bytes
      // but only 200 units, so the field is Text.
      field.type = Utf8ToUtf16(first.bytes).size() > 255 ? dao::dbMemo : dao::dbText;
      return;
    case Value::Kind::Null: field.type = dao::dbText; return;
  }
}

}  // namespace engine
