/*
 * Creates a new replica of a replicable file. The source's generation is closed under a write lock
 * and committed, then the file is copied into a staged destination. The copy gets a fresh
 * identity, its kind and its priority before Install names it, and a partial copy is also emptied
 * of every row and every tombstone.
 */
#include "engine/replication/MakeReplica.h"

#include "engine/replication/Partial.h"
#include "engine/replication/Replica.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/Companions.h"
#include "engine/storage/DatabasePath.h"
#include "engine/storage/Errors.h"
#include "engine/storage/Sqlite.h"
#include "engine/storage/StagedFile.h"
#include "platform/dao/DaoErrors.h"

namespace engine::replication {

void MakeReplica(const ReplicaRequest& request) {
  const DatabasePath destination = NewDatabasePath(request.destination);
  RefuseTakenName(destination);
  Connection source(request.source, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  sqlite3_busy_timeout(source.get(), 10000);
  // The source's changes so far are the new replica's: its generation
  // closes, and the copy knows it up to there.
  source.Exec("BEGIN IMMEDIATE");
  std::optional<ReplicaState> state = ReadState(source.get());
  if (!state) Throw(dao::errNotSupported, request.source + " is not replicable (its Replicable property is not \"T\")");
  TrackTables(source.get(), *state);
  CloseGeneration(source.get(), *state);
  // COMMIT comes before the copy, so the copied file includes the closed generation.
  source.Exec("COMMIT");
  StagedFile staged(destination, "replica");
  staged.CopyFrom(source.get());
  source.Close();
  staged.Edit([&](Connection& copy) {
    const ReplicaKind kind = request.partial    ? ReplicaKind::Partial
                             : request.readOnly ? ReplicaKind::ReadOnly
                                                : ReplicaKind::Full;
    Statement identity(copy.get(),
                       "UPDATE MSysDaoReplica SET ReplicaID = ?1, Generation = 1, Priority = ?2, Kind = ?3, "
                       "Applying = 0");
    identity.Bind(1, NewGuid());
    // DAO's rule: a replica's priority is 90% of its maker's.
    identity.Bind(2, std::max<std::int64_t>(1, state->priority * 9 / 10));
    identity.Bind(3, static_cast<std::int64_t>(kind));
    identity.Run();
    Catalog(copy.get()).SetProperty("ReplicaDescription", request.description);
    if (kind == ReplicaKind::ReadOnly) GuardReadOnly(copy.get());
    if (kind == ReplicaKind::Partial) {
      // No filter selects anything yet.
      std::vector<TravellingTable> tables;
      for (const std::string& name : ReplicatedTables(copy.get())) tables.push_back({name, {}});
      // With empty Selections every table's selection is "SELECT NULL WHERE 0", so every row
      // leaves, children first, together with its bookkeeping entry. The next line then drops the
      // tombstones copied from the source.
      DropUnselected(copy.get(), tables, Selections{});
      copy.Exec("DELETE FROM MSysDaoRepRows WHERE RowKey IS NULL");
    }
  });
  staged.Install();
}

}  // namespace engine::replication
