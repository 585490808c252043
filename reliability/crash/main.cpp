// crashtest [--runs N] [--rows N] [--transaction N] [--seed N]
//           [--tempix PATH] [--rapalo PATH] [--driver PATH]
//
// Kills fills of a database with SIGKILL at random moments, each in a fresh
// folder, and checks every file left behind with the engine and with SQLite:
// integrity_check says "ok", the rows are the prefix 1..k of what was
// written, every committed row is there, and fewer rows are lost than one
// open transaction holds. Paths: Tempix and Rapalo headless, and the fill
// driver in explicit transactions and in the engine's implicit one, killed
// at a random moment, or after it went idle at a random row once its rows
// were committed by the engine's delay (then none may be lost).
// Prints the figures per path; exits 1 when any file broke a promise.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "reliability/crash/CrashRun.h"
#include "reliability/support/DaoSession.h"
#include "reliability/support/EngineBounds.h"

namespace {

using namespace reliability;

struct Options {
  int runs = 50;
  std::int64_t rows = 100000;
  std::int64_t transactionRows = 1000;
  unsigned seed = std::random_device{}();
  std::string tempix, rapalo, driver;
};

bool ReadNumber(std::string_view text, auto* value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size() && *value > 0;
}

bool Parse(int argc, char** argv, Options* o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view arg = argv[i];
    const char* value = argv[i + 1];
    bool ok = true;
    if (arg == "--runs") ok = ReadNumber(value, &o->runs);
    else if (arg == "--rows") ok = ReadNumber(value, &o->rows);
    else if (arg == "--transaction") ok = ReadNumber(value, &o->transactionRows);
    else if (arg == "--seed") ok = ReadNumber(value, &o->seed);
    else if (arg == "--tempix") o->tempix = std::filesystem::absolute(value).string();
    else if (arg == "--rapalo") o->rapalo = std::filesystem::absolute(value).string();
    else if (arg == "--driver") o->driver = std::filesystem::absolute(value).string();
    else ok = false;
    if (!ok) return false;
  }
  return argc % 2 == 1 && !(o->tempix.empty() && o->rapalo.empty() && o->driver.empty());
}

std::vector<CrashPath> Paths(const Options& o) {
  const std::string rows = std::to_string(o.rows);
  std::vector<CrashPath> paths;
  if (!o.tempix.empty())
    paths.push_back({"tempix", {o.tempix, "--headless", "--records", rows, "--no-limit"}, "Tempix.MDB", o.rows, false,
                     kImplicitCommitRows, false, 0});
  if (!o.rapalo.empty())
    paths.push_back({"rapalo", {o.rapalo, "--headless", "--records", rows, "--no-limit"}, "Rapalo.mdb", o.rows, false,
                     kImplicitCommitRows, false, 0});
  if (!o.driver.empty()) {
    paths.push_back({"engine, explicit transactions of " + std::to_string(o.transactionRows),
                     {o.driver, "--rows", rows, "--transaction", std::to_string(o.transactionRows)}, "Driver.mdb",
                     o.rows, true, o.transactionRows, true, 0});
    paths.push_back({"engine, implicit transaction", {o.driver, "--rows", rows, "--implicit"}, "Driver.mdb", o.rows,
                     true, kImplicitCommitRows, false, 0});
    // The row it goes idle at is drawn for each run (IdleAt).
    paths.push_back({"engine, implicit transaction, idle before the kill", {o.driver, "--rows", rows, "--implicit"},
                     "Driver.mdb", o.rows, true, kImplicitCommitRows, false, 1});
  }
  return paths;
}

// The idle path's run going idle at row `row`.
CrashPath IdleAt(const CrashPath& path, std::int64_t row) {
  CrashPath run = path;
  run.idleAfter = row;
  run.argv.push_back("--idle-after");
  run.argv.push_back(std::to_string(row));
  return run;
}

struct Figures {
  int runs = 0, killed = 0, noFile = 0, unfinished = 0, corrupt = 0, failed = 0;
  std::int64_t fewestRows = -1, mostRows = 0, largestLoss = -1;
};

void Print(const CrashPath& path, const Figures& f) {
  std::printf("%s: %d runs, %d killed (%d before the file existed, %d while creating it), %d corrupt files, "
              "%d runs with faults; rows present %lld..%lld; largest loss of written rows %s (bound %lld)\n",
              path.name.c_str(), f.runs, f.killed, f.noFile, f.unfinished, f.corrupt, f.failed,
              static_cast<long long>(f.fewestRows), static_cast<long long>(f.mostRows),
              f.largestLoss < 0 ? "unseen (no progress reported; every file ended on a commit)"
                                : std::to_string(f.largestLoss).c_str(),
              static_cast<long long>(path.commitRows));
}

// Runs the path once to its end: checks a complete file and measures how
// long its database lives, so that kills fall across its whole life.
std::chrono::milliseconds Calibrate(const CrashPath& path, const DaoSession& session, Figures* f) {
  const CrashOutcome whole = RunAndKill(path, std::chrono::hours(1), session);
  for (const std::string& fault : whole.faults) std::printf("  complete run: %s\n", fault.c_str());
  if (!whole.faults.empty()) ++f->failed;
  return whole.fileLife;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, &options)) {
    std::fputs("usage: crashtest [--runs N] [--rows N] [--transaction N] [--seed N] "
               "[--tempix PATH] [--rapalo PATH] [--driver PATH]\n", stderr);
    return 2;
  }
  try {
    const DaoSession session;
    std::mt19937 random(options.seed);
    std::printf("crashtest: %d runs per path, %lld rows, seed %u\n", options.runs,
                static_cast<long long>(options.rows), options.seed);
    bool sound = true;
    for (const CrashPath& path : Paths(options)) {
      Figures f;
      const std::chrono::milliseconds length = path.idleAfter > 0 ? std::chrono::milliseconds(0)
                                                                  : Calibrate(path, session, &f);
      std::uniform_int_distribution<long long> moment(0, length.count());
      std::uniform_int_distribution<std::int64_t> idleRow(1, path.rows);
      for (int run = 0; run < options.runs; ++run) {
        const std::chrono::milliseconds killAfter(moment(random));
        const CrashOutcome o = path.idleAfter > 0 ? RunAndKill(IdleAt(path, idleRow(random)), killAfter, session)
                                                  : RunAndKill(path, killAfter, session);
        ++f.runs;
        f.killed += o.killed;
        f.noFile += !o.fileExists;
        f.unfinished += o.unfinishedCreation;
        f.corrupt += o.corrupt;
        f.failed += !o.faults.empty();
        f.fewestRows = f.fewestRows < 0 ? o.rowsPresent : std::min(f.fewestRows, o.rowsPresent);
        f.mostRows = std::max(f.mostRows, o.rowsPresent);
        f.largestLoss = std::max(f.largestLoss, o.rowsLost);
        for (const std::string& fault : o.faults)
          std::printf("  run %d (killed after %lld ms): %s\n", run + 1, static_cast<long long>(killAfter.count()),
                      fault.c_str());
      }
      Print(path, f);
      std::fflush(stdout);
      sound = sound && f.failed == 0 && f.corrupt == 0;
    }
    return sound ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "crashtest: %s\n", e.what());
    return 1;
  }
}
