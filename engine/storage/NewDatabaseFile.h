// A new database file, written whole before it takes its name.
//
// The file is written from the image of an empty database that already
// holds the engine's catalog (with kNewFileProperties) and is marked for
// write-ahead logging (one write, where building it through SQLite would take
// a rollback journal, three syncs and a commit per catalog table); the build
// makes the image with the SQLite in use (engine/tools/MakeNewFileImage.cpp).
// Each new file gets a random mark of its own (WriteAheadLog.h).
//
// It is written to an unnamed temporary file in the database's folder
// (O_TMPFILE; where the file system has none, a hidden named one, ".<name>.new-XXXXXX"),
// synced, and linked under its name only if that name is still free, so
// that "Database already exists" and the making are one step; then the
// folder is synced. A kill or a full disk at any moment leaves no file or
// the whole one: one sync of the file and one of the folder.
#pragma once

#include <sys/types.h>

#include "engine/storage/DatabasePath.h"

namespace engine {

// Which file a create made, so that a failed create removes that file and
// nothing else.
struct MadeFile {
  dev_t device = 0;
  ino_t inode = 0;
};

// Writes the new file at path.file: 3204 when the name is taken, 3051 when
// the folder may not be written, 3026 when the disk is full. A failure
// leaves nothing behind.
MadeFile WriteNewDatabaseFile(const DatabasePath& path);

// Removes what a create that failed after WriteNewDatabaseFile made: the
// -wal and -shm SQLite made for the new file (none was there before it,
// Companions.h), then the file, when the name still holds the one made.
void RemoveNewDatabaseFile(const DatabasePath& path, const MadeFile& made) noexcept;

}  // namespace engine
