// soaktest [--runs N] [--rows N] [--tempix PATH]
//
// Long runs: N headless Tempix runs of R rows in sequence, each in a fresh
// folder, and N runs of the same work driven in this one process through
// DAO's interfaces. Prints the peak memory of the first and last Tempix run,
// and this process's resident memory and open descriptors after its first
// and last run; exits 1 unless they stay flat and every run succeeded.
#include <dirent.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "reliability/support/ChildProcess.h"
#include "reliability/support/DaoSession.h"
#include "reliability/support/EntryTable.h"
#include "reliability/support/FileAudit.h"
#include "reliability/support/LiveCounts.h"
#include "reliability/support/TempFolder.h"

namespace {

using namespace reliability;

struct Options {
  int runs = 200;
  std::int64_t rows = 10000;
  std::string tempix;
};

bool Parse(int argc, char** argv, Options* o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view arg = argv[i];
    const std::string_view value = argv[i + 1];
    auto number = [&](auto* out) {
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), *out);
      return error == std::errc() && end == value.data() + value.size() && *out > 0;
    };
    if (arg == "--runs") {
      if (!number(&o->runs)) return false;
    } else if (arg == "--rows") {
      if (!number(&o->rows)) return false;
    } else if (arg == "--tempix") {
      o->tempix = std::filesystem::absolute(value).string();
    } else {
      return false;
    }
  }
  return argc % 2 == 1;
}

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int OpenDescriptors() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count - 1;  // the directory's own descriptor
}

// Memory may settle a little after the first runs (allocator pools, SQLite's
// page cache); growth beyond this means a leak.
bool Flat(long first, long last) { return last <= first + std::max(first / 10, 4096L); }

// One run of the programs' work: create, define, fill, walk both ways, close.
void RunInProcess(const DaoSession& session, std::int64_t rows) {
  const TempFolder folder("soak");
  ComPtr<dao::Database> database = session.CreateDatabase(folder.File("Soak.mdb"));
  DefineEntryTable(session, *database.get());
  {
    ComPtr<dao::Recordset> table = OpenEntryTable(session, *database.get());
    for (std::int64_t row = 1; row <= rows; ++row) AddEntry(session, *table.get(), row);
    session.Check(table->Close(), "Close");
  }
  {
    ComPtr<dao::Recordset> table = OpenEntryTable(session, *database.get());
    VARIANT_BOOL end = VARIANT_FALSE;
    session.Check(table->get_EOF(&end), "EOF");
    while (end == VARIANT_FALSE) {
      session.Check(table->MoveNext(), "MoveNext");
      session.Check(table->get_EOF(&end), "EOF");
    }
    session.Check(table->MoveLast(), "MoveLast");
    do {
      session.Check(table->MovePrevious(), "MovePrevious");
      session.Check(table->get_BOF(&end), "BOF");
    } while (end == VARIANT_FALSE);
    session.Check(table->Close(), "Close");
  }
  session.Check(database->Close(), "Database.Close");
}

bool SoakTempix(const Options& o) {
  long first = 0, last = 0;
  bool sound = true;
  for (int run = 1; run <= o.runs; ++run) {
    const TempFolder folder("soak");
    ChildProcess child({o.tempix, "--headless", "--records", std::to_string(o.rows), "--no-limit"}, folder.Path(),
                       folder.File("stderr.log"));
    const ChildExit exit = child.Wait();
    const SqliteView file = InspectWithSqlite(folder.File("Tempix.MDB"));
    if (!exit.ExitedWith(0) || file.rows != o.rows || !file.fault.empty()) {
      std::printf("  tempix run %d: %s, %lld rows %s\n", run, exit.Describe().c_str(),
                  static_cast<long long>(file.rows), file.fault.c_str());
      sound = false;
    }
    if (run == 1) first = exit.maxResidentKb;
    last = exit.maxResidentKb;
  }
  std::printf("tempix: %d runs of %lld rows; peak memory %ld KiB in the first run, %ld KiB in the last\n", o.runs,
              static_cast<long long>(o.rows), first, last);
  if (!Flat(first, last)) std::printf("  tempix's memory grew\n");
  return sound && Flat(first, last);
}

bool SoakInProcess(const Options& o) {
  const DaoSession session;
  const LiveCounts idle = LiveCounts::Now();
  long firstRss = 0, lastRss = 0;
  int firstFds = 0, lastFds = 0;
  bool sound = true;
  for (int run = 1; run <= o.runs; ++run) {
    RunInProcess(session, o.rows);
    const LiveCounts now = LiveCounts::Now();
    if (!(now == idle)) {
      std::printf("  in-process run %d left %s (idle: %s)\n", run, now.Describe().c_str(), idle.Describe().c_str());
      sound = false;
    }
    if (run == 1) {
      firstRss = ResidentKb();
      firstFds = OpenDescriptors();
    }
    lastRss = ResidentKb();
    lastFds = OpenDescriptors();
  }
  std::printf("in-process: %d runs of %lld rows; resident memory %ld KiB after the first run, %ld KiB after the "
              "last; open descriptors %d and %d\n",
              o.runs, static_cast<long long>(o.rows), firstRss, lastRss, firstFds, lastFds);
  if (!Flat(firstRss, lastRss)) std::printf("  memory grew\n");
  if (lastFds != firstFds) std::printf("  descriptors leaked\n");
  return sound && Flat(firstRss, lastRss) && lastFds == firstFds;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, &options)) {
    std::fputs("usage: soaktest [--runs N] [--rows N] [--tempix PATH]\n", stderr);
    return 2;
  }
  try {
    bool sound = true;
    if (!options.tempix.empty()) sound = SoakTempix(options) && sound;
    sound = SoakInProcess(options) && sound;
    return sound ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "soaktest: %s\n", e.what());
    return 1;
  }
}
