/*
 * Tries one connection through the driver manager and reports only whether it opened. It allocates
 * an environment set to ODBC 3 and a connection handle on it, then connects without prompting. On
 * failure it copies the first diagnostic record into message. Once the environment exists, every
 * path frees both handles.
 */
#include "engine/odbc/tests/OdbcProbe.h"

#include <sql.h>
#include <sqlext.h>

namespace odbctest {

bool OdbcConnects(const std::string& connect, std::string* message) {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return false;
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  // SQLDriverConnect takes a non-const SQLCHAR*, so it gets a local copy of connect.
  std::string text = connect;
  const SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0,
                                        nullptr, SQL_DRIVER_NOPROMPT);
  const bool connected = SQL_SUCCEEDED(rc);
  if (!connected && message) {
    // state holds the five-character SQLSTATE plus its terminator; the driver's message text is
    // cut to fit 512 bytes.
    SQLCHAR state[6] = {}, text_[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_DBC, dbc, 1, state, &native, text_, sizeof text_, &length)))
      *message = reinterpret_cast<const char*>(text_);
  }
  if (connected) SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return connected;
}

}  // namespace odbctest
