#include "reliability/crash/CrashRun.h"

#include <signal.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <sstream>

#include "reliability/support/ChildProcess.h"
#include "reliability/support/DaoSession.h"
#include "reliability/support/FileAudit.h"
#include "reliability/support/TempFolder.h"

namespace reliability {
namespace {

struct Reported {
  bool ready = false;
  std::int64_t written = 0;
  std::int64_t committed = 0;
};

Reported ReadProgress(const std::string& output) {
  Reported reported;
  std::istringstream lines(output);
  std::string word;
  std::int64_t row = 0;
  while (lines >> word) {
    if (word == "ready") {
      reported.ready = true;
    } else if (word == "written" && lines >> row) {
      reported.written = row;
    } else if (word == "committed" && lines >> row) {
      reported.committed = row;
    }
  }
  return reported;
}

std::string Count(std::int64_t n) { return std::to_string(n); }

}  // namespace

CrashOutcome RunAndKill(const CrashPath& path, std::chrono::milliseconds killAfter, const DaoSession& session) {
  CrashOutcome outcome;
  const TempFolder folder("crash");
  const std::string file = folder.File(path.file);
  // Committed rows that a reader saw while the program stood still just
  // before its kill: the kill must not take them away.
  std::optional<std::int64_t> seenCommitted;
  ChildExit exit;
  std::string output;
  {
    ChildProcess child(path.argv, folder.Path(), folder.File("stderr.log"));
    // The moment counts from the file's appearance, so that kills fall
    // across the database's life rather than the program's start-up.
    using Clock = std::chrono::steady_clock;
    bool ended = false;
    while (!ended && !std::filesystem::exists(file)) ended = child.ReadUntil(Clock::now() + std::chrono::milliseconds(1));
    const auto appeared = Clock::now();
    if (path.idleAfter > 0) {
      // The writer goes idle; the engine commits its rows by itself, which a
      // reader sees within a generous bound. Then the kill.
      const auto bound = Clock::now() + std::chrono::seconds(120);
      while (!ended && child.Output().find("idle") == std::string::npos && Clock::now() < bound)
        ended = child.ReadUntil(Clock::now() + std::chrono::milliseconds(20));
      while (!ended && CommittedRows(file).value_or(0) < path.idleAfter && Clock::now() < bound)
        ended = child.ReadUntil(Clock::now() + std::chrono::milliseconds(20));
    } else if (!ended) {
      ended = child.ReadUntil(appeared + killAfter);
    }
    outcome.fileLife = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - appeared);
    if (!ended) {
      child.Signal(SIGSTOP);
      seenCommitted = CommittedRows(file);
      child.Signal(SIGKILL);
    }
    exit = child.Wait();
    output = child.Output();
  }
  outcome.killed = exit.Killed();
  if (!outcome.killed && !exit.ExitedWith(0))
    outcome.faults.push_back("the run ended by itself with " + exit.Describe());
  const Reported reported = ReadProgress(output);

  outcome.fileExists = std::filesystem::exists(file);
  if (!outcome.fileExists) {
    if (reported.ready || !outcome.killed) outcome.faults.push_back("the database file is gone");
    return outcome;
  }
  // The engine meets the file first, as the next run of a program would;
  // then SQLite checks every page of it.
  const TableView daoView = InspectWithDao(session, file);
  const SqliteView sqliteView = InspectWithSqlite(file);
  outcome.corrupt = sqliteView.opened && sqliteView.integrity != "ok";
  if (!sqliteView.fault.empty()) outcome.faults.push_back("SQLite: " + sqliteView.fault);
  outcome.rowsPresent = sqliteView.rows;

  const bool finishedCreation = reported.ready || sqliteView.tablePresent || !outcome.killed;
  if (!daoView.tablePresent && !finishedCreation) {
    // Killed while the database was being made: nothing was ever committed
    // to it, and SQLite found it sound.
    outcome.unfinishedCreation = true;
    return outcome;
  }
  if (!daoView.fault.empty()) outcome.faults.push_back("engine: " + daoView.fault);
  if (!daoView.tablePresent) outcome.faults.push_back("engine: Table1 is missing");
  if (daoView.rows != sqliteView.rows)
    outcome.faults.push_back("the engine reads " + Count(daoView.rows) + " rows, SQLite " + Count(sqliteView.rows));

  const std::int64_t rows = sqliteView.rows;
  if (!outcome.killed && rows != path.rows)
    outcome.faults.push_back("a complete run left " + Count(rows) + " of " + Count(path.rows) + " rows");
  if (path.commitsOnBoundary && rows % path.commitRows != 0 && rows != path.rows)
    outcome.faults.push_back(Count(rows) + " rows present: not the end of a commit of " + Count(path.commitRows));
  if (path.idleAfter > 0 && rows != path.idleAfter)
    outcome.faults.push_back(Count(rows) + " rows present after the writer went idle at " + Count(path.idleAfter) +
                             ": the engine did not commit them by itself");
  const std::int64_t committed = std::max(reported.committed, seenCommitted.value_or(0));
  if (rows < committed)
    outcome.faults.push_back(Count(committed - rows) + " committed rows lost (" + Count(rows) + " present, " +
                             Count(committed) + " committed)");
  if (path.reportsProgress) {
    // A kill between a commit inside Update and the report of its row leaves
    // one row more than reported.
    if (rows > reported.written + 1)
      outcome.faults.push_back(Count(rows) + " rows present but only " + Count(reported.written) + " written");
    outcome.rowsLost = std::max<std::int64_t>(0, reported.written - rows);
    if (outcome.rowsLost > path.commitRows)
      outcome.faults.push_back(Count(outcome.rowsLost) + " written rows lost, bound " + Count(path.commitRows));
  }
  return outcome;
}

}  // namespace reliability
