// Runs one of the contenders that live in speedtest itself, once, in the
// current folder.
#pragma once

#include <cstdint>
#include <string_view>

#include "speedtest/ContenderReport.h"

namespace speedtest {

// Name is "reference", "sqlitecpp", "soci" or "qtsql". Throws std::invalid_argument
// for another name and std::runtime_error when the run fails.
ContenderReport RunInProcessContender(std::string_view Name, std::int64_t Records);

}  // namespace speedtest
