// The speed test's work through Qt SQL's SQLite driver (QSQLITE), as its
// users write it: QSqlDatabase, a QSqlQuery prepared once with addBindValue
// and exec per row inside a transaction, and forward-only queries walked
// with next(). Needs a QCoreApplication for the driver plugin. Runs in the
// current folder; throws std::runtime_error with the driver's message.
#pragma once

#include <cstdint>

#include "speedtest/ContenderReport.h"

namespace speedtest {

ContenderReport RunQtSql(std::int64_t Records);

}  // namespace speedtest
