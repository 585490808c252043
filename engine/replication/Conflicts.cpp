#include "engine/replication/Conflicts.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>

#include "engine/replication/Replica.h"
#include "engine/storage/Schema.h"

namespace engine::replication {
namespace {

// The change of a row that both files made since they last met and that
// wins: the higher priority, else the later change, else the greater
// ReplicaID.
struct ChangeStamp {
  std::string origin;
  std::int64_t generation = 0;
  double stamp = 0;
  std::int64_t priority = 0;
};

ChangeStamp StampOf(const Statement& row) {
  return {std::string(row.TextAt(1)), row.Int64(2), row.Double(3), row.Int64(4)};
}

bool Wins(const ChangeStamp& a, const ChangeStamp& b) {
  if (a.priority != b.priority) return a.priority > b.priority;
  if (a.stamp != b.stamp) return a.stamp > b.stamp;
  return a.origin > b.origin;
}

// The losing version of a row, kept on the side whose version it was in
// "<table>_Conflict": the table's fields, the row's GUID (s_GUID) and the
// replica that made the change (s_ReplicaID).
void KeepConflict(sqlite3* loser, const TravellingTable& table, const Statement& row) {
  const std::string name = table.name + "_Conflict";
  std::string create = "CREATE TABLE IF NOT EXISTS " + QuoteName(name) + "(\"s_GUID\" TEXT, \"s_ReplicaID\" TEXT";
  Statement types(loser, "SELECT name, type FROM pragma_table_info(?1)");
  types.Bind(1, table.name);
  std::map<std::string, std::string> declared;
  while (types.Step()) declared[std::string(types.TextAt(0))] = std::string(types.TextAt(1));
  for (const std::string& column : table.columns) {
    create.append(", ").append(QuoteName(column));
    const std::string& type = declared[column];
    // The declared type as SQLite keeps it, when it is a plain one.
    if (!type.empty() && std::all_of(type.begin(), type.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '(' || c == ')' || c == ',';
        }))
      create.append(" ").append(type);
  }
  RunSql(loser, create + ")");
  std::string columns = "\"s_GUID\", \"s_ReplicaID\"";
  for (const std::string& column : table.columns) columns.append(", ").append(QuoteName(column));
  Statement insert(loser, "INSERT INTO " + QuoteName(name) + "(" + columns + ") VALUES (" +
                                       Placeholders(2 + table.columns.size()) + ")");
  insert.BindValue(1, sqlite3_column_value(row.get(), 0));
  insert.BindValue(2, sqlite3_column_value(row.get(), 1));
  for (std::size_t i = 0; i < table.columns.size(); ++i)
    insert.BindValue(static_cast<int>(3 + i), sqlite3_column_value(row.get(), kStampColumns + static_cast<int>(i)));
  insert.Run();
}

}  // namespace

// Rows in both deltas: the losing version leaves its delta (and is kept in
// its side's conflict table); one change that reached both files by other
// ways leaves both.
std::size_t ResolveConflicts(sqlite3* a, Scratch& fromA, sqlite3* b, Scratch& fromB,
                             const std::vector<TravellingTable>& tables) {
  std::size_t conflicts = 0;
  for (const TravellingTable& table : tables) {
    const std::string columns = ScratchColumns(table);
    Statement walk(fromB.get(), "SELECT " + columns + " FROM " + QuoteName(table.name));
    Statement find(fromA.get(), "SELECT " + columns + " FROM " + QuoteName(table.name) +
                                    " WHERE \"MSysDaoRepGuid\" = ?1");
    const std::string remove = "DELETE FROM " + QuoteName(table.name) + " WHERE \"MSysDaoRepGuid\" = ?1";
    Statement removeA(fromA.get(), remove);
    Statement removeB(fromB.get(), remove);
    std::vector<std::string> dropA, dropB;
    while (walk.Step()) {
      find.Reset();
      find.BindValue(1, sqlite3_column_value(walk.get(), 0));
      if (!find.Step()) continue;
      const ChangeStamp theirs = StampOf(walk);
      const ChangeStamp mine = StampOf(find);
      const std::string guid(walk.TextAt(0));
      if (theirs.origin == mine.origin && theirs.generation == mine.generation) {
        dropA.push_back(guid);
        dropB.push_back(guid);
        continue;
      }
      ++conflicts;
      const bool aWins = Wins(mine, theirs);
      sqlite3* loser = aWins ? b : a;
      const Statement& losing = aWins ? walk : find;
      if (losing.Int64(5) == 0) KeepConflict(loser, table, losing);
      (aWins ? dropB : dropA).push_back(guid);
    }
    walk.Reset();
    find.Reset();
    for (const std::string& guid : dropA) {
      removeA.Reset();
      removeA.Bind(1, guid);
      removeA.Run();
    }
    for (const std::string& guid : dropB) {
      removeB.Reset();
      removeB.Bind(1, guid);
      removeB.Run();
    }
  }
  return conflicts;
}

}  // namespace engine::replication
