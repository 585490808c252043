// recordset_types_bench [--rows 1000000] [--find-rows 100000] [--repeat 5] [--only engine|c]
//                       [--cpu-time]
//
// The engine's recordset types driven through DAO's interfaces, beside the
// same work through SQLite's C API on the same file (WAL,
// synchronous=NORMAL, as the engine opens it). A table T of `rows` rows (ID
// Long primary key, Name Text(30), Qty Long with an index; Qty = ID mod
// 100) and a table F of `find-rows` rows of the same shape are made through
// the engine's SQL and filled through the C API once, before any clock.
// Each run opens the database afresh on each side (the sides alternate
// which goes first) and prints per stage the medians, the ratio engine/C
// API and its target (times by the wall clock; --cpu-time: by the main
// thread's CPU time):
//   open      OpenRecordset("T", dbOpenDynaset): the keys read; against
//             "SELECT rowid FROM T ORDER BY ID" stepped into a vector.
//   walk      the dynaset walked to EOF with MoveNext, then back to BOF with
//             MovePrevious, Qty read (Collect) on every row; against
//             "SELECT Qty FROM T ORDER BY ID" stepped, then "... DESC".
//   find      a dynaset on F (opened before the clock): FindFirst "Qty = 7"
//             then FindNext until NoMatch, ID read on each row found (1% of
//             the rows); against "SELECT ID FROM F WHERE Qty = 7 ORDER BY
//             ID" prepared and stepped.
//   getrows   GetRows(1000) until the rows run out, each array read (Qty
//             summed) and freed: on the dynaset of the first stages
//             (MoveFirst before the clock), and on a snapshot of T (opened
//             and closed on the clock); against "SELECT ID, Name, Qty FROM T
//             ORDER BY ID" stepped into batches of 1,000 rows (a struct with
//             a std::string per row), each batch dropped.
//   snapshot  OpenRecordset("T", dbOpenSnapshot) walked to EOF, Qty read on
//             every row, closed; against "SELECT Qty FROM T ORDER BY ID".
// Before the runs, the memory of a dynaset on T beyond its keys: resident
// memory (VmRSS, /proc/self/status) before the open, its peak (VmHWM, reset
// through /proc/self/clear_refs) while the dynaset opens and is walked both
// ways, less 8 bytes a row.
//
// For callgrind: each stage is a function of its own (no inlining, no
// folding), and each stage's instructions are a part of the profile of its
// own, named after the stage (zeroed at its start, dumped at its end):
//   valgrind --tool=callgrind --combine-dumps=yes recordset_types_bench
//       --rows 100000 --repeat 1 --only engine
//   grep -E '^(desc: Trigger|summary)' callgrind.out.<pid>
#include <malloc.h>
#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/ole/ComPtr.h"
#include "platform/ole/OleSession.h"
#include "platform/ole/OwnedBstr.h"
#include "platform/ole/OwnedVariant.h"
#include "platform/ole/SafeArray.h"
#include "platform/profiling/StageMark.h"
#include "speedtest/enginebench/BenchSupport.h"
#include "speedtest/enginebench/CDatabase.h"
#include "speedtest/enginebench/DaoRun.h"

