// The tests' way to run a DAO statement through the writer on a connection
// set up for it: its rows as "a|b;c|d" (Null for Null), or "error: " and
// SQLite's message. values are bound by parameter name, as text.
#pragma once

#include <sqlite3.h>

#include <map>
#include <string>

#include "engine/sql/Parser.h"
#include "engine/sql/SqliteWriter.h"

namespace sqltest {

inline std::string RunDaoSql(sqlite3* db, const std::string& dao, const std::map<std::string, std::string>& values = {}) {
  const engine::sql::WrittenSql written = engine::sql::WriteSqlite(engine::sql::Parse(dao));
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, written.sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    return std::string("error: ") + sqlite3_errmsg(db);
  for (std::size_t i = 0; i < written.parameters.size(); ++i) {
    const auto value = values.find(written.parameters[i]);
    if (value != values.end())
      sqlite3_bind_text(statement, static_cast<int>(i + 1), value->second.c_str(), -1, SQLITE_TRANSIENT);
  }
  std::string rows;
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    if (!rows.empty()) rows += ';';
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      if (column > 0) rows += '|';
      const auto* text = sqlite3_column_text(statement, column);
      rows += text == nullptr ? "Null" : reinterpret_cast<const char*>(text);
    }
  }
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE) return std::string("error: ") + sqlite3_errmsg(db);
  return rows;
}

}  // namespace sqltest
