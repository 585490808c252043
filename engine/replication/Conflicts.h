// Conflicts of an exchange: rows both files changed since they last met
// (README.md). The winner is decided alike on every pair of files; the
// losing version is kept on its own side in "<table>_Conflict".
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <vector>

#include "engine/replication/Changeset.h"

namespace engine::replication {

// Takes out of fromA and fromB (the rows a and b send) the losing versions
// of rows in both, keeping each in its own file's conflict table, and
// takes out of both a change that reached both files by other ways. Gives
// the number of conflicts.
std::size_t ResolveConflicts(sqlite3* a, Scratch& fromA, sqlite3* b, Scratch& fromB,
                             const std::vector<TravellingTable>& tables);

}  // namespace engine::replication
