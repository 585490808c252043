#include "bench/speedtest/SqliteReference.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "bench/speedtest/RunTimer.h"
#include "bench/speedtest/Workload.h"

namespace speedtest {
namespace {

constexpr const char* FileName = "Reference.sqlite";

struct CloseConnection {
  // Deleters let the connection and statements close on every exit path, including a throw from
  // Fail.
  void operator()(sqlite3* Db) const { sqlite3_close(Db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* Statement) const { sqlite3_finalize(Statement); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

[[noreturn]] void Fail(sqlite3* Db, std::string_view What) {
  throw std::runtime_error(std::string(What) + ": " + sqlite3_errmsg(Db));
}

void Execute(sqlite3* Db, std::string_view Sql) {
  // sqlite3_exec needs a NUL-terminated string, hence the copy of the view.
  if (sqlite3_exec(Db, std::string(Sql).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    Fail(Db, Sql);
}

Statement Prepare(sqlite3* Db, std::string_view Sql) {
  sqlite3_stmt* Raw = nullptr;
  // Passing the length means the view needs no terminating NUL.
  if (sqlite3_prepare_v2(Db, Sql.data(), static_cast<int>(Sql.size()), &Raw, nullptr) != SQLITE_OK)
    Fail(Db, Sql);
  return Statement(Raw);
}

void StepThrough(sqlite3* Db, std::string_view Sql) {
  Statement Select = Prepare(Db, Sql);
  int Result = SQLITE_ROW;
  // Rows are discarded, so only the cost of stepping is measured; any result other than
  // SQLITE_DONE is a failure.
  while ((Result = sqlite3_step(Select.get())) == SQLITE_ROW) {
  }
  if (Result != SQLITE_DONE)
    Fail(Db, Sql);
}

}  // namespace

ContenderReport RunSqliteReference(std::int64_t Records) {
  RunTimer Timer(Records, FileName);
  sqlite3* Raw = nullptr;
  const int Opened =
      sqlite3_open_v2(FileName, &Raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // The handle is wrapped before Opened is checked, because SQLite can hand back a handle even
  // when opening fails; Fail then reads its message and the deleter closes it.
  Connection Db(Raw);
  if (Opened != SQLITE_OK)
    Fail(Db.get(), std::string("opening ") + FileName);
  for (std::string_view Pragma : workload::EnginePragmas)
    Execute(Db.get(), Pragma);
  Execute(Db.get(), workload::CreateTable);
  Timer.EndStage(Stage::Define);

  {
    Statement Insert = Prepare(Db.get(), workload::InsertRow);
    Execute(Db.get(), "BEGIN");
    for (std::int64_t Row = 1; Row <= Records; ++Row) {
      const std::string Text = workload::RowText(Row);
      // SQLITE_STATIC makes SQLite use the bytes without copying them; Text lives until after the
      // step and reset that use them.
      sqlite3_bind_text(Insert.get(), 1, Text.data(), static_cast<int>(Text.size()), SQLITE_STATIC);
      if (sqlite3_step(Insert.get()) != SQLITE_DONE)
        Fail(Db.get(), "adding a row");
      // Reset rewinds the statement so the next row can rebind and run it again.
      sqlite3_reset(Insert.get());
    }
    Execute(Db.get(), "COMMIT");
  }
  Timer.EndStage(Stage::Fill);

  StepThrough(Db.get(), workload::WalkForward);
  Timer.EndStage(Stage::Forward);
  StepThrough(Db.get(), workload::WalkBackward);
  Timer.EndStage(Stage::Backward);

  // The connection is closed before Finish is called.
  Db.reset();
  return Timer.Finish();
}

}  // namespace speedtest
