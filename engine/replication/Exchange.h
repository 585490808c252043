// Synchronize and PopulatePartial between two files of one replica set
// (README.md): each side's changes the other has not seen travel as a
// changeset (Changeset.h) and are merged in one transaction per file.
#pragma once

#include <cstddef>
#include <string>

namespace engine::replication {

// What one exchange moves: dbRepExportChanges (this file's changes to the
// partner), dbRepImportChanges (the partner's here), or both.
enum class Direction { Export, Import, Both };

// What moved, for the caller's and the benchmark's figures.
struct ExchangeReport {
  std::size_t rowsSent = 0;      // this file's rows to the partner
  std::size_t rowsReceived = 0;  // the partner's rows here
  std::size_t changesetBytes = 0;
  std::size_t conflicts = 0;
};

// Exchanges the changes of the files at self and partner. Both must be
// replicas of one design master (3251 otherwise); a read-only replica takes
// changes but gives none of its own, a partial one takes only its rows.
ExchangeReport Synchronize(const std::string& self, const std::string& partner, Direction direction);

// Refills the partial replica at self from partner after its filters
// changed: rows its filters no longer select leave it (without tombstones,
// so no replica loses them), the rows they select now come from partner.
void PopulatePartial(const std::string& self, const std::string& partner);

}  // namespace engine::replication
