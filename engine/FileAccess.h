// How an existing database file is opened: for writing, or only for reading.
//
// SQLite writes a WAL-mode database through its -wal and -shm files beside
// it, so a file is written only when both the file and its folder may be
// written. Otherwise, or when the caller asked, the file opens for reading:
// the first write is then refused (3027), not the open.
//
// Reading in a folder that cannot be written: SQLite cannot make the -shm
// file there. When no -wal file is present, every committed change is in the
// file itself and it opens immutable (no locks, no -shm). When a -wal file
// is present, its committed changes belong to the database, so it opens
// through it (which needs its -shm file) and never around it.
#pragma once

#include <string>

namespace engine {

struct FileAccess {
  bool readOnly = false;
  std::string name;  // what to give sqlite3_open_v2: the path or a URI
  int flags = 0;     // its SQLITE_OPEN_* flags
};

FileAccess ChooseFileAccess(const std::string& path, bool readOnlyAsked);

}  // namespace engine
