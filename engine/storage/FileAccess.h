// How a database file is opened: for writing, or only for reading.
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
//
// SQLite is given the absolute path (DatabasePath.h), never a URI made of
// the user's name: the immutable open is the one URI, and the engine makes
// it, escaping what a URI gives meaning to. The path may not pass through a
// symbolic link (SQLITE_OPEN_NOFOLLOW): DatabasePath resolved them, and
// SQLite must use the companions the engine looked at.
#pragma once

#include <string>

#include "engine/storage/DatabasePath.h"

namespace engine {

struct FileAccess {
  bool readOnly = false;
  std::string name;  // what to give sqlite3_open_v2: the path or the engine's URI
  int flags = 0;     // its SQLITE_OPEN_* flags
};

FileAccess ChooseFileAccess(const DatabasePath& path, bool readOnlyAsked);

// A file the engine has just made, for writing.
FileAccess NewFileAccess(const DatabasePath& path);

}  // namespace engine
