// A new database file is written in one go from the image of an empty
// database that already holds the engine's catalog (with kNewFileProperties)
// and is marked for write-ahead logging: one write and one sync, where building it through
// SQLite would take a rollback journal, three syncs and a commit per
// catalog table. The build makes the image with the SQLite in use
// (engine/tools/MakeNewFileImage.cpp).
#pragma once

#include <string>

namespace engine {

// Writes the new file at path and syncs it: 3204 when something exists
// there, 3044 when it cannot be made, 3026 when the disk is full. A failed
// write leaves nothing behind. The folder is not synced here: SQLite syncs
// it when it makes the file's write-ahead log, at the file's first commit.
// Until then a loss of power can lose the new, empty file, never leave it
// corrupt, as it can lose the last commits of any file (DatabaseFile.h).
void WriteNewDatabaseFile(const std::string& path);

}  // namespace engine