namespace {

using enginebench::CDatabase;
using enginebench::Check;
using enginebench::Clock;
using enginebench::Median;
using enginebench::Since;

constexpr long kBatch = 1000;
constexpr std::int32_t kCycle = 100;  // Qty = ID mod kCycle
constexpr std::int32_t kFoundQty = 7;
constexpr const char* kCriteria = "Qty = 7";

// What a stage read, checked against what the table holds.
struct Read {
  std::int64_t rows = 0;
  std::int64_t sum = 0;  // of Qty, or of ID for a find
};

void Expect(const char* stage, const Read& got, const Read& want) {
  if (got.rows != want.rows || got.sum != want.sum)
    throw std::runtime_error(std::string(stage) + " read " + std::to_string(got.rows) + " rows (sum " +
                             std::to_string(got.sum) + "), not " + std::to_string(want.rows) + " (sum " +
                             std::to_string(want.sum) + ")");
}

std::int32_t QtyOf(std::int64_t id) { return static_cast<std::int32_t>(id % kCycle); }

// Every row of a table of `rows` rows, Qty summed.
Read AllRows(std::int64_t rows) {
  Read all{rows, 0};
  for (std::int64_t id = 1; id <= rows; ++id) all.sum += QtyOf(id);
  return all;
}

// The rows of a table of `rows` rows that the find meets, ID summed.
Read FoundRows(std::int64_t rows) {
  Read found;
  for (std::int64_t id = 1; id <= rows; ++id)
    if (QtyOf(id) == kFoundQty) {
      ++found.rows;
      found.sum += id;
    }
  return found;
}

// The clock the stages are timed by: the wall clock, or with --cpu-time
// the calling thread's CPU time (user and system), which a machine shared
// with other work disturbs less.
bool cpuTime = false;

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A stage on the clock, its instructions a part of callgrind's profile of
// its own (outside valgrind the marks cost a few instructions).
template <class Stage>
double Timed(const char* mark, Stage&& stage) {
  CALLGRIND_ZERO_STATS;
  const auto start = Clock::now();
  const double startCpu = cpuTime ? ThreadSeconds() : 0;
  stage();
  const double seconds = cpuTime ? ThreadSeconds() - startCpu : Since(start);
  profiling::MarkStageEnd(mark);
  return seconds;
}

struct Times {
  double open = 0, walk = 0, find = 0, getRowsDynaset = 0, getRowsSnapshot = 0, snapshot = 0;
};

// ------------------------------------------------------------ the engine

ComPtr<dao::Recordset> OpenRecordset(dao::Database* db, const char* source, std::int16_t type) {
  ComPtr<dao::Recordset> rs;
  Check(db->OpenRecordset(OwnedBstr(source).get(), OwnedVariant::I2(type).get(), OwnedVariant::Omitted().get(),
                          rs.Out()),
        "OpenRecordset");
  return rs;
}

std::int64_t CollectLong(dao::Recordset* rs, const OwnedVariant& field) {
  VARIANT value;
  VariantInit(&value);
  Check(rs->get_Collect(field.get(), &value), "Collect");
  if (value.vt != VT_I4) throw std::runtime_error("Collect gave no Long");
  return value.lVal;
}

[[gnu::noinline, gnu::no_icf]] ComPtr<dao::Recordset> EngineDynasetOpen(dao::Database* db) {
  return OpenRecordset(db, "T", dao::dbOpenDynaset);
}

// To EOF with MoveNext, then back to BOF with MovePrevious, Qty read on
// every row both ways.
[[gnu::noinline, gnu::no_icf]] Read EngineDynasetWalk(dao::Recordset* rs) {
  const OwnedVariant qty = OwnedVariant::Text("Qty");
  Read read;
  VARIANT_BOOL at = VARIANT_FALSE;
  for (Check(rs->get_EOF(&at), "EOF"); !at; Check(rs->get_EOF(&at), "EOF")) {
    read.sum += CollectLong(rs, qty);
    ++read.rows;
    Check(rs->MoveNext(), "MoveNext");
  }
  Check(rs->MovePrevious(), "MovePrevious");
  for (Check(rs->get_BOF(&at), "BOF"); !at; Check(rs->get_BOF(&at), "BOF")) {
    read.sum += CollectLong(rs, qty);
    ++read.rows;
    Check(rs->MovePrevious(), "MovePrevious");
  }
  return read;
}

// FindFirst, then FindNext until NoMatch; ID read on each row found.
[[gnu::noinline, gnu::no_icf]] Read EngineFind(dao::Recordset* rs) {
  const OwnedBstr criteria(kCriteria);
  const OwnedVariant id = OwnedVariant::Text("ID");
  Read read;
  VARIANT_BOOL noMatch = VARIANT_TRUE;
  Check(rs->FindFirst(criteria.get()), "FindFirst");
  for (Check(rs->get_NoMatch(&noMatch), "NoMatch"); !noMatch; Check(rs->get_NoMatch(&noMatch), "NoMatch")) {
    read.sum += CollectLong(rs, id);
    ++read.rows;
    Check(rs->FindNext(criteria.get()), "FindNext");
  }
  return read;
}

// GetRows(1000) from the current row until the rows run out; each array's
// Qty (the last field) summed, the array freed.
Read GetRowsInBatches(dao::Recordset* rs) {
  const OwnedVariant batch = OwnedVariant::I4(kBatch);
  Read read;
  for (;;) {
    OwnedVariant rows;
    Check(rs->GetRows(batch.get(), rows.Out()), "GetRows");
    SAFEARRAY* array = rows.get().parray;
    LONG lastField = 0, lastRow = -1;
    Check(SafeArrayGetUBound(array, 1, &lastField), "SafeArrayGetUBound");
    Check(SafeArrayGetUBound(array, 2, &lastRow), "SafeArrayGetUBound");
    const auto* values = static_cast<const VARIANT*>(array->pvData);
    const std::size_t fields = static_cast<std::size_t>(lastField) + 1;
    for (std::size_t row = 0; row <= static_cast<std::size_t>(lastRow) && lastRow >= 0; ++row)
      read.sum += values[row * fields + fields - 1].lVal;
    read.rows += lastRow + 1;
    if (lastRow + 1 < kBatch) return read;
  }
}

[[gnu::noinline, gnu::no_icf]] Read EngineGetRowsDynaset(dao::Recordset* rs) { return GetRowsInBatches(rs); }

[[gnu::noinline, gnu::no_icf]] Read EngineGetRowsSnapshot(dao::Database* db) {
  const ComPtr<dao::Recordset> rs = OpenRecordset(db, "T", dao::dbOpenSnapshot);
  const Read read = GetRowsInBatches(rs.get());
  Check(rs->Close(), "Close");
  return read;
}

[[gnu::noinline, gnu::no_icf]] Read EngineSnapshotWalk(dao::Database* db) {
  const ComPtr<dao::Recordset> rs = OpenRecordset(db, "T", dao::dbOpenSnapshot);
  const OwnedVariant qty = OwnedVariant::Text("Qty");
  Read read;
  VARIANT_BOOL eof = VARIANT_FALSE;
  for (Check(rs->get_EOF(&eof), "EOF"); !eof; Check(rs->get_EOF(&eof), "EOF")) {
    read.sum += CollectLong(rs.get(), qty);
    ++read.rows;
    Check(rs->MoveNext(), "MoveNext");
  }
  Check(rs->Close(), "Close");
  return read;
}

ComPtr<dao::Database> OpenThroughDao(dao::Workspace* workspace, const std::string& path) {
  const OwnedVariant no = OwnedVariant::Bool(false);
  ComPtr<dao::Database> db;
  Check(workspace->OpenDatabase(OwnedBstr(path).get(), no.get(), no.get(), OwnedVariant::Text("").get(), db.Out()),
        "OpenDatabase");
  return db;
}

Times RunEngine(dao::Workspace* workspace, const std::string& path, std::int64_t rows, std::int64_t findRows) {
  Times times;
  const ComPtr<dao::Database> db = OpenThroughDao(workspace, path);
  const Read all = AllRows(rows);
  ComPtr<dao::Recordset> dynaset;
  times.open = Timed("engine open", [&] { dynaset = EngineDynasetOpen(db.get()); });
  Read read;
  times.walk = Timed("engine walk", [&] { read = EngineDynasetWalk(dynaset.get()); });
  Expect("the dynaset's walk", read, Read{2 * all.rows, 2 * all.sum});
  Check(dynaset->MoveFirst(), "MoveFirst");
  times.getRowsDynaset = Timed("engine getrows dynaset", [&] { read = EngineGetRowsDynaset(dynaset.get()); });
  Expect("GetRows on the dynaset", read, all);
  Check(dynaset->Close(), "Close");

  const ComPtr<dao::Recordset> findable = OpenRecordset(db.get(), "F", dao::dbOpenDynaset);
  times.find = Timed("engine find", [&] { read = EngineFind(findable.get()); });
  Expect("the find", read, FoundRows(findRows));
  Check(findable->Close(), "Close");

  times.getRowsSnapshot = Timed("engine getrows snapshot", [&] { read = EngineGetRowsSnapshot(db.get()); });
  Expect("GetRows on the snapshot", read, all);
  times.snapshot = Timed("engine snapshot", [&] { read = EngineSnapshotWalk(db.get()); });
  Expect("the snapshot's walk", read, all);
  Check(db->Close(), "Database.Close");
  return times;
}

// ------------------------------------------------------------ memory

// A line of /proc/self/status ("VmRSS", "VmHWM"), in bytes.
std::int64_t StatusBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, key.size() + 1, key + ":") == 0) return std::atoll(line.c_str() + key.size() + 1) * 1024;
  throw std::runtime_error("/proc/self/status has no " + key);
}

