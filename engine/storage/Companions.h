// The files SQLite keeps beside a database: "-wal" (its write-ahead log),
// "-shm" (the log's index in shared memory) and "-journal" (a rollback
// journal). SQLite makes what they hold part of the database when it opens
// the file, and may rewrite or delete them; so the engine looks at them
// first, and refuses, touching nothing, where they are not the file's own.
// Nothing of a user's is deleted to make room.
#pragma once

#include "engine/storage/DatabasePath.h"

namespace engine {

// For CreateDatabase: 3204 when the file or any companion of its name
// exists. Companions without their file are left by a database of that
// name whose file is gone; a new file would take over what they hold.
void RefuseTakenName(const DatabasePath& path);

// For OpenDatabase, 3051 naming the companion when:
// - one is a symbolic link, a folder or anything but a plain file;
// - a -journal exists at all: the engine's files are always in WAL mode,
//   for which SQLite writes no rollback journal, so one beside the file was
//   left by another database, or by a program that took the file out of
//   WAL mode; the engine cannot tell which, and replaying the wrong one
//   damages the file;
// - the -wal belongs to another database (WriteAheadLog.h).
void RefuseForeignCompanions(const DatabasePath& path);

}  // namespace engine
