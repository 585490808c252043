/*
 * Times the four stages against a PostgreSQL table through libpq directly: drop and create, a
 * prepared INSERT per row inside one transaction, then one SELECT per walk whose rows are counted.
 * Checked owns each result and turns an unexpected status into an exception carrying the
 * connection's last error message.
 */
#include "speedtest/LibpqContender.h"

#include <libpq-fe.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "speedtest/RunTimer.h"
#include "speedtest/ServerWorkload.h"
#include "speedtest/Workload.h"

namespace speedtest {
namespace {

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// The result of a statement that must succeed with Expected; else the
// server's message.
Result Checked(PGconn* Server, PGresult* Raw, ExecStatusType Expected, std::string_view What) {
  // Taking ownership first means the result is cleared even when the check throws. A null result
  // also counts as a failure.
  Result Owned(Raw, &PQclear);
  if (!Owned || PQresultStatus(Owned.get()) != Expected)
    throw std::runtime_error(std::string(What) + ": " + PQerrorMessage(Server));
  return Owned;
}

void Run(PGconn* Server, std::string_view Statement) {
  Checked(Server, PQexec(Server, std::string(Statement).c_str()), PGRES_COMMAND_OK, Statement);
}

void StepThrough(PGconn* Server, std::string_view Select, std::int64_t Records, const char* Walk) {
  const Result Rows = Checked(Server, PQexec(Server, std::string(Select).c_str()), PGRES_TUPLES_OK, Select);
  const int Count = PQntuples(Rows.get());
  std::int64_t Seen = 0;
  // Counts only rows whose first column is non-empty; libpq gives an empty text for NULL, so a
  // NULL key is not counted.
  for (int Row = 0; Row < Count; ++Row)
    Seen += PQgetvalue(Rows.get(), Row, 0)[0] != '\0';  // the key, as the other walks read it
  if (Seen != Records)
    throw std::runtime_error(std::string(Walk) + " walk saw " + std::to_string(Seen) + " rows instead of " +
                             std::to_string(Records));
}

}  // namespace

ContenderReport RunLibpq(std::int64_t Records, bool SavepointPerRow) {
  RunTimer Timer(Records, "Table1 on the server");
  // An empty connection string leaves every setting to libpq's environment variables and defaults.
  const Connection Server(PQconnectdb(""), &PQfinish);
  if (PQstatus(Server.get()) != CONNECTION_OK)
    throw std::runtime_error(std::string("no connection to the PostgreSQL server: ") + PQerrorMessage(Server.get()));
  Run(Server.get(), "SET client_min_messages = warning");  // no notice for a table not there to drop
  Run(Server.get(), serverwork::DropTable);
  Run(Server.get(), serverwork::CreateTable);
  Timer.EndStage(Stage::Define);

  Run(Server.get(), "BEGIN");
  // The INSERT is prepared once with one parameter whose type the server infers, so the loop sends
  // only each row's text.
  Checked(Server.get(), PQprepare(Server.get(), "insert", std::string(serverwork::InsertRow).c_str(), 1, nullptr),
          PGRES_COMMAND_OK, serverwork::InsertRow);
  for (std::int64_t Row = 1; Row <= Records; ++Row) {
    // Row 1 has no savepoint yet to release; each later row releases the previous one and sets a
    // new one in a single message. Rows 1, 2 and 3 thus send SAVEPOINT, then RELEASE plus
    // SAVEPOINT twice.
    if (SavepointPerRow)
      Run(Server.get(), Row == 1 ? "SAVEPOINT row" : "RELEASE row;SAVEPOINT row");
    const std::string Text = workload::RowText(Row);
    const char* Values[] = {Text.c_str()};
    Checked(Server.get(), PQexecPrepared(Server.get(), "insert", 1, Values, nullptr, nullptr, 0), PGRES_COMMAND_OK,
            serverwork::InsertRow);
  }
  Run(Server.get(), "COMMIT");
  Timer.EndStage(Stage::Fill);

  StepThrough(Server.get(), workload::WalkForward, Records, "the forward");
  Timer.EndStage(Stage::Forward);
  StepThrough(Server.get(), workload::WalkBackward, Records, "the backward");
  Timer.EndStage(Stage::Backward);
  return Timer.Finish();
}

}  // namespace speedtest
