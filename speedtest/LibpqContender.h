// The speed test's work on a PostgreSQL server through its C library, libpq,
// as its users write it: one prepared INSERT executed per row inside one
// transaction (the batching of the DAO path on the same server, which sends
// each Update as it comes), and each walk one SELECT whose rows are stepped
// through. The server is libpq's default, set by its environment variables.
#pragma once

#include <cstdint>

#include "speedtest/ContenderReport.h"

namespace speedtest {

ContenderReport RunLibpq(std::int64_t Records);

}  // namespace speedtest
