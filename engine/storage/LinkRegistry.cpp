/*
 * Reads SQLite module arguments, and finds a TEMP virtual table's link id by searching the CREATE
 * statement that SQLite keeps for it.
 */
#include "engine/storage/LinkRegistry.h"

#include "engine/storage/Sqlite.h"

namespace engine {

std::string ModuleArgument(std::string_view argument) {
  // A quoted literal loses its outer quotes, and a doubled quote inside becomes one: 'it''s' gives
  // it's. The ++i skips the second quote of each pair.
  if (argument.size() < 2 || argument.front() != '\'' || argument.back() != '\'') return std::string(argument);
  std::string text;
  for (std::size_t i = 1; i + 1 < argument.size(); ++i) {
    text += argument[i];
    if (argument[i] == '\'') ++i;
  }
  return text;
}

std::string LinkIdOfTable(sqlite3* db, std::string_view table, std::string_view module) {
  // Only TEMP tables are searched, and the name matches regardless of case.
  Statement query(db, "SELECT sql FROM sqlite_temp_master WHERE type='table' AND name=?1 COLLATE NOCASE");
  query.Bind(1, table);
  if (!query.Step()) return {};
  // ... USING <module>('<id>', ...): an id has no quote of its own.
  const std::string_view sql = query.TextAt(0);
  const std::string opening = std::string(module) + "('";
  const std::size_t start = sql.find(opening);
  if (start == std::string_view::npos) return {};
  const std::size_t from = start + opening.size();
  // The id ends at the first quote after "('", which holds only because ids contain no quote.
  const std::size_t end = sql.find('\'', from);
  if (end == std::string_view::npos) return {};
  return std::string(sql.substr(from, end - from));
}

}  // namespace engine
