// A database's replication members (DatabaseReplicas.cpp) and the hook by
// which its Replicable property makes it a design master.
#pragma once

#include "engine/storage/Catalog.h"

namespace engine {

// Called within the schema change that saved a database property: "T" for
// Replicable makes the file a design master (replication/Replica.h); another
// value on a replicable file is 3251, a replica set is not undone.
void ReplicableChanged(Catalog& catalog, const StoredProperty& property);

}  // namespace engine
