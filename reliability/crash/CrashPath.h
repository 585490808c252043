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
  // its implicit one. Rows present always end on such a boundary, and a kill
  // takes away at most this many written rows.
  std::int64_t commitRows = 0;
};

}  // namespace reliability
