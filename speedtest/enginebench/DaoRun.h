// The speed test through DAO's interfaces, as the direct program drives the
// engine: CreateDatabase, CreateTableDef, two CreateFields (Attributes 16,
// Size 30), Append; a table-type recordset filled with AddNew, Collect put
// by name and Update per row; walked with EOF/MoveNext; walked back with
// MoveLast and MovePrevious/BOF; then the fill again into a second table as
// the wrapper drives it (Fields.Item and the field's Value per row).
//
// Each stage's time is measured inside; a failed DAO call throws
// std::runtime_error naming the call and its HRESULT.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dao/Dao.h"
#include "platform/ole/ComPtr.h"

namespace enginebench {

struct StageTimes {
  double fill = 0;      // seconds
  double forward = 0;
  double backward = 0;
  double fillByItem = 0;  // the fill again, into a second table, as the wrapper drives it
  std::int64_t forwardRows = 0;
  std::int64_t backwardRows = 0;
};

// secondSession: another workspace keeps the file open, with a recordset on
// the filled table, through every stage.
StageTimes RunThroughDao(const std::string& path, std::int64_t rows, bool secondSession = false);

// The text of row i, as the direct program writes it: "Entry # 1", ...
std::string RowText(std::int64_t i);

// The pieces both benchmarks build their runs from. A failed call throws
// std::runtime_error naming the call and its HRESULT.
void Check(HRESULT hr, const char* call);

// A new DBEngine, its default workspace and a new database at path.
struct NewDatabase {
  ComPtr<dao::DBEngine> engine;
  ComPtr<dao::Workspace> workspace;
  ComPtr<dao::Database> db;
};
NewDatabase CreateDatabaseThroughDao(const std::string& path);

// The speed test's table: a counter "IntField" and a 30-character text
// "TextField", defined with its fields but not appended yet.
ComPtr<dao::TableDef> SpeedTestTableDef(dao::Database* db, const char* table);
void AppendTableDef(dao::Database* db, dao::TableDef* table);
ComPtr<dao::Recordset> OpenTable(dao::Database* db, const char* table);

}  // namespace enginebench
