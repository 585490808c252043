// sql_exec_bench [--rows 100000] [--repeat 5]
//
// DAO's SQL run by the engine, beside the same work through SQLite's C API,
// alternating, each in a fresh temporary folder, with the engine's pragmas
// on both sides (WAL, synchronous=NORMAL). Prints per stage the medians and
// the ratio engine/C API:
//   update  Execute "UPDATE Table1 SET TextField = TextField & 'x'" over
//           every row, against one UPDATE ... || 'x' in a transaction.
//   walk    a forward-only recordset on "SELECT IntField, TextField FROM
//           Table1 WHERE IntField > 10" walked to its end, IntField read on
//           each row, against the same SELECT stepped, column 0 read.
//   query   a query definition "PARAMETERS lo Long, hi Long; SELECT ...
//           WHERE IntField BETWEEN lo AND hi" run 1,000 times with new
//           values (1,000 rows each, walked forward-only, IntField read),
//           against one prepared statement bound and stepped 1,000 times.
// The table is the speed test's (a counter and a 30-character text) with
// `rows` rows, filled before the clock starts.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/ole/ComPtr.h"
#include "platform/ole/OleSession.h"
#include "platform/ole/OwnedBstr.h"
#include "platform/ole/OwnedVariant.h"
#include "speedtest/enginebench/BenchSupport.h"
#include "speedtest/enginebench/CDatabase.h"
#include "speedtest/enginebench/DaoRun.h"

