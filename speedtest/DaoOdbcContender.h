// The speed test's work on a PostgreSQL server through the DAO engine and
// ODBC, with Rapalo's calls: a new engine file, the server's Table1 made by a
// pass-through query and linked into the file (CreateTableDef with the
// source's name and an ODBC connect, TableDefs.Append); filled with AddNew,
// Collect put by name and Update per row inside one transaction of the
// workspace (what the libpq contender does in one transaction); walked with
// EOF/MoveNext and MoveLast/MovePrevious/BOF. A linked table takes dynasets,
// not table-type recordsets, as in DAO. The server is the one libpq's
// variables name (PGHOST, PGPORT, PGUSER, PGPASSWORD, PGDATABASE), reached
// through Debian's PostgreSQL ODBC driver.
#pragma once

#include <cstdint>

#include "speedtest/ContenderReport.h"

namespace speedtest {

ContenderReport RunDaoOdbc(std::int64_t Records);

}  // namespace speedtest
