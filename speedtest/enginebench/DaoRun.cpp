/*
 * Drives the DAO engine through its COM interfaces to time a fill and two walks of one table, then
 * a second fill of another table through Fields.Item. RunThroughDao creates the database, defines
 * both tables through SpeedTestTableDef and AppendTableDef, and records each stage in seconds in
 * StageTimes. Each stage opens and closes its own table recordset through OpenTable. Every COM
 * call passes through Check, which turns a failed HRESULT into std::runtime_error naming the call.
 */
#include "speedtest/enginebench/DaoRun.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "platform/dao/Dao.h"
#include "platform/ole/ComPtr.h"
#include "platform/ole/Ole.h"
#include "platform/ole/OwnedBstr.h"
#include "platform/ole/OwnedVariant.h"

namespace enginebench {
namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

constexpr const char* kIntField = "IntField";
constexpr const char* kTextField = "TextField";

void MakeTable(dao::Database* db, const char* table) {
  const ComPtr<dao::TableDef> tdf = SpeedTestTableDef(db, table);
  AppendTableDef(db, tdf.get());
}

// The three stages, kept out of line so that a profile shows each apart.
[[gnu::noinline]] void FillThroughDao(dao::Database* db, const char* table, std::int64_t rows) {
  const ComPtr<dao::Recordset> rs = OpenTable(db, table);
  // The column name is built once; each row's text becomes a temporary variant that is freed when
  // its statement ends.
  const OwnedVariant key = OwnedVariant::Text(kTextField);
  for (std::int64_t i = 1; i <= rows; ++i) {
    Check(rs->AddNew(), "AddNew");
    // The direct program's value: a new BSTR of the row's text per row.
    Check(rs->put_Collect(key.get(), OwnedVariant::Text(RowText(i)).get()), "Collect");
    // Each row is added and written on its own: one AddNew and one Update per row.
    Check(rs->Update(), "Update");
  }
  Check(rs->Close(), "Close");
}

// The fill as the wrapper drives it: the recordset's Fields fetched once,
// then per row AddNew, Fields.Item("TextField"), the field's Value put, the
// field released, Update.
[[gnu::noinline]] void FillThroughFieldItems(dao::Database* db, const char* table, std::int64_t rows) {
  const ComPtr<dao::Recordset> rs = OpenTable(db, table);
  ComPtr<dao::Fields> fields;
  // Fields is fetched once outside the loop, so only the item lookup and the value put repeat per
  // row.
  Check(rs->get_Fields(fields.Out()), "Fields");
  const OwnedVariant key = OwnedVariant::Text(kTextField);
  for (std::int64_t i = 1; i <= rows; ++i) {
    Check(rs->AddNew(), "AddNew");
    ComPtr<dao::Field> field;
    Check(fields->get_Item(key.get(), field.Out()), "Fields.Item");
    Check(field->put_Value(OwnedVariant::Text(RowText(i)).get()), "Value");
    // The Field reference is dropped within the row, so every row pays a fresh Fields.Item lookup
    // and release.
    field.Reset();
    Check(rs->Update(), "Update");
  }
  Check(rs->Close(), "Close");
}

[[gnu::noinline]] std::int64_t WalkForwardThroughDao(dao::Database* db, const char* table) {
  const ComPtr<dao::Recordset> rs = OpenTable(db, table);
  std::int64_t seen = 0;
  VARIANT_BOOL at = VARIANT_FALSE;
  for (;;) {
    Check(rs->get_EOF(&at), "EOF");
    // Counts one MoveNext per row until EOF: three rows give three, and an empty recordset reports
    // EOF at once and gives zero.
    if (at) break;
    Check(rs->MoveNext(), "MoveNext");
    ++seen;
  }
  Check(rs->Close(), "Close");
  return seen;
}

[[gnu::noinline]] std::int64_t WalkBackwardThroughDao(dao::Database* db, const char* table) {
  const ComPtr<dao::Recordset> rs = OpenTable(db, table);
  std::int64_t seen = 0;
  VARIANT_BOOL at = VARIANT_FALSE;
  Check(rs->MoveLast(), "MoveLast");
  do {
    Check(rs->MovePrevious(), "MovePrevious");
    ++seen;
    // The count rises before BOF is read, so the step that leaves the first row is counted too:
    // with three rows, MoveLast lands on row 3, then the steps to 2, to 1 and past 1 give three.
    Check(rs->get_BOF(&at), "BOF");
  } while (!at);
  Check(rs->Close(), "Close");
  return seen;
}

}  // namespace

std::string RowText(std::int64_t i) { return "Entry # " + std::to_string(i); }

void Check(HRESULT hr, const char* call) {
  if (FAILED(hr)) {
    char text[160];
    // The HRESULT is shown as eight hex digits; snprintf cuts a call name that would overflow the
    // 160-byte buffer.
    std::snprintf(text, sizeof text, "%s failed: 0x%08X", call, static_cast<unsigned>(hr));
    throw std::runtime_error(text);
  }
}

