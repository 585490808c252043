// speedtest_bestc [--records N]: the speed test's work as fast as SQLite's C
// API allows, the limit that the speed test measures every contender against.
//
// Run in the current folder, it makes BestC.sqlite with the engine's
// settings (write-ahead log, synchronous=NORMAL, a connection without
// SQLite's mutex), defines Table1 as every contender does
// (speedtest/Workload.h), writes rows "Entry #1" to "Entry #N" in one transaction through
// multi-row INSERTs of 256 rows with bound parameters (SQLite assigns each
// rowid), then walks the keys forwards and backwards (neither DAO program
// reads a value on its walks). It prints the one-line JSON report that
// every contender prints (speedtest/ContenderReport.h) and exits 0; a
// failure prints SQLite's message to standard error and exits 1, a command
// line it cannot use its usage and exits 2.
//
// Plain C against the C API, with nothing between the loop and SQLite: each
// row's text is written into its own slot of the batch and bound without a
// copy (SQLITE_STATIC), and only the last, shorter batch needs a statement
// of its own.
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/profiling/StageMark.h"
#include "speedtest/Workload.h"

namespace {

constexpr const char* kFileName = "BestC.sqlite";
constexpr int kBatchRows = 256;
constexpr char kTextPrefix[] = "Entry #";
constexpr int kPrefixLength = sizeof kTextPrefix - 1;
constexpr int kSlotBytes = 32;  // the prefix and up to 10 digits
constexpr int kStageCount = 5;
constexpr const char* kStageNames[kStageCount] = {"define", "fill", "forward", "backward", "total"};
constexpr const char* kStageHeads[kStageCount] = {"Created", "Filled", "Walked forward through",
                                                  "Walked backward through", "Total time"};
constexpr const char* kUsage = "usage: speedtest_bestc [--records N]   (N from 0 to 2147483647, 10000 if not given)\n";

double NowMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Prints what failed with SQLite's message; returns false for the caller to
// hand on.
bool Fail(sqlite3* db, const char* what) {
  std::fprintf(stderr, "speedtest_bestc: %s: %s\n", what, db != nullptr ? sqlite3_errmsg(db) : "out of memory");
  return false;
}

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK || Fail(db, sql);
}

// Writes the digits of value (not negative) at out; returns their count.
int WriteDigits(long long value, char* out) {
  char reversed[20];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
  return count;
}

// The INSERT of `rows` rows: INSERT INTO "Table1"("TextField") VALUES(?),(?),...
sqlite3_stmt* PrepareInsert(sqlite3* db, int rows) {
  static char sql[64 + kBatchRows * 4];
  int length = std::snprintf(sql, sizeof sql, "INSERT INTO \"Table1\"(\"TextField\") VALUES");
  for (int i = 0; i < rows; ++i) {
    std::memcpy(sql + length, i == 0 ? "(?)" : ",(?)", i == 0 ? 3 : 4);
    length += i == 0 ? 3 : 4;
  }
  sql[length] = '\0';
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(db, sql, length + 1, &insert, nullptr) != SQLITE_OK) Fail(db, "prepare the INSERT");
  return insert;
}

// Rows 1 to count, in batches of kBatchRows, in one transaction.
bool Fill(sqlite3* db, long long count) {
  static char slots[kBatchRows][kSlotBytes];
  for (char* slot : slots) std::memcpy(slot, kTextPrefix, kPrefixLength);
  if (!Exec(db, "BEGIN")) return false;
  sqlite3_stmt* full = count >= kBatchRows ? PrepareInsert(db, kBatchRows) : nullptr;
  if (count >= kBatchRows && full == nullptr) return false;
  bool ok = true;
  long long row = 1;
  for (; ok && count - row + 1 >= kBatchRows; row += kBatchRows) {
    for (int slot = 0; slot < kBatchRows; ++slot) {
      const int length = kPrefixLength + WriteDigits(row + slot, slots[slot] + kPrefixLength);
      sqlite3_bind_text(full, slot + 1, slots[slot], length, SQLITE_STATIC);
    }
    ok = sqlite3_step(full) == SQLITE_DONE || Fail(db, "INSERT");
    sqlite3_reset(full);
  }
  sqlite3_finalize(full);
  const int rest = static_cast<int>(count - row + 1);
  if (ok && rest > 0) {
    sqlite3_stmt* last = PrepareInsert(db, rest);
    ok = last != nullptr;
    for (int slot = 0; ok && slot < rest; ++slot) {
      const int length = kPrefixLength + WriteDigits(row + slot, slots[slot] + kPrefixLength);
      sqlite3_bind_text(last, slot + 1, slots[slot], length, SQLITE_STATIC);
    }
    ok = ok && (sqlite3_step(last) == SQLITE_DONE || Fail(db, "INSERT"));
    sqlite3_finalize(last);
  }
  return Exec(db, ok ? "COMMIT" : "ROLLBACK") && ok;
}

