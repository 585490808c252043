// What a partial replica holds: per table, the rows its TableDef's
// ReplicaFilter selects (a condition on the table's fields, as SQLite reads
// it: "True" for every row; no filter, no rows), and the rows of a
// relation's foreign table whose parent row it holds when the relation's
// PartialReplica property is True.
#pragma once

#include <sqlite3.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/replication/Changeset.h"
#include "engine/replication/ReplicaTables.h"

namespace engine::replication {

struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const;
};
// A table's name to the SQL of its selected rows' rowids, on the file whose
// rows are selected.
using Selections = std::map<std::string, std::string, NoCase>;

// The selections of the partial replica whose filters partialDb holds, to
// run on rowsDb; none when kind is not Partial.
std::optional<Selections> PartialSelections(sqlite3* partialDb, sqlite3* rowsDb, ReplicaKind kind);

// Deletes the rows of db that selections do not select, with their
// identities (no tombstones: other replicas keep them). Inside a transaction.
void DropUnselected(sqlite3* db, const std::vector<TravellingTable>& tables, const Selections& selections);

}  // namespace engine::replication
