// The speed test's work on a PostgreSQL server, written once for the server
// contenders: the same table as the file contenders' Table1 in the server's
// types (a serial key, text of at most 30 characters), made afresh by each
// run. Which server is libpq's business: PGHOST and the other variables of
// libpq, which speedtest sets for its children when it starts a server of
// its own (platform/postgres).
#pragma once

#include <string_view>

namespace speedtest::serverwork {

inline constexpr std::string_view DropTable = "DROP TABLE IF EXISTS \"Table1\"";
inline constexpr std::string_view CreateTable =
    "CREATE TABLE \"Table1\"(\"IntField\" SERIAL PRIMARY KEY, \"TextField\" VARCHAR(30))";
inline constexpr std::string_view InsertRow = "INSERT INTO \"Table1\" (\"TextField\") VALUES ($1)";

}  // namespace speedtest::serverwork
