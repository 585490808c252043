// The one PostgreSQL server of a run of odbc_tests: the one PGHOST names, or
// else a throw-away one started before the first test and stopped after the
// last, also when tests fail (platform/postgres).
#pragma once

#include <string>
#include <vector>

#include "platform/postgres/PostgresServer.h"

namespace odbctest {

// The server's login (null before the run's set-up or when it failed).
const pgserver::Login* TestServer();

// ODBC's connect text of the server's database through the PostgreSQL
// driver, with password (the server's own unless given).
std::string ServerConnect(const std::string& password);
std::string ServerConnect();

// The server's rows of a two-column query, as "a|b" ("null" for a Null).
std::vector<std::string> ServerRows(const std::string& sql);

}  // namespace odbctest