// From now on VmHWM is the peak from here (Linux: "5" to clear_refs).
void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.close();
  if (!clear) throw std::runtime_error("cannot reset the peak through /proc/self/clear_refs");
}

struct Memory {
  std::int64_t peak = 0;      // beyond the resident memory before the open
  std::int64_t resident = 0;  // after the walks, with the dynaset open
};

// The dynaset on T opened and walked both ways; a dynaset on F opened and
// walked first, so that the code and the connection's first pages are
// resident before the measure.
Memory EngineDynasetMemory(dao::Workspace* workspace, const std::string& path, std::int64_t rows) {
  const ComPtr<dao::Database> db = OpenThroughDao(workspace, path);
  {
    const ComPtr<dao::Recordset> warm = OpenRecordset(db.get(), "F", dao::dbOpenDynaset);
    EngineDynasetWalk(warm.get());
    Check(warm->Close(), "Close");
  }
  malloc_trim(0);
  const std::int64_t before = StatusBytes("VmRSS");
  ResetPeak();
  const ComPtr<dao::Recordset> rs = OpenRecordset(db.get(), "T", dao::dbOpenDynaset);
  const Read read = EngineDynasetWalk(rs.get());
  Memory memory{StatusBytes("VmHWM") - before, StatusBytes("VmRSS") - before};
  const Read all = AllRows(rows);
  Expect("the dynaset's walk", read, Read{2 * all.rows, 2 * all.sum});
  Check(rs->Close(), "Close");
  Check(db->Close(), "Database.Close");
  return memory;
}

