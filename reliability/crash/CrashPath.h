// One way of filling a database that the crash test interrupts: the program
// to run, the file it writes, and what it tells about its progress.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace reliability {

struct CrashPath {
  std::string name;
  std::vector<std::string> argv;
  std::string file;          // the database, relative to the run's folder
  std::int64_t rows = 0;     // rows a complete run writes
  // True for the fill driver, which says "ready", "written <row>" and
  // "committed <row>"; the programs say nothing while they fill.
  bool reportsProgress = false;
  // Rows per commit: of each explicit transaction, or the engine's bound on
  // its implicit one. A kill takes away at most this many written rows.
  std::int64_t commitRows = 0;
  // Rows present end on such a boundary: true for explicit transactions;
  // the implicit one is also committed when its delay is over, after any row.
  bool commitsOnBoundary = false;
  // The fill driver stops calling the engine after this many rows (0: it
  // does not); the kill then comes once a reader sees them committed, which
  // the engine does by itself, and every one of them must be in the file.
  std::int64_t idleAfter = 0;
};

}  // namespace reliability
