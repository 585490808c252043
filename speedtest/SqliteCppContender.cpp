#include "speedtest/SqliteCppContender.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <string>

#include "speedtest/RunTimer.h"
#include "speedtest/Workload.h"

namespace speedtest {
namespace {

constexpr const char* FileName = "SqliteCpp.sqlite";

void StepThrough(SQLite::Database& Db, std::string_view Sql) {
  SQLite::Statement Select(Db, std::string(Sql));
  while (Select.executeStep()) {
  }
}

}  // namespace

ContenderReport RunSqliteCpp(std::int64_t Records) {
  RunTimer Timer(Records, FileName);
  SQLite::Database Db(FileName, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
  for (std::string_view Pragma : workload::EnginePragmas)
    Db.exec(std::string(Pragma));
  Db.exec(std::string(workload::CreateTable));
  Timer.EndStage(Stage::Define);

  {
    SQLite::Transaction Transaction(Db);
    SQLite::Statement Insert(Db, std::string(workload::InsertRow));
    for (std::int64_t Row = 1; Row <= Records; ++Row) {
      Insert.bind(1, workload::RowText(Row));
      Insert.exec();
      // reset lets the same prepared statement run again for the next row, whose bind replaces the
      // old value.
      Insert.reset();
    }
    Transaction.commit();
  }
  Timer.EndStage(Stage::Fill);

  StepThrough(Db, workload::WalkForward);
  Timer.EndStage(Stage::Forward);
  StepThrough(Db, workload::WalkBackward);
  Timer.EndStage(Stage::Backward);
  return Timer.Finish();  // the file closes after the total, as in the programs
}

}  // namespace speedtest