// ------------------------------------------------------------ SQLite's C API

[[gnu::noinline, gnu::no_icf]] std::vector<std::int64_t> CReadKeys(CDatabase& db) {
  sqlite3_stmt* select = db.Prepare("SELECT rowid FROM T ORDER BY ID");
  std::vector<std::int64_t> keys;
  int rc;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) keys.push_back(sqlite3_column_int64(select, 0));
  if (rc != SQLITE_DONE) db.Fail();
  sqlite3_finalize(select);
  return keys;
}

// Column 0 of every row of sql, summed.
Read SumColumn(CDatabase& db, const char* sql) {
  sqlite3_stmt* select = db.Prepare(sql);
  Read read;
  int rc;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    read.sum += sqlite3_column_int64(select, 0);
    ++read.rows;
  }
  if (rc != SQLITE_DONE) db.Fail();
  sqlite3_finalize(select);
  return read;
}

[[gnu::noinline, gnu::no_icf]] Read CWalk(CDatabase& db) {
  const Read forward = SumColumn(db, "SELECT Qty FROM T ORDER BY ID");
  const Read backward = SumColumn(db, "SELECT Qty FROM T ORDER BY ID DESC");
  return Read{forward.rows + backward.rows, forward.sum + backward.sum};
}

[[gnu::noinline, gnu::no_icf]] Read CFind(CDatabase& db) {
  return SumColumn(db, "SELECT ID FROM F WHERE Qty = 7 ORDER BY ID");
}

struct Row {
  std::int64_t id;
  std::string name;
  std::int32_t qty;
};

[[gnu::noinline, gnu::no_icf]] Read CGetRows(CDatabase& db) {
  sqlite3_stmt* select = db.Prepare("SELECT ID, Name, Qty FROM T ORDER BY ID");
  Read read;
  std::vector<Row> batch;
  batch.reserve(kBatch);
  int rc = SQLITE_ROW;
  while (rc == SQLITE_ROW) {
    batch.clear();
    while (static_cast<long>(batch.size()) < kBatch && (rc = sqlite3_step(select)) == SQLITE_ROW) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
      batch.push_back(Row{sqlite3_column_int64(select, 0),
                          name ? std::string(name, static_cast<std::size_t>(sqlite3_column_bytes(select, 1)))
                               : std::string(),
                          sqlite3_column_int(select, 2)});
    }
    for (const Row& row : batch) read.sum += row.qty;
    read.rows += static_cast<std::int64_t>(batch.size());
  }
  if (rc != SQLITE_DONE) db.Fail();
  sqlite3_finalize(select);
  return read;
}