namespace {

using enginebench::CDatabase;
using enginebench::Check;
using enginebench::Clock;
using enginebench::Median;
using enginebench::Since;

struct Stages {
  double update = 0;
  double walk = 0;
  double query = 0;
};

constexpr int kQueryRuns = 1000;
constexpr std::int64_t kQueryRows = 1000;
constexpr const char* kQuerySql =
    "PARAMETERS lo Long, hi Long; SELECT IntField, TextField FROM Table1 WHERE IntField BETWEEN lo AND hi";
constexpr const char* kQueryCSql = "SELECT IntField, TextField FROM Table1 WHERE IntField BETWEEN ?1 AND ?2";

// The first row of run i: runs spread over the table.
std::int64_t QueryStart(int run, std::int64_t rows) {
  const std::int64_t span = std::max<std::int64_t>(1, rows - kQueryRows);
  return 1 + (static_cast<std::int64_t>(run) * 7919) % span;
}

// Walks a forward-only recordset to its end; the sum of column 0.
std::int64_t SumFirstField(dao::Recordset* rs) {
  const OwnedVariant field = OwnedVariant::I2(0);
  std::int64_t sum = 0;
  VARIANT_BOOL eof = VARIANT_FALSE;
  for (Check(rs->get_EOF(&eof), "EOF"); !eof; Check(rs->get_EOF(&eof), "EOF")) {
    VARIANT value;
    Check(rs->get_Collect(field.get(), &value), "Collect");
    sum += value.lVal;
    Check(rs->MoveNext(), "MoveNext");
  }
  return sum;
}

constexpr const char* kWalkSql = "SELECT IntField, TextField FROM Table1 WHERE IntField > 10";

// A fresh temporary folder for one run.
class Folder : public enginebench::TempFolder {
 public:
  Folder() : enginebench::TempFolder("sql_exec_bench") {}
};

// ------------------------------------------------------------ the engine
//
// Each stage is a function of its own, for callgrind's inclusive counts
// (`valgrind --tool=callgrind sql_exec_bench --repeat 1`).

[[gnu::noinline]] void EngineUpdate(dao::Database* db, std::int64_t rows) {
  Check(db->Execute(OwnedBstr("UPDATE Table1 SET TextField = TextField & 'x'").get(),
                    OwnedVariant::I4(dao::dbFailOnError).get()),
        "Execute");
  LONG affected = 0;
  Check(db->get_RecordsAffected(&affected), "RecordsAffected");
  if (affected != rows) throw std::runtime_error("the UPDATE changed " + std::to_string(affected) + " rows");
}

[[gnu::noinline]] void EngineWalk(dao::Database* db) {
  ComPtr<dao::Recordset> rs;
  Check(db->OpenRecordset(OwnedBstr(kWalkSql).get(), OwnedVariant::I2(dao::dbOpenForwardOnly).get(),
                          OwnedVariant::Omitted().get(), rs.Out()),
        "OpenRecordset");
  if (SumFirstField(rs.get()) <= 0) throw std::runtime_error("the walk read nothing");
  Check(rs->Close(), "Close");
}

[[gnu::noinline]] void EngineQuery(dao::Database* db, std::int64_t rows) {
  ComPtr<dao::QueryDef> query;
  Check(db->CreateQueryDef(OwnedVariant::Text("").get(), OwnedVariant::Text(kQuerySql).get(), query.Out()),
        "CreateQueryDef");
  ComPtr<dao::Parameters> parameters;
  Check(query->get_Parameters(parameters.Out()), "Parameters");
  ComPtr<dao::Parameter> lo, hi;
  Check(parameters->get_Item(OwnedVariant::Text("lo").get(), lo.Out()), "Parameters.Item");
  Check(parameters->get_Item(OwnedVariant::Text("hi").get(), hi.Out()), "Parameters.Item");
  std::int64_t sum = 0;
  for (int run = 0; run < kQueryRuns; ++run) {
    const std::int64_t first = QueryStart(run, rows);
    Check(lo->put_Value(OwnedVariant::I4(static_cast<std::int32_t>(first)).get()), "Parameter.Value");
    Check(hi->put_Value(OwnedVariant::I4(static_cast<std::int32_t>(first + kQueryRows - 1)).get()),
          "Parameter.Value");
    ComPtr<dao::Recordset> rs;
    Check(query->OpenRecordset(OwnedVariant::I2(dao::dbOpenForwardOnly).get(), OwnedVariant::Omitted().get(),
                               rs.Out()),
          "QueryDef.OpenRecordset");
    sum += SumFirstField(rs.get());
    Check(rs->Close(), "Close");
  }
  if (sum <= 0) throw std::runtime_error("the query read nothing");
}

Stages RunEngine(std::int64_t rows) {
  Folder folder;
  Stages stages;
  const enginebench::NewDatabase made = enginebench::CreateDatabaseThroughDao(folder.File("Sql.mdb"));
  dao::Database* db = made.db.get();
  enginebench::AppendTableDef(db, enginebench::SpeedTestTableDef(db, "Table1").get());
  {
    const ComPtr<dao::Recordset> rs = enginebench::OpenTable(db, "Table1");
    const OwnedVariant field = OwnedVariant::Text("TextField");
    for (std::int64_t i = 1; i <= rows; ++i) {
      Check(rs->AddNew(), "AddNew");
      Check(rs->put_Collect(field.get(), OwnedVariant::Text(enginebench::RowText(i)).get()), "Collect");
      Check(rs->Update(), "Update");
    }
    Check(rs->Close(), "Close");
  }
  auto start = Clock::now();
  EngineUpdate(db, rows);
  stages.update = Since(start);
  start = Clock::now();
  EngineWalk(db);
  stages.walk = Since(start);
  start = Clock::now();
  EngineQuery(db, rows);
  stages.query = Since(start);
  Check(db->Close(), "Database.Close");
  return stages;
}

// ------------------------------------------------------------ SQLite's C API

[[gnu::noinline]] void CUpdate(CDatabase& db, std::int64_t rows) {
  db.Exec("BEGIN; UPDATE Table1 SET TextField = TextField || 'x'; COMMIT");
  if (sqlite3_changes64(db.get()) != rows) throw std::runtime_error("the C API's UPDATE changed too few rows");
}

[[gnu::noinline]] void CWalk(CDatabase& db) {
  sqlite3_stmt* select = db.Prepare(kWalkSql);
  std::int64_t sum = 0;
  int rc;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) sum += sqlite3_column_int(select, 0);
  if (rc != SQLITE_DONE) db.Fail();
  sqlite3_finalize(select);
  if (sum <= 0) throw std::runtime_error("the walk read nothing");
}

