/*
 * Chooses the in-process contender whose name equals Name exactly and returns its report for
 * Records rows. Any other name throws invalid_argument, and the message quotes the name.
 */
#include "bench/speedtest/InProcessContender.h"

#include <stdexcept>
#include <string>

#include "bench/speedtest/Contenders.h"
#include "bench/speedtest/QtSqlContender.h"
#include "bench/speedtest/ReferenceContender.h"
#include "bench/speedtest/SqliteCppContender.h"

namespace speedtest {

ContenderReport RunInProcessContender(std::string_view Name, std::int64_t Records) {
  if (Name == ReferenceName)
    return RunReference(Records);
  if (Name == SqliteCppName)
    return RunSqliteCpp(Records);
  if (Name == QtSqlName)
    return RunQtSql(Records);
  throw std::invalid_argument("no contender named \"" + std::string(Name) + "\" runs in speedtest");
}

}  // namespace speedtest
