// A database file that one connection holds alone, for work on the whole
// file (compacting, repairing): it opens only when no other connection, of
// this process or another, has the file open (3356 otherwise: SQLite's
// exclusive lock, which an open WAL connection anywhere keeps from being
// taken), and keeps everyone else out until it goes. The connection has the
// engine's collation and functions, which the file's indexes and
// definitions may name. A file that cannot be written is read as it is.
#pragma once

#include <string>

#include "engine/storage/DatabasePath.h"
#include "engine/storage/Sqlite.h"

namespace engine {

// Gives a connection the engine's functions and the fields' rules, which a
// file's definitions may name.
void UseEngineFunctions(sqlite3* db);

class WholeFile {
 public:
  // name as OpenDatabase takes it (3024, 3044, 3343, 3051 as there).
  explicit WholeFile(const std::string& name);

  sqlite3* get() const { return connection_.get(); }
  Connection& Db() { return connection_; }
  const DatabasePath& Path() const { return path_; }
  bool ReadOnly() const { return readOnly_; }
  // Closes the connection (checkpointing its log into the file).
  void Close() { connection_.Close(); }

 private:
  DatabasePath path_;
  bool readOnly_ = false;
  Connection connection_;
};

}  // namespace engine
