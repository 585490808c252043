// The rows one replica sends another, carried as an SQLite changeset (the
// session extension): the sender writes them into tables of a scratch
// database in memory whose primary key is the row's GUID (the users'
// tables have none SQLite's sessions could use), with the change's stamp
// beside the values; the session's changeset of those inserts is what
// travels, and the receiver applies it to a scratch database of the same
// tables, from which Exchange.h merges the rows into the file.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/storage/Sqlite.h"

// The session extension's object (Changeset.cpp includes its declarations).
struct sqlite3_session;

namespace engine::replication {

// A replicated table as it travels: its name and the columns both sides
// have, in the sender's order.
struct TravellingTable {
  std::string name;
  std::vector<std::string> columns;
};

// The scratch table's columns before the values: the row's GUID, the
// replica and generation of its last change, when, its priority, whether it
// is a deletion.
inline constexpr int kStampColumns = 6;

// A scratch database in memory holding tables' travelling rows.
class Scratch {
 public:
  // watched: a session records every row written into it.
  Scratch(const std::vector<TravellingTable>& tables, bool watched);
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch();

  sqlite3* get() const { return db_.get(); }
  // The session's changeset: every row written since it was made.
  std::string Changeset() const;
  // Writes a changeset's rows into these tables (made as the sender's).
  void Apply(const std::string& changeset);

 private:
  Connection db_;
  ::sqlite3_session* session_ = nullptr;
};

// "?1, ?2, ... ?count".
std::string Placeholders(std::size_t count);

// The scratch table's SQL select list: the stamp columns then the values.
std::string ScratchColumns(const TravellingTable& table);

}  // namespace engine::replication
