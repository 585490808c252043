/*
 * Maps a contender's name to its run function in this process and returns that run's report. The
 * two libpq names share RunLibpq, with per-row savepoints only for the savepoint name, and any
 * other name throws std::invalid_argument.
 */
#include "speedtest/InProcessContender.h"

#include <stdexcept>
#include <string>

#include "speedtest/Contenders.h"
#include "speedtest/DaoOdbcContender.h"
#include "speedtest/LibpqContender.h"
#include "speedtest/QtSqlContender.h"
#include "speedtest/ReferenceContender.h"
#include "speedtest/SociContender.h"
#include "speedtest/SqliteCppContender.h"

namespace speedtest {

ContenderReport RunInProcessContender(std::string_view Name, std::int64_t Records) {
  if (Name == ReferenceName)
    return RunReference(Records);
  if (Name == SqliteCppName)
    return RunSqliteCpp(Records);
  if (Name == SociName)
    return RunSoci(Records);
  if (Name == QtSqlName)
    return RunQtSql(Records);
  if (Name == DaoOdbcName)
    return RunDaoOdbc(Records);
  if (Name == LibpqName || Name == LibpqSavepointName)
    return RunLibpq(Records, Name == LibpqSavepointName);
  throw std::invalid_argument("no contender named \"" + std::string(Name) + "\" runs in speedtest");
}

}  // namespace speedtest
