// Whether a file is an SQLite database, asked before SQLite opens it.
//
// SQLite takes an empty file for an empty database and writes one over it
// (deleting a -wal beside it on the way), and makes its -wal and -shm beside
// a file before it finds that it cannot read it. So the engine reads the
// start of the file first: a file that is empty, does not begin "SQLite
// format 3", ends inside its 100-byte header, gives a page size SQLite does
// not allow or ends inside its first page is 3343 ("Unrecognized database
// format"), and nothing is written, made or removed. SQLite writes its files
// in whole pages, and the first page of every database, in WAL mode too,
// holds the header.
//
// The file is read through SQLite's own file layer: closing a descriptor of
// the file would drop every POSIX lock this process holds on it, those of
// SQLite's connections to it among them (another Database on the same file,
// an exclusive one); SQLite's layer keeps such a descriptor open until they
// are released.
#pragma once

#include <string>

#include "engine/storage/DatabasePath.h"
#include "engine/storage/WriteAheadLog.h"

namespace engine {

// The file's header (not valid when the file cannot be read or is no
// database).
DatabaseHeader ReadDatabaseHeader(const std::string& path);

// Throws 3343, naming the file and what is wrong with it, when it is no
// SQLite database. A file that cannot be read is left to the open, which
// says why.
void RefuseUnrecognizedFormat(const DatabasePath& path);

}  // namespace engine