// Steps through the keys in the order that sql gives; the rows seen go to
// *rows.
bool Walk(sqlite3* db, const char* sql, long long* rows) {
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &select, nullptr) != SQLITE_OK) return Fail(db, sql);
  long long seen = 0;
  int rc;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) ++seen;
  sqlite3_finalize(select);
  *rows = seen;
  return rc == SQLITE_DONE || Fail(db, sql);
}

bool ExpectRows(long long seen, long long count, const char* walk) {
  if (seen == count) return true;
  std::fprintf(stderr, "speedtest_bestc: the %s walk saw %lld rows instead of %lld\n", walk, seen, count);
  return false;
}

struct Report {
  long long records = 0;
  double milliseconds[kStageCount] = {};
};

// The stages, each marked for callgrind at its end; the total ends with the
// backward walk, before the file is closed, as in every contender.
bool RunStages(sqlite3* db, long long count, double start, Report* report) {
  double stageStart = start;
  const auto endStage = [&](int stage) {
    const double now = NowMilliseconds();
    report->milliseconds[stage] = now - stageStart;
    stageStart = now;
    profiling::MarkStageEnd(kStageNames[stage]);
  };
  // The literals behind these views end in a NUL, as sqlite3_exec needs.
  for (const std::string_view pragma : speedtest::workload::EnginePragmas)
    if (!Exec(db, pragma.data())) return false;
  if (!Exec(db, speedtest::workload::CreateTable.data())) return false;
  endStage(0);
  if (!Fill(db, count)) return false;
  endStage(1);
  long long seen = 0;
  if (!Walk(db, "SELECT \"IntField\" FROM \"Table1\" ORDER BY \"IntField\"", &seen) ||
      !ExpectRows(seen, count, "forward"))
    return false;
  endStage(2);
  if (!Walk(db, "SELECT \"IntField\" FROM \"Table1\" ORDER BY \"IntField\" DESC", &seen) ||
      !ExpectRows(seen, count, "backward"))
    return false;
  endStage(3);
  report->milliseconds[4] = NowMilliseconds() - start;
  profiling::MarkStageEnd(kStageNames[4]);
  return true;
}

void PrintReport(const Report& report) {
  std::printf("{\"lines\":[");
  for (int stage = 0; stage < kStageCount; ++stage) {
    const double ms = report.milliseconds[stage];
    std::printf("%s{\"milliseconds\":%.6f,\"seconds\":%.9f,\"text\":\"%s%s%s: %.3f ms\"}", stage == 0 ? "" : ",", ms,
                ms / 1000.0, kStageHeads[stage], stage == 4 ? "" : " ", stage == 4 ? "" : kFileName, ms);
  }
  std::printf("],\"noLimit\":false,\"records\":%lld}\n", report.records);
}

// The count of --records: a whole number from 0 to 2^31-1; -1 when it is not.
long long ParseCount(const char* text) {
  if (text[0] < '0' || text[0] > '9') return -1;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  return errno != 0 || *end != '\0' || value > 2147483647LL ? -1 : value;
}

}  // namespace

int main(int argc, char** argv) {
  Report report;
  report.records = 10000;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--records") != 0 || i + 1 == argc || (report.records = ParseCount(argv[++i])) < 0) {
      std::fprintf(stderr, "speedtest_bestc: cannot use \"%s\"\n%s", argv[i], kUsage);
      return 2;
    }
  }

  const double start = NowMilliseconds();
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(kFileName, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) == SQLITE_OK ||
            Fail(db, "open BestC.sqlite");
  ok = ok && RunStages(db, report.records, start, &report);
  ok = (sqlite3_close(db) == SQLITE_OK || Fail(db, "close BestC.sqlite")) && ok;
  if (!ok) return 1;
  PrintReport(report);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
