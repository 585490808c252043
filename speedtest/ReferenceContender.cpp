/*
 * Times the reference's four stages around SqliteReference, whose constructor counts as the define
 * stage. Each walk must return exactly Records rows, or a std::runtime_error is thrown, so a short
 * walk cannot pass as a fast one.
 */
#include "speedtest/ReferenceContender.h"

#include <stdexcept>

#include "speedtest/reference/SqliteReference.h"
#include "speedtest/RunTimer.h"
#include "speedtest/Workload.h"

namespace speedtest {
namespace {

constexpr const char* FileName = "Reference.sqlite";

// Walk starts the message: "the forward walk saw 9 rows instead of 10".
void ExpectRows(std::int64_t Seen, std::int64_t Records, const char* Walk) {
  if (Seen != Records)
    throw std::runtime_error(std::string(Walk) + " walk saw " + std::to_string(Seen) +
                             " rows instead of " + std::to_string(Records));
}

}  // namespace

ContenderReport RunReference(std::int64_t Records) {
  RunTimer Timer(Records, FileName);
  reference::SqliteReference Db(FileName);
  Timer.EndStage(Stage::Define);
  Db.Fill(Records, workload::RowText);
  Timer.EndStage(Stage::Fill);
  ExpectRows(Db.WalkForward(), Records, "the forward");
  Timer.EndStage(Stage::Forward);
  ExpectRows(Db.WalkBackward(), Records, "the backward");
  Timer.EndStage(Stage::Backward);
  return Timer.Finish();  // the file closes after the total, as in the programs
}

}  // namespace speedtest
