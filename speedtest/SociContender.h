// The speed test's work through SOCI with its SQLite backend, as its users
// write it: a soci::session, a statement prepared with a use() binding and
// executed per row inside a soci::transaction, and statements with into()
// fetched row by row for the walks. Runs in the current folder; throws
// (soci::soci_error is a std::runtime_error).
#pragma once

#include <cstdint>

#include "speedtest/ContenderReport.h"

namespace speedtest {

ContenderReport RunSoci(std::int64_t Records);

}  // namespace speedtest
