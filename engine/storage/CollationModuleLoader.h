// For programs outside the engine that open its files through SQLite's C API
// (the project's checks): loads libdaocollation.so (CollationModule.cpp)
// into a connection, which then compares text as the engine does. Without
// it, SQLite reads the files but refuses what compares their text (sorting
// or comparing a text column, writing to a table with a text index,
// PRAGMA integrity_check of such an index): "no such collation sequence".
#pragma once

#include <sqlite3.h>

#include <string>

namespace engine {

// Loads the module at path into db; false, with why in *error, when it
// cannot.
inline bool LoadCollationModule(sqlite3* db, const std::string& path, std::string* error) {
  char* message = nullptr;
  if (sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr) == SQLITE_OK &&
      sqlite3_load_extension(db, path.c_str(), nullptr, &message) == SQLITE_OK)
    return true;
  *error = "cannot load the text collation " + path + ": " + (message ? message : sqlite3_errmsg(db));
  sqlite3_free(message);
  return false;
}

}  // namespace engine
