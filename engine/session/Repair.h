// Repairing: a database file checked whole (SQLite's integrity check, and
// the engine's catalogue against the tables it describes) and, only where
// damage is found, rebuilt from what can still be read into a new file
// that takes its name; the damaged file is kept beside it under a name of
// its own. A healthy file is not written at all.
//
// The rebuild makes every table again from its definition, copies each
// table's rows in key order, and where a row cannot be read, looks for the
// first readable key after it (further and further ahead, then back to
// the earliest), so rows on undamaged pages are kept; then the counters'
// next values, the indexes, and the catalogue rows whose table or index is
// gone are dropped. What could not be saved is reported, one line each.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct RepairReport {
  bool damaged = false;
  std::string keptAs;               // the damaged file's new name
  std::vector<std::string> losses;  // what the new file lacks
};

// 3356 when the file is open anywhere; 3049 when not even its list of
// tables can be read; 3051 when a damaged file may not be written.
RepairReport RepairDatabaseFile(const std::string& name);

}  // namespace engine
