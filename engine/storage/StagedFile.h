// A database file that SQLite writes under a hidden name in the folder of
// the name it is meant for (".<name>.<purpose>-XXXXXX", made empty here),
// and that takes that name only when it is whole: synced, then renamed
// without replacing anything (3204 when the name was taken meanwhile), then
// the folder synced. Until then, and when anything fails, it is removed
// with the companions SQLite made for it, so a kill or a failure at any
// moment leaves no file under the name, only (for a kill) a hidden one.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <string>

#include "engine/storage/DatabasePath.h"
#include "engine/storage/Sqlite.h"

namespace engine {

class StagedFile {
 public:
  StagedFile(const DatabasePath& destination, const char* purpose);
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();

  // The hidden name, for SQLite (an absolute path).
  const std::string& Name() const { return name_; }
  // Fills the file with a copy of the database open on source (VACUUM INTO).
  void CopyFrom(sqlite3* source);
  // Runs edit on the copy in one transaction, which also gives the copy a
  // mark of its own (no log of the source's can pass for the new file's);
  // then turns its journal to WAL.
  void Edit(const std::function<void(Connection& copy)>& edit);
  // Gives the file its name; the connections SQLite had on it are closed.
  void Install();

 private:
  DatabasePath destination_;
  std::string name_;
  bool installed_ = false;
};

}  // namespace engine
