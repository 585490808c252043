/*
 * Creates a DAO database through direct COM calls and times four stages on it. The stages are
 * filling one table by putting each row's text through the recordset's Collect, walking that table
 * forwards and then backwards while counting rows, and filling a second table through Fields.Item
 * and the field's Value. RunThroughDao makes the engine, takes workspace 0, creates the database
 * at the given path and defines both tables before the first clock reading, so table definition is
 * in no figure. Each stage opens its own table-type recordset, closes it, and releases it when its
 * Com holder leaves scope. Any failed HRESULT becomes a runtime_error that names the call.
 */
#include "bench/engine/DaoRun.h"

#include <chrono>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/dao/Dao.h"
#include "platform/ole/Ole.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Seconds since start as a double, measured on the steady clock so wall-clock changes cannot skew
// a stage.
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Puts the call's name and the code as eight hex digits into the message; a message longer than
// 159 characters is cut off by snprintf rather than overrunning the buffer.
void Check(HRESULT hr, const char* call) {
  if (FAILED(hr)) {
    char text[160];
    std::snprintf(text, sizeof text, "%s failed: 0x%08X", call, static_cast<unsigned>(hr));
    throw std::runtime_error(text);
  }
}

// One owned interface reference.
template <class T>
class Com {
 public:
  Com() = default;
  // Copying is deleted so that each interface reference is released exactly once, by the one
  // holder that owns it.
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() { Reset(); }
  // Releases any held interface before handing out the slot, so using the same holder as an out
  // parameter twice does not leak the first reference.
  T** Put() {
    Reset();
    return &p_;
  }
  T* operator->() const { return p_; }
  T* Get() const { return p_; }
  void Reset() {
    // exchange nulls p_ before Release is called, so the holder never keeps a pointer to a
    // released interface.
    if (p_) std::exchange(p_, nullptr)->Release();
  }

 private:
  T* p_ = nullptr;
};

class Bstr {
 public:
  explicit Bstr(const char* text) : b_(BstrFromUtf8(text)) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { SysFreeString(b_); }
  BSTR Get() const { return b_; }

 private:
  BSTR b_;
};

VARIANT Short(SHORT value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I2;
  v.iVal = value;
  return v;
}

// VT_ERROR with DISP_E_PARAMNOTFOUND is the COM convention for an optional argument that is not
// given.
VARIANT Omitted() {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

// The VARIANT borrows the BSTR without copying it, so the caller keeps ownership and must keep the
// string alive for as long as the VARIANT is used.
VARIANT Text(BSTR b) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = b;
  return v;
}

void OpenTable(dao::Database* db, const Bstr& table, Com<dao::Recordset>& rs) {
  Check(db->OpenRecordset(table.Get(), Short(dao::dbOpenTable), Short(0), rs.Put()), "OpenRecordset");
}

// The speed test's table: a counter "IntField" and a 30-character text
// "TextField".
void MakeTable(dao::Database* db, const Bstr& table, const Bstr& intField, const Bstr& textField) {
  Com<dao::TableDef> tdf;
  Check(db->CreateTableDef(Text(table.Get()), Omitted(), Omitted(), Omitted(), tdf.Put()), "CreateTableDef");
  Com<dao::Field> first, second;
  // The counter is a long made auto-incrementing, and the text field is sized to 30; both are set
  // before the fields are appended to the table definition.
  Check(tdf->CreateField(Text(intField.Get()), Short(dao::dbLong), Omitted(), first.Put()), "CreateField");
  Check(first->put_Attributes(dao::dbAutoIncrField), "Attributes");
  Check(tdf->CreateField(Text(textField.Get()), Short(dao::dbText), Omitted(), second.Put()), "CreateField");
  Check(second->put_Size(30), "Size");
  Com<dao::Fields> fields;
  Check(tdf->get_Fields(fields.Put()), "Fields");
  Check(fields->Append(first.Get()), "Fields.Append");
  Check(fields->Append(second.Get()), "Fields.Append");
  Com<dao::TableDefs> tables;
  Check(db->get_TableDefs(tables.Put()), "TableDefs");
  // The table is appended last, after both fields are in its Fields collection.
  Check(tables->Append(tdf.Get()), "TableDefs.Append");
}

// The three stages, kept out of line so that a profile shows each apart.
[[gnu::noinline]] void FillThroughDao(dao::Database* db, const Bstr& table, const Bstr& textField, std::int64_t rows) {
  Com<dao::Recordset> rs;
  OpenTable(db, table, rs);
  // The key borrows textField's BSTR, which lives for the whole loop.
  const VARIANT key = Text(textField.Get());
  for (std::int64_t i = 1; i <= rows; ++i) {
    Check(rs->AddNew(), "AddNew");
    // The direct program's value: a new BSTR of the row's text per row.
    BSTR value = BstrFromUtf8(RowText(i));
    if (!value) throw std::bad_alloc();
    // hr is kept so that the row's BSTR is freed whether or not the put failed; Check throws only
    // after the free.
    const HRESULT hr = rs->put_Collect(key, Text(value));
    SysFreeString(value);
    Check(hr, "Collect");
    Check(rs->Update(), "Update");
  }
  Check(rs->Close(), "Close");
}

