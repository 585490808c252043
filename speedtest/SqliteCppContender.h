// The speed test's work through SQLiteCpp, as its users write it:
// SQLite::Database, a Statement bound, executed and reset per row inside a
// SQLite::Transaction, and executeStep() loops for the walks. Runs in the
// current folder; throws (SQLite::Exception is a std::runtime_error).
#pragma once

#include <cstdint>

#include "speedtest/ContenderReport.h"

namespace speedtest {

ContenderReport RunSqliteCpp(std::int64_t Records);

}  // namespace speedtest
