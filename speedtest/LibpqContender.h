// The speed test's work on a PostgreSQL server through its C library, libpq,
// as its users write it: one prepared INSERT executed per row inside one
// transaction (the batching of the DAO path on the same server, which sends
// each Update as it comes), and each walk one SELECT whose rows are stepped
// through. The server is libpq's default, set by its environment variables.
//
// With SavepointPerRow, each row's INSERT is preceded by the savepoint that
// PostgreSQL's ODBC driver sends before every statement in a transaction
// ("RELEASE s;SAVEPOINT s" in one message, its default rollback level): the
// guarantee DAO's users are given, that a refused row loses only itself and
// not the transaction's earlier rows. The same statements per row as the DAO
// path, so the difference between the two is what the engine and ODBC add.
#pragma once

#include <cstdint>

#include "speedtest/ContenderReport.h"

namespace speedtest {

ContenderReport RunLibpq(std::int64_t Records, bool SavepointPerRow);

}  // namespace speedtest
