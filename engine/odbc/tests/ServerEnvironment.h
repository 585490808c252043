// The one PostgreSQL server of a run of odbc_tests, started before the first
// test and stopped after the last, also when tests fail.
#pragma once

#include <string>

#include "engine/odbc/tests/PostgresServer.h"

namespace odbctest {

// The running server (null before the run's set-up or when it failed).
PostgresServer* TestServer();

// ODBC's connect text of the server's database postgres through the
// PostgreSQL driver, with password (the server's own unless given).
std::string ServerConnect(const std::string& password);
std::string ServerConnect();

}  // namespace odbctest
