#include "speedtest/SociContender.h"

#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <stdexcept>
#include <string>

#include "speedtest/RunTimer.h"
#include "speedtest/Workload.h"

namespace speedtest {
namespace {

constexpr const char* FileName = "Soci.sqlite";

// Fetches every row into a key and a text, as a SOCI user reads a table.
void StepThrough(soci::session& Sql, std::string_view Select, std::int64_t Records, const char* Walk) {
  int Key = 0;
  std::string Text;
  soci::statement Rows = (Sql.prepare << std::string(Select), soci::into(Key), soci::into(Text));
  Rows.execute();
  std::int64_t Seen = 0;
  while (Rows.fetch())
    ++Seen;
  if (Seen != Records)
    throw std::runtime_error(std::string(Walk) + " walk saw " + std::to_string(Seen) + " rows instead of " +
                             std::to_string(Records));
}

}  // namespace

ContenderReport RunSoci(std::int64_t Records) {
  RunTimer Timer(Records, FileName);
  soci::session Sql(soci::sqlite3, std::string("db=") + FileName);
  for (std::string_view Pragma : workload::EnginePragmas)
    Sql << std::string(Pragma);
  Sql << std::string(workload::CreateTable);
  Timer.EndStage(Stage::Define);

  {
    soci::transaction Transaction(Sql);
    std::string Text;
    // Text is bound by reference, so it is reassigned before each execute to send that row's text;
    // execute(true) runs the insert at once.
    soci::statement Insert = (Sql.prepare << std::string(workload::InsertRow), soci::use(Text));
    for (std::int64_t Row = 1; Row <= Records; ++Row) {
      Text = workload::RowText(Row);
      Insert.execute(true);
    }
    Transaction.commit();
  }
  Timer.EndStage(Stage::Fill);

  StepThrough(Sql, workload::WalkForward, Records, "the forward");
  Timer.EndStage(Stage::Forward);
  StepThrough(Sql, workload::WalkBackward, Records, "the backward");
  Timer.EndStage(Stage::Backward);
  return Timer.Finish();  // the file closes after the total, as in the programs
}

}  // namespace speedtest
