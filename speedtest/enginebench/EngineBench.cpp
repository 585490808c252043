// engine_bench [--records 10000,100000,1000000] [--repeat 5] [--only engine|reference]
//              [--second-session]
//
// Runs the direct program's speed test through the engine's DAO interfaces
// and the same work through SQLite's C API, alternating, each in a fresh
// temporary folder, and prints per stage the medians, the time per row and
// the ratio engine/reference ("fill/item": the fill as the wrapper drives
// it, against the reference's fill), then the peak resident memory.
// --second-session keeps the file open in a second workspace, with a
// recordset on the filled table, while the engine's side runs.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ole/OleSession.h"
#include "speedtest/enginebench/BenchSupport.h"
#include "speedtest/enginebench/DaoRun.h"
#include "speedtest/reference/SqliteReference.h"

namespace {

using enginebench::Clock;
using enginebench::Median;
using enginebench::Since;

// A fresh temporary folder for one run.
class TempFolder : public enginebench::TempFolder {
 public:
  TempFolder() : enginebench::TempFolder("engine_bench") {}
};

// Opens the database before starting the clock, so opening is not counted; each stage is timed on
// its own, and the row counts from the walks are returned so that main can check them.
enginebench::StageTimes RunReference(const std::string& path, std::int64_t rows) {
  enginebench::StageTimes times;
  reference::SqliteReference db(path);
  auto start = Clock::now();
  db.Fill(rows, enginebench::RowText);
  times.fill = Since(start);
  start = Clock::now();
  times.forwardRows = db.WalkForward();
  times.forward = Since(start);
  start = Clock::now();
  times.backwardRows = db.WalkBackward();
  times.backward = Since(start);
  return times;
}

// Splits the text on commas and reads each piece as a number: "10000,100000" gives {10000,
// 100000}. The last piece has no comma after it, so find returns npos and substr takes the rest; a
// trailing comma, as in "5,", ends the loop with {5}.
std::vector<std::int64_t> ParseList(const std::string& text) {
  std::vector<std::int64_t> values;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find(',', at);
    values.push_back(std::stoll(text.substr(at, end - at)));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return values;
}

// Prints each side's median, the time per row (0.5 s over 1,000,000 rows is 500 ns/row) and the
// engine/reference ratio, where above 1 means the engine was slower.
void Print(const char* stage, std::int64_t rows, const std::vector<double>& engine, const std::vector<double>& ref) {
  const double e = Median(engine);
  const double r = Median(ref);
  std::printf("%9lld  %-9s %10.1f ms %8.1f ns/row | reference %10.1f ms %8.1f ns/row | ratio %5.2f\n",
              static_cast<long long>(rows), stage, e * 1e3, e * 1e9 / static_cast<double>(rows), r * 1e3,
              r * 1e9 / static_cast<double>(rows), e / r);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::int64_t> counts{10000, 100000, 1000000};
  int repeat = 5;
  int only = -1;  // 0: engine, 1: reference
  bool secondSession = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--records" && i + 1 < argc) {
      counts = ParseList(argv[++i]);
    } else if (arg == "--repeat" && i + 1 < argc) {
      // A missing or non-numeric count makes atoi return 0, so repeat is kept at 1 or more.
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--only" && i + 1 < argc && (argv[i + 1] == std::string("engine") ||
                                                    argv[i + 1] == std::string("reference"))) {
      only = argv[++i] == std::string("engine") ? 0 : 1;
    } else if (arg == "--second-session") {
      secondSession = true;
    } else {
      std::fprintf(stderr,
                   "usage: engine_bench [--records 10000,100000,1000000] [--repeat 5] [--only engine|reference]"
                   " [--second-session]\n");
      return 2;
    }
  }
  // OLE must be running before any DAO call, and this session lasts until main returns.
  const OleSession ole;
  if (!ole.Started()) {
    std::fprintf(stderr, "engine_bench: OLE could not be started (0x%08X)\n", static_cast<unsigned>(ole.Result()));
    return 1;
  }
  int status = 0;
  try {
    std::printf("%9s  %-9s %34s | %36s |\n", "rows", "stage", "engine (DAO interfaces)", "SQLite C API");
    for (const std::int64_t rows : counts) {
      // Each array holds two series, index 0 for the engine and 1 for the reference; fillByItem
      // exists only for the engine.
      std::vector<double> fill[2], forward[2], backward[2], fillByItem;
      for (int run = 0; run < repeat; ++run) {
        for (int side = 0; side < 2; ++side) {
          // Even runs go engine first and odd runs go reference first, so neither side always runs
          // first.
          const int which = (run % 2 == 0) ? side : 1 - side;
          // When --only leaves a side out, its series still get 1 s per run, so every series has
          // repeat values for Print to take a median of.
          if (only >= 0 && which != only) {
            fill[which].push_back(1);
            forward[which].push_back(1);
            backward[which].push_back(1);
            if (which == 0) fillByItem.push_back(1);
            continue;
          }
          // Each run works in a fresh folder, so every run creates its database file from nothing.
          TempFolder folder;
          const enginebench::StageTimes t = which == 0 ? enginebench::RunThroughDao(folder.File("Rapalo.mdb"), rows, secondSession)
                                                 : RunReference(folder.File("Reference.db"), rows);
          // Both walks must have seen every row that was filled; otherwise the times would not
          // measure the same work.
          if (t.forwardRows != rows || t.backwardRows != rows)
            throw std::runtime_error("a walk did not see every row");
          fill[which].push_back(t.fill);
          if (which == 0) fillByItem.push_back(t.fillByItem);
          forward[which].push_back(t.forward);
          backward[which].push_back(t.backward);
        }
      }
      Print("fill", rows, fill[0], fill[1]);
      Print("forward", rows, forward[0], forward[1]);
      Print("backward", rows, backward[0], backward[1]);
      // Compares the engine's second fill, driven through Fields.Item, with the reference's only
      // fill.
      Print("fill/item", rows, fillByItem, fill[1]);
      std::fflush(stdout);
    }
    // On Linux, ru_maxrss is the peak for the whole process in kilobytes, across all runs of both
    // sides; dividing by 1024 gives MB.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  } catch (const std::exception& e) {
    // Any stage that throws ends all the remaining row counts, and the program exits with status
    // 1.
    std::fprintf(stderr, "engine_bench: %s\n", e.what());
    status = 1;
  }
  return status;
}