[[gnu::noinline]] void CQuery(CDatabase& db, std::int64_t rows) {
  sqlite3_stmt* query = db.Prepare(kQueryCSql);
  std::int64_t sum = 0;
  int rc;
  for (int run = 0; run < kQueryRuns; ++run) {
    const std::int64_t first = QueryStart(run, rows);
    sqlite3_bind_int64(query, 1, first);
    sqlite3_bind_int64(query, 2, first + kQueryRows - 1);
    while ((rc = sqlite3_step(query)) == SQLITE_ROW) sum += sqlite3_column_int(query, 0);
    if (rc != SQLITE_DONE) db.Fail();
    sqlite3_reset(query);
  }
  sqlite3_finalize(query);
  if (sum <= 0) throw std::runtime_error("the query read nothing");
}

Stages RunCApi(std::int64_t rows) {
  Folder folder;
  Stages stages;
  CDatabase db(folder.File("Sql.db"));
  db.Exec("CREATE TABLE Table1 (IntField INTEGER PRIMARY KEY AUTOINCREMENT, TextField TEXT)");
  db.Exec("BEGIN");
  sqlite3_stmt* insert = db.Prepare("INSERT INTO Table1 (TextField) VALUES (?1)");
  for (std::int64_t i = 1; i <= rows; ++i) {
    const std::string text = enginebench::RowText(i);
    sqlite3_bind_text(insert, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) db.Fail();
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  db.Exec("COMMIT");
  auto start = Clock::now();
  CUpdate(db, rows);
  stages.update = Since(start);
  start = Clock::now();
  CWalk(db);
  stages.walk = Since(start);
  start = Clock::now();
  CQuery(db, rows);
  stages.query = Since(start);
  return stages;
}

void Print(const char* stage, const std::vector<double>& engine, const std::vector<double>& capi, std::int64_t rows) {
  const double e = Median(engine), c = Median(capi);
  std::printf("%-8s engine %9.2f ms  C API %9.2f ms  %7.1f ns/row  ratio %.2f\n", stage, e * 1e3, c * 1e3,
              e * 1e9 / static_cast<double>(rows), e / c);
}

}  // namespace

int main(int argc, char** argv) {
  std::int64_t rows = 100000;
  int repeat = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rows" && i + 1 < argc) {
      rows = std::max<std::int64_t>(1, std::atoll(argv[++i]));
    } else if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: sql_exec_bench [--rows 100000] [--repeat 5]\n");
      return 2;
    }
  }
  const OleSession ole;
  if (!ole.Started()) {
    std::fprintf(stderr, "sql_exec_bench: OLE could not be started (0x%08X)\n", static_cast<unsigned>(ole.Result()));
    return 1;
  }
  try {
    std::vector<double> engineUpdate, capiUpdate, engineWalk, capiWalk, engineQuery, capiQuery;
    for (int run = 0; run < repeat; ++run) {
      const Stages engine = RunEngine(rows);
      const Stages capi = RunCApi(rows);
      engineUpdate.push_back(engine.update);
      capiUpdate.push_back(capi.update);
      engineWalk.push_back(engine.walk);
      capiWalk.push_back(capi.walk);
      engineQuery.push_back(engine.query);
      capiQuery.push_back(capi.query);
    }
    std::printf("%lld rows, median of %d runs\n", static_cast<long long>(rows), repeat);
    Print("update", engineUpdate, capiUpdate, rows);
    Print("walk", engineWalk, capiWalk, rows);
    Print("query", engineQuery, capiQuery, kQueryRuns * kQueryRows);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sql_exec_bench: %s\n", e.what());
    return 1;
  }
}
