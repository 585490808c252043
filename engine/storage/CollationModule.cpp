// libdaocollation.so: a loadable SQLite extension that gives other programs
// the engine's text collation (Collation.h), so that they can check, sort and
// write the engine's files as the engine does:
//   sqlite3 -cmd '.load /path/to/libdaocollation.so' Rapalo.mdb 'PRAGMA integrity_check'
// SQLite finds sqlite3_daocollation_init by the file's name.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "engine/storage/Collation.h"

extern "C" __attribute__((visibility("default"))) int sqlite3_daocollation_init(sqlite3* db, char**,
                                                                                const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  return sqlite3_create_collation_v2(db, engine::kTextCollation, SQLITE_UTF8, nullptr,
                                     &engine::TextCollation::CompareForSqlite, nullptr);
}
