// Compacting: a database file copied whole into a new file, page by page as
// SQLite rebuilds it (VACUUM INTO): every table with its rows and counters'
// next values, every index, the engine's catalogue (fields, indexes, stored
// queries, properties), in pages written afresh without free space. The
// source is left as it was; it must be open nowhere (3356). The new file
// gets its own mark (WriteAheadLog.h), the locale and version asked for,
// and takes its name only when whole (StagedFile.h): a failure or a kill
// leaves no file under it.
#pragma once

#include <optional>
#include <string>

#include "engine/security/Secrets.h"

namespace engine {

struct CompactRequest {
  std::string source, destination;      // names as OpenDatabase and CreateDatabase take them
  std::optional<std::string> locale;    // the new file's Locale; the source's when none
  std::optional<std::string> version;   // the new file's Version; the source's when none
  // The source's password, checked when it has one (3031); a source without
  // one takes any.
  SecretText sourcePassword;
  // The new file's password hash (none: no password) when setPassword, else
  // the source's is kept.
  bool setPassword = false;
  std::optional<std::string> passwordHash;
};

// 3204 when the destination (or a companion of its name) exists, 3356 when
// the source is open, the open's and the disk's errors as elsewhere.
void CompactDatabaseFile(const CompactRequest& request);

}  // namespace engine
