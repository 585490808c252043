// The reference: the speed test's work through SQLite's C API with the
// engine's settings (speedtest/reference's SqliteReference): one prepared INSERT
// stepped per row inside one transaction, one SELECT stepped forwards and
// one backwards. Runs in the current folder; throws std::runtime_error with
// SQLite's message on failure.
#pragma once

#include <cstdint>

#include "speedtest/ContenderReport.h"

namespace speedtest {

ContenderReport RunReference(std::int64_t Records);

}  // namespace speedtest