[[gnu::noinline, gnu::no_icf]] Read CSnapshotWalk(CDatabase& db) { return SumColumn(db, "SELECT Qty FROM T ORDER BY ID"); }

Times RunCApi(const std::string& path, std::int64_t rows, std::int64_t findRows) {
  Times times;
  CDatabase db(path);
  const Read all = AllRows(rows);
  std::vector<std::int64_t> keys;
  times.open = Timed("c open", [&] { keys = CReadKeys(db); });
  if (static_cast<std::int64_t>(keys.size()) != rows) throw std::runtime_error("the C API read too few keys");
  Read read;
  times.walk = Timed("c walk", [&] { read = CWalk(db); });
  Expect("the C API's walk", read, Read{2 * all.rows, 2 * all.sum});
  times.find = Timed("c find", [&] { read = CFind(db); });
  Expect("the C API's find", read, FoundRows(findRows));
  times.getRowsDynaset = Timed("c getrows", [&] { read = CGetRows(db); });
  Expect("the C API's batches", read, all);
  times.getRowsSnapshot = times.getRowsDynaset;
  times.snapshot = Timed("c snapshot", [&] { read = CSnapshotWalk(db); });
  Expect("the C API's walk", read, all);
  return times;
}

// ------------------------------------------------------------ the file

// T and F through the engine's SQL, so that they are the engine's tables.
void DefineTables(dao::Database* db) {
  const OwnedVariant fail = OwnedVariant::I4(dao::dbFailOnError);
  for (const char* sql : {"CREATE TABLE T (ID LONG PRIMARY KEY, Name TEXT(30), Qty LONG)",
                          "CREATE INDEX ByQty ON T (Qty)",
                          "CREATE TABLE F (ID LONG PRIMARY KEY, Name TEXT(30), Qty LONG)",
                          "CREATE INDEX ByQty ON F (Qty)"})
    Check(db->Execute(OwnedBstr(sql).get(), fail.get()), "Execute");
}