// The fill as the wrapper drives it: the recordset's Fields fetched once,
// then per row AddNew, Fields.Item("TextField"), the field's Value put, the
// field released, Update.
[[gnu::noinline]] void FillThroughFieldItems(dao::Database* db, const Bstr& table, const Bstr& textField,
                                             std::int64_t rows) {
  Com<dao::Recordset> rs;
  OpenTable(db, table, rs);
  Com<dao::Fields> fields;
  Check(rs->get_Fields(fields.Put()), "Fields");
  const VARIANT key = Text(textField.Get());
  for (std::int64_t i = 1; i <= rows; ++i) {
    Check(rs->AddNew(), "AddNew");
    // The field holder is scoped to the row, so a throw mid-row still releases that row's field
    // reference.
    Com<dao::Field> field;
    Check(fields->get_Item(key, field.Put()), "Fields.Item");
    BSTR value = BstrFromUtf8(RowText(i));
    if (!value) throw std::bad_alloc();
    const HRESULT hr = field->put_Value(Text(value));
    SysFreeString(value);
    Check(hr, "Value");
    field.Reset();
    Check(rs->Update(), "Update");
  }
  Check(rs->Close(), "Close");
}

[[gnu::noinline]] std::int64_t WalkForwardThroughDao(dao::Database* db, const Bstr& table) {
  Com<dao::Recordset> rs;
  OpenTable(db, table, rs);
  std::int64_t seen = 0;
  VARIANT_BOOL at = VARIANT_FALSE;
  for (;;) {
    // EOF is tested before every move, so an empty table gives 0; with 3 rows, three MoveNext
    // calls reach EOF and seen is 3.
    Check(rs->get_EOF(&at), "EOF");
    if (at) break;
    Check(rs->MoveNext(), "MoveNext");
    ++seen;
  }
  Check(rs->Close(), "Close");
  return seen;
}

[[gnu::noinline]] std::int64_t WalkBackwardThroughDao(dao::Database* db, const Bstr& table) {
  Com<dao::Recordset> rs;
  OpenTable(db, table, rs);
  std::int64_t seen = 0;
  VARIANT_BOOL at = VARIANT_FALSE;
  // Starting on the last of 3 rows, MovePrevious goes to row 2 (seen 1), row 1 (seen 2), then BOF
  // (seen 3), so seen equals the row count.
  Check(rs->MoveLast(), "MoveLast");
  do {
    Check(rs->MovePrevious(), "MovePrevious");
    ++seen;
    Check(rs->get_BOF(&at), "BOF");
  } while (!at);
  Check(rs->Close(), "Close");
  return seen;
}

}  // namespace

// RowText(7) gives "Entry # 7".
std::string RowText(std::int64_t i) { return "Entry # " + std::to_string(i); }

StageTimes RunThroughDao(const std::string& path, std::int64_t rows) {
  StageTimes times;
  Com<dao::DBEngine> engine;
  // The calling thread must already have COM initialized, or CoCreateInstance fails and Check
  // throws.
  Check(CoCreateInstance(dao::CLSID_DBEngine, nullptr, CLSCTX_INPROC_SERVER, dao::IID_DBEngine,
                         reinterpret_cast<void**>(engine.Put())),
        "CoCreateInstance");
  Com<dao::Workspaces> workspaces;
  Check(engine->get_Workspaces(workspaces.Put()), "Workspaces");
  Com<dao::Workspace> workspace;
  // Short(0) selects the first workspace in the collection.
  Check(workspaces->get_Item(Short(0), workspace.Put()), "Workspaces.Item");

  const Bstr name(path.c_str());
  const Bstr locale(dao::dbLangGeneral);
  const Bstr table("Table1");
  const Bstr itemTable("Table2");
  const Bstr intField("IntField");
  const Bstr textField("TextField");
  // db is declared after the engine and workspace, so it is released before them.
  Com<dao::Database> db;
  Check(workspace->CreateDatabase(name.Get(), locale.Get(), Short(dao::dbVersion30), db.Put()), "CreateDatabase");
  MakeTable(db.Get(), table, intField, textField);
  // The second table gets the same two fields and stays empty until the last stage fills it.
  MakeTable(db.Get(), itemTable, intField, textField);

  // start is read afresh before each stage, so each figure covers only its own stage.
  auto start = Clock::now();
  FillThroughDao(db.Get(), table, textField, rows);
  times.fill = Since(start);
  start = Clock::now();
  times.forwardRows = WalkForwardThroughDao(db.Get(), table);
  times.forward = Since(start);
  start = Clock::now();
  times.backwardRows = WalkBackwardThroughDao(db.Get(), table);
  times.backward = Since(start);
  start = Clock::now();
  FillThroughFieldItems(db.Get(), itemTable, textField, rows);
  times.fillByItem = Since(start);
  return times;
}

}  // namespace bench
