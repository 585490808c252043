// A virtual table's methods as SQLite calls them (the modules over other
// sources: odbc/OdbcTableModule.h, session/FileLinkModule.h): nothing may
// throw through SQLite, so a failure becomes SQLite's error with the
// engine's raised message (Errors.h), which the engine's statements turn
// back into the DAO error.
#pragma once

#include <sqlite3.h>

#include <exception>
#include <new>
#include <string>

#include "engine/storage/Errors.h"

namespace engine {

// body's answer; its failure as SQLITE_ERROR with the message in vtab's
// zErrMsg (SQLITE_NOMEM when memory ran out).
template <class Body>
int GuardedModuleCall(sqlite3_vtab* vtab, Body&& body) noexcept {
  std::string message;
  try {
    return body();
  } catch (const DaoException& e) {
    message = RaisedMessage(e);
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  } catch (const std::exception& e) {
    message = e.what();
  }
  sqlite3_free(vtab->zErrMsg);
  vtab->zErrMsg = sqlite3_mprintf("%s", message.c_str());
  return SQLITE_ERROR;
}

}  // namespace engine