// Rows 1..rows: ID, the speed test's text, ID mod 100.
void Fill(CDatabase& db, const char* insertSql, std::int64_t rows) {
  db.Exec("BEGIN");
  sqlite3_stmt* insert = db.Prepare(insertSql);
  for (std::int64_t id = 1; id <= rows; ++id) {
    const std::string name = enginebench::RowText(id);
    sqlite3_bind_int64(insert, 1, id);
    sqlite3_bind_text(insert, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 3, QtyOf(id));
    if (sqlite3_step(insert) != SQLITE_DONE) db.Fail();
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  db.Exec("COMMIT");
}

// ------------------------------------------------------------ the report

struct Series {
  std::vector<double> engine, capi;
};

// per: what the time is divided by ("row", "find"), count of them.
void PrintStage(const char* stage, const Series& series, const char* per, std::int64_t count, double target,
                int only) {
  const std::optional<double> e = only == 1 ? std::nullopt : std::optional<double>(Median(series.engine));
  const std::optional<double> c = only == 0 ? std::nullopt : std::optional<double>(Median(series.capi));
  std::printf("%-17s", stage);
  if (e)
    std::printf(" engine %9.2f ms %8.1f ns/%-4s", *e * 1e3, *e * 1e9 / static_cast<double>(count), per);
  else
    std::printf(" %37s", "");
  if (c)
    std::printf("  C API %9.2f ms %8.1f ns/%-4s", *c * 1e3, *c * 1e9 / static_cast<double>(count), per);
  else
    std::printf("  %36s", "");
  if (e && c)
    std::printf("  ratio %5.2f  target <= %.1f  %s", *e / *c, target, *e / *c <= target ? "met" : "MISSED");
  std::printf("\n");
}

int Run(std::int64_t rows, std::int64_t findRows, int repeat, int only) {
  enginebench::TempFolder folder("recordset_types_bench");
  const std::string path = folder.File("Types.mdb");
  const enginebench::NewDatabase made = enginebench::CreateDatabaseThroughDao(path);
  DefineTables(made.db.get());
  Check(made.db->Close(), "Database.Close");
  {
    CDatabase db(path);
    Fill(db, "INSERT INTO T (ID, Name, Qty) VALUES (?1, ?2, ?3)", rows);
    Fill(db, "INSERT INTO F (ID, Name, Qty) VALUES (?1, ?2, ?3)", findRows);
    db.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  dao::Workspace* workspace = made.workspace.get();
  std::printf("%lld rows (find: %lld rows, %lld found), median of %d runs, %s\n", static_cast<long long>(rows),
              static_cast<long long>(findRows), static_cast<long long>(FoundRows(findRows).rows), repeat,
              cpuTime ? "the thread's CPU time" : "wall clock");
  std::fflush(stdout);

  if (only != 1) {
    const Memory memory = EngineDynasetMemory(workspace, path, rows);
    const double keys = 8.0 * static_cast<double>(rows);
    constexpr double kMiB = 1024.0 * 1024.0;
    const double beyond = (static_cast<double>(memory.peak) - keys) / kMiB;
    std::printf("memory            dynaset peak %.1f MiB, resident after the walks %.1f MiB; beyond its keys "
                "(8 B/row, %.1f MiB): peak %.1f MiB, resident %.1f MiB  target < 32 MiB  %s\n",
                static_cast<double>(memory.peak) / kMiB, static_cast<double>(memory.resident) / kMiB, keys / kMiB,
                beyond, (static_cast<double>(memory.resident) - keys) / kMiB, beyond < 32 ? "met" : "MISSED");
    std::fflush(stdout);
  }

  Series open, walk, find, getRowsDynaset, getRowsSnapshot, snapshot;
  for (int run = 0; run < repeat; ++run) {
    for (int turn = 0; turn < 2; ++turn) {
      const int side = run % 2 == 0 ? turn : 1 - turn;  // 0: the engine, 1: the C API
      if (only >= 0 && side != only) continue;
      const Times t = side == 0 ? RunEngine(workspace, path, rows, findRows) : RunCApi(path, rows, findRows);
      const auto add = [side](Series& series, double seconds) {
        (side == 0 ? series.engine : series.capi).push_back(seconds);
      };
      add(open, t.open);
      add(walk, t.walk);
      add(find, t.find);
      add(getRowsDynaset, t.getRowsDynaset);
      add(getRowsSnapshot, t.getRowsSnapshot);
      add(snapshot, t.snapshot);
    }
  }
  const std::int64_t found = FoundRows(findRows).rows;
  PrintStage("dynaset open", open, "row", rows, 1.2, only);
  PrintStage("dynaset walk", walk, "row", 2 * rows, 1.5, only);
  PrintStage("find", find, "find", found + 1, 2.0, only);
  PrintStage("getrows dynaset", getRowsDynaset, "row", rows, 1.3, only);
  PrintStage("getrows snapshot", getRowsSnapshot, "row", rows, 1.3, only);
  PrintStage("snapshot walk", snapshot, "row", rows, 1.2, only);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::int64_t rows = 1000000;
  std::int64_t findRows = 100000;
  int repeat = 5;
  int only = -1;  // 0: the engine, 1: the C API
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--rows" || arg == "--find-rows") && i + 1 < argc) {
      (arg == "--rows" ? rows : findRows) = std::max<std::int64_t>(1, std::atoll(argv[++i]));
    } else if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--only" && i + 1 < argc && (argv[i + 1] == std::string("engine") || argv[i + 1] == std::string("c"))) {
      only = argv[++i] == std::string("engine") ? 0 : 1;
    } else if (arg == "--cpu-time") {
      cpuTime = true;
    } else {
      std::fprintf(stderr,
                   "usage: recordset_types_bench [--rows 1000000] [--find-rows 100000] [--repeat 5]"
                   " [--only engine|c] [--cpu-time]\n");
      return 2;
    }
  }
  const OleSession ole;
  if (!ole.Started()) {
    std::fprintf(stderr, "recordset_types_bench: OLE could not be started (0x%08X)\n",
                 static_cast<unsigned>(ole.Result()));
    return 1;
  }
  try {
    return Run(rows, findRows, repeat, only);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "recordset_types_bench: %s\n", e.what());
    return 1;
  }
}
