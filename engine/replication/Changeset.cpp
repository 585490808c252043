// The session extension's declarations are compiled in only with these.
#define SQLITE_ENABLE_SESSION 1
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include "engine/replication/Changeset.h"

#include <memory>

#include "engine/storage/Errors.h"
#include "platform/dao/DaoErrors.h"

namespace engine::replication {
namespace {

// Raises the engine's invalid-operation error, naming the failed step (what) and SQLite's text for
// rc; never returns.
[[noreturn]] void ThrowSession(const char* what, int rc) {
  Throw(dao::errInvalidOperation, std::string("the replicas' changeset could not be ") + what + ": " +
                                      sqlite3_errstr(rc));
}

}  // namespace

// Numbered parameters joined by ", ", from Parameter(1) through Parameter(count); a count of 0
// gives an empty string.
std::string Placeholders(std::size_t count) {
  std::string sql;
  for (std::size_t i = 1; i <= count; ++i) sql.append(i > 1 ? ", " : "").append(Parameter(i));
  return sql;
}

// The six bookkeeping columns, in the order Scratch creates them, come before the table's shared
// columns. Readers index values by this order: the GUID first and the deleted flag sixth.
std::string ScratchColumns(const TravellingTable& table) {
  std::string sql =
      "\"MSysDaoRepGuid\", \"MSysDaoRepOrigin\", \"MSysDaoRepGeneration\", \"MSysDaoRepStamp\", "
      "\"MSysDaoRepPriority\", \"MSysDaoRepDeleted\"";
  for (const std::string& column : table.columns) sql.append(", ").append(QuoteName(column));
  return sql;
}

// Builds an in-memory database with one table per travelling table, keyed by the row's GUID. When
// watched is set, a session attached to every table records the inserts made afterwards, which
// Changeset later returns.
Scratch::Scratch(const std::vector<TravellingTable>& tables, bool watched)
    : db_(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_MEMORY) {
  for (const TravellingTable& table : tables) {
    std::string sql = "CREATE TABLE " + QuoteName(table.name) +
                      "(\"MSysDaoRepGuid\" TEXT PRIMARY KEY, \"MSysDaoRepOrigin\" TEXT, \"MSysDaoRepGeneration\" "
                      "INTEGER, \"MSysDaoRepStamp\" REAL, \"MSysDaoRepPriority\" INTEGER, \"MSysDaoRepDeleted\" "
                      "INTEGER";
    for (const std::string& column : table.columns) sql.append(", ").append(QuoteName(column));
    db_.Exec(sql + ")");
  }
  if (!watched) return;
  if (const int rc = sqlite3session_create(db_.get(), "main", &session_); rc != SQLITE_OK)
    ThrowSession("started", rc);
  // On attach failure the session is deleted here, because the destructor does not run for a
  // constructor that throws.
  if (const int rc = sqlite3session_attach(session_, nullptr); rc != SQLITE_OK) {
    sqlite3session_delete(session_);
    session_ = nullptr;
    ThrowSession("started", rc);
  }
}

Scratch::~Scratch() {
  if (session_) sqlite3session_delete(session_);
}

std::string Scratch::Changeset() const {
  int size = 0;
  void* bytes = nullptr;
  if (const int rc = sqlite3session_changeset(session_, &size, &bytes); rc != SQLITE_OK) ThrowSession("made", rc);
  // The buffer from sqlite3session_changeset is freed on every return, the empty one included.
  const std::unique_ptr<void, decltype(&sqlite3_free)> owned(bytes, &sqlite3_free);
  // No recorded change gives an empty string, which Apply treats as nothing to do.
  if (!bytes || size <= 0) return {};
  return std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

void Scratch::Apply(const std::string& changeset) {
  if (changeset.empty()) return;
  // Every row is new to an empty scratch table: a conflict is a damaged
  // changeset, and the whole apply is rolled back.
  const auto abort = [](void*, int, sqlite3_changeset_iter*) { return SQLITE_CHANGESET_ABORT; };
  // With no filter callback, every table in the changeset is applied.
  const int rc = sqlite3changeset_apply(db_.get(), static_cast<int>(changeset.size()),
                                        const_cast<char*>(changeset.data()), nullptr, abort, nullptr);
  if (rc != SQLITE_OK) ThrowSession("applied", rc);
}

}  // namespace engine::replication