NewDatabase CreateDatabaseThroughDao(const std::string& path) {
  NewDatabase made;
  // The engine, its default workspace (Workspaces item 0) and the new database all stay in the
  // returned NewDatabase, since RunThroughDao later makes a second workspace from the same engine.
  Check(CoCreateInstance(dao::CLSID_DBEngine, nullptr, CLSCTX_INPROC_SERVER, dao::IID_DBEngine,
                         reinterpret_cast<void**>(made.engine.Out())),
        "CoCreateInstance");
  ComPtr<dao::Workspaces> workspaces;
  Check(made.engine->get_Workspaces(workspaces.Out()), "Workspaces");
  Check(workspaces->get_Item(OwnedVariant::I2(0).get(), made.workspace.Out()), "Workspaces.Item");
  // The file is made in the dbVersion30 format with the general sort order.
  Check(made.workspace->CreateDatabase(OwnedBstr(path).get(), OwnedBstr(dao::dbLangGeneral).get(),
                                       OwnedVariant::I2(dao::dbVersion30).get(), made.db.Out()),
        "CreateDatabase");
  return made;
}

ComPtr<dao::TableDef> SpeedTestTableDef(dao::Database* db, const char* table) {
  const OwnedVariant omitted = OwnedVariant::Omitted();
  ComPtr<dao::TableDef> tdf;
  Check(db->CreateTableDef(OwnedVariant::Text(table).get(), omitted.get(), omitted.get(), omitted.get(), tdf.Out()),
        "CreateTableDef");
  ComPtr<dao::Field> first, second;
  Check(tdf->CreateField(OwnedVariant::Text(kIntField).get(), OwnedVariant::I2(dao::dbLong).get(), omitted.get(),
                         first.Out()),
        "CreateField");
  // IntField is a long counter that the engine fills in; only TextField, capped at 30 characters,
  // is written by the fills.
  Check(first->put_Attributes(dao::dbAutoIncrField), "Attributes");
  Check(tdf->CreateField(OwnedVariant::Text(kTextField).get(), OwnedVariant::I2(dao::dbText).get(), omitted.get(),
                         second.Out()),
        "CreateField");
  Check(second->put_Size(30), "Size");
  ComPtr<dao::Fields> fields;
  Check(tdf->get_Fields(fields.Out()), "Fields");
  Check(fields->Append(first.get()), "Fields.Append");
  Check(fields->Append(second.get()), "Fields.Append");
  // The definition is not yet part of the database; AppendTableDef adds it.
  return tdf;
}

void AppendTableDef(dao::Database* db, dao::TableDef* table) {
  ComPtr<dao::TableDefs> tables;
  Check(db->get_TableDefs(tables.Out()), "TableDefs");
  Check(tables->Append(table), "TableDefs.Append");
}

ComPtr<dao::Recordset> OpenTable(dao::Database* db, const char* table) {
  ComPtr<dao::Recordset> rs;
  // A table-type recordset with no options, as every stage and the second session use.
  Check(db->OpenRecordset(OwnedBstr(table).get(), OwnedVariant::I2(dao::dbOpenTable).get(), OwnedVariant::I2(0).get(),
                          rs.Out()),
        "OpenRecordset");
  return rs;
}

StageTimes RunThroughDao(const std::string& path, std::int64_t rows, bool secondSession) {
  StageTimes times;
  constexpr const char* kTable = "Table1";
  constexpr const char* kItemTable = "Table2";
  const NewDatabase made = CreateDatabaseThroughDao(path);
  const ComPtr<dao::Database>& db = made.db;
  MakeTable(db.get(), kTable);
  MakeTable(db.get(), kItemTable);

  // Another user of the file: a second workspace with the database open and
  // a recordset on its first table, open through every stage.
  ComPtr<dao::Workspace> otherWorkspace;
  ComPtr<dao::Database> otherDb;
  ComPtr<dao::Recordset> otherRs;
  // Opened before the clock starts and declared outside the if, so the second session adds no
  // timed work yet stays open through every stage.
  if (secondSession) {
    Check(made.engine->CreateWorkspace(OwnedBstr("Other").get(), OwnedBstr("admin").get(), OwnedBstr("").get(),
                                  otherWorkspace.Out()),
          "CreateWorkspace");
    const OwnedVariant no = OwnedVariant::Bool(false);
    Check(otherWorkspace->OpenDatabase(OwnedBstr(path).get(), no.get(), no.get(), OwnedVariant::Text("").get(),
                                       otherDb.Out()),
          "OpenDatabase");
    otherRs = OpenTable(otherDb.get(), kTable);
  }

  auto start = Clock::now();
  FillThroughDao(db.get(), kTable, rows);
  times.fill = Since(start);
  start = Clock::now();
  times.forwardRows = WalkForwardThroughDao(db.get(), kTable);
  times.forward = Since(start);
  start = Clock::now();
  times.backwardRows = WalkBackwardThroughDao(db.get(), kTable);
  times.backward = Since(start);
  start = Clock::now();
  // The item fill writes to the second table, still empty, so it starts from the same state as the
  // first fill.
  FillThroughFieldItems(db.get(), kItemTable, rows);
  times.fillByItem = Since(start);
  return times;
}

}  // namespace enginebench
