// The incoming rows of an exchange written into a file (README.md).
#pragma once

#include <sqlite3.h>

#include <vector>

#include "engine/replication/Changeset.h"

namespace engine::replication {

// Writes the rows of scratch (a changeset applied) into db: live rows
// parents first, deletions children first; each row's identity and stamp
// become the incoming change's. Inside the exchange's transaction.
void Merge(sqlite3* db, Scratch& scratch, const std::vector<TravellingTable>& tables);

}  // namespace engine::replication
