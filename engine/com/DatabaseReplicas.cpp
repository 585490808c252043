// A database's replication: ReplicaID, DesignMasterID, MakeReplica,
// Synchronize and PopulatePartial, over engine/replica.
#include "engine/com/DatabaseReplicas.h"

#include <strings.h>

#include "engine/com/Arguments.h"
#include "engine/com/DatabaseObject.h"
#include "engine/com/Members.h"
#include "engine/replication/Exchange.h"
#include "engine/replication/MakeReplica.h"
#include "engine/replication/Replica.h"
#include "engine/session/Session.h"
#include "platform/dao/DaoConstants.h"

namespace engine {
namespace {

// 3251 for a file that is not replicable, as DAO answers.
std::string IdOf(DatabaseObject& database, bool master) {
  // A file with no replication state is not replicable, so ReplicaID and DesignMasterID both
  // answer errNotSupported for it. Otherwise the master flag picks which of the two stored ids is
  // returned.
  const std::optional<replication::ReplicaState> state = replication::ReadState(database.File().GetCatalog().Db());
  if (!state) Throw(dao::errNotSupported, database.ItemName() + " is not replicable");
  return master ? state->designMasterId : state->replicaId;
}

// The file's own work is committed first, so that the exchange's
// connections see it and take the write lock; inside a transaction, whose
// lock the exchange would wait for, 3246 as DAO answers.
void Settle(DatabaseObject& database) {
  // The checks run in order: read-only first, then any open explicit transaction (Depth above 0),
  // and only then is implicit work flushed. A refused call therefore leaves pending work
  // unflushed.
  if (database.ReadOnly()) Throw(dao::errReadOnly, database.ItemName());
  if (database.File().Owner().Depth() > 0) Throw(dao::errNotInTransaction, "replication");
  database.File().FlushImplicit();
}

}  // namespace

void ReplicableChanged(Catalog& catalog, const StoredProperty& property) {
  // Only a property named Replicable (by SameName) counts. It is on only for Text whose bytes
  // compare equal to "T" ignoring case, so "t" turns it on and any non-text kind counts as off.
  // Off on a file with no replication state does nothing.
  if (!SameName(property.name, "Replicable")) return;
  const bool on = property.value.kind == Value::Kind::Text && strcasecmp(property.value.bytes.c_str(), "T") == 0;
  if (on) {
    replication::MakeReplicable(catalog.Db());
  } else if (replication::ReadState(catalog.Db())) {
    Throw(dao::errNotSupported, "a replicable database stays replicable");
  }
}

HRESULT DatabaseObject::get_ReplicaID(BSTR* pbstr) {
  return Get(*this, pbstr, [&] { return NewBstr(IdOf(*this, false)); });
}
HRESULT DatabaseObject::get_DesignMasterID(BSTR* pbstr) {
  return Get(*this, pbstr, [&] { return NewBstr(IdOf(*this, true)); });
}
HRESULT DatabaseObject::MakeReplica(BSTR PathName, BSTR Description, VARIANT Options) {
  return Member(*this, [&] {
    Settle(*this);
    // Any bit beyond the two flags is refused. For example, dbRepMakePartial | dbRepMakeReadOnly
    // sets both partial and readOnly, while 0 asks for a full, writable replica.
    const long options = OptionalLong(Options).value_or(0);
    if (options & ~(dao::dbRepMakePartial | dao::dbRepMakeReadOnly))
      Throw(dao::errInvalidArgument, "MakeReplica's options are dbRepMakePartial and dbRepMakeReadOnly");
    replication::ReplicaRequest request;
    request.source = ItemName();
    request.destination = Text(PathName);
    request.description = Text(Description);
    request.partial = (options & dao::dbRepMakePartial) != 0;
    request.readOnly = (options & dao::dbRepMakeReadOnly) != 0;
    replication::MakeReplica(request);
  });
}
HRESULT DatabaseObject::Synchronize(BSTR DbPathName, VARIANT ExchangeType) {
  return Member(*this, [&] {
    Settle(*this);
    // A missing ExchangeType means both directions. The switch masks off the Internet bit, so an
    // unknown direction is reported as an invalid argument before the Internet bit is refused as
    // unsupported.
    const long exchange = OptionalLong(ExchangeType).value_or(dao::dbRepImportExportChanges);
    replication::Direction direction = replication::Direction::Both;
    switch (exchange & ~dao::dbRepSyncInternet) {
      case dao::dbRepExportChanges: direction = replication::Direction::Export; break;
      case dao::dbRepImportChanges: direction = replication::Direction::Import; break;
      case dao::dbRepImportExportChanges: break;
      default: Throw(dao::errInvalidArgument, "the exchange " + std::to_string(exchange));
    }
    if (exchange & dao::dbRepSyncInternet) Throw(dao::errNotSupported, "synchronizing over the Internet");
    replication::Synchronize(ItemName(), Text(DbPathName), direction);
  });
}
HRESULT DatabaseObject::PopulatePartial(BSTR DbPathName) {
  return Member(*this, [&] {
    Settle(*this);
    // Changes made here reach the partner first, so none is overwritten.
    replication::Synchronize(ItemName(), Text(DbPathName), replication::Direction::Both);
    // Both calls take the same partner path, so the partial replica is filled only after the
    // two-way exchange succeeds. If that exchange throws, nothing is populated.
    replication::PopulatePartial(ItemName(), Text(DbPathName));
  });
}

}  // namespace engine
