// The steps of writing a database file whole beside its name and then
// giving it the name: what NewDatabaseFile.h and StagedFile.h share.
#pragma once

#include <cstdint>
#include <string>

#include "engine/storage/DatabasePath.h"

namespace engine {

// DAO's error for a failed step (errno error) of writing path: 3026 for a
// full disk, 3051 for a folder that may not be written or anything else.
[[noreturn]] void ThrowWriteFailure(const DatabasePath& path, int error, const char* step);

// Syncs path's folder, so that a name given in it survives a crash.
void SyncFolder(const DatabasePath& path);

// A random number other than 0: the mark of one new file (WriteAheadLog.h).
std::uint32_t NewFileStamp();

// Renames the file from to path.file, never replacing what holds that name
// (3204 then).
void RenameWithoutReplacing(const std::string& from, const DatabasePath& path);

}  // namespace engine
