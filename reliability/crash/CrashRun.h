// One interrupted fill and the judgement of the file it left.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reliability/crash/CrashPath.h"

namespace reliability {

class DaoSession;

struct CrashOutcome {
  bool killed = false;         // false: the run ended before the kill
  bool fileExists = false;
  bool corrupt = false;        // integrity_check was not "ok"
  bool unfinishedCreation = false;  // killed before the database was complete
  std::int64_t rowsPresent = 0;
  // Rows that the program had finished (reported or seen committed) and
  // that the file no longer holds; -1 when the program tells nothing.
  std::int64_t rowsLost = -1;
  std::vector<std::string> faults;  // every way the file breaks a promise
  // From the file's appearance to the program's end or kill.
  std::chrono::milliseconds fileLife{0};
};

// Runs path in a fresh folder, kills it with SIGKILL killAfter after its
// database file appeared (unless it ended first), then opens the file with
// the engine and with SQLite.
CrashOutcome RunAndKill(const CrashPath& path, std::chrono::milliseconds killAfter, const DaoSession& session);

}  // namespace reliability
