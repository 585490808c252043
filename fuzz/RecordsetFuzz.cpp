// A table-type recordset driven by random operations (AddNew/Update, Edit,
// Delete, the four moves, Seek) beside a model of the table; after every step
// the engine and the model must agree on the answer, the position, the
// current row and the count, and at the end on every row. Every failure
// must be DAO's error.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "RecordsetModel.h"
#include "platform/dao/DaoConstants.h"
#include "platform/dao/DaoErrors.h"
#include "platform/dao/DaoIds.h"
#include "platform/dao/DaoInterfaces.h"
#include "platform/ole/Bstr.h"
#include "platform/ole/OleInit.h"
#include "platform/ole/TextConversion.h"

extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);

namespace {

[[noreturn]] void Fail(const char* what, HRESULT hr = S_OK) {
  std::fprintf(stderr, "recordset fuzz: %s (0x%08X)\n", what, static_cast<unsigned>(hr));
  std::abort();
}

void Require(bool condition, const char* what, HRESULT hr = S_OK) {
  if (!condition) Fail(what, hr);
}

void Ok(HRESULT hr, const char* what) { Require(SUCCEEDED(hr), what, hr); }

// A failure must be DAO's error.
void DaoFailure(HRESULT hr, const char* what) { Require(FAILED(hr) && dao::DaoErrorNumber(hr) != 0, what, hr); }

template <class I>
struct Ref {
  I* p = nullptr;
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() {
    if (p) p->Release();
  }
  I** Out() { return &p; }
  I* operator->() const { return p; }
};

struct Arg {
  VARIANT v;
  explicit Arg(const char* text) {
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = BstrFromUtf8(text);
  }
  explicit Arg(LONG n) {
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
  }
  Arg() {
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
  }
  Arg(const Arg&) = delete;
  Arg& operator=(const Arg&) = delete;
  ~Arg() { VariantClear(&v); }
};

dao::DBEngine* Engine() {
  static dao::DBEngine* engine = [] {
    OleInitialize(nullptr);
    IClassFactory* factory = nullptr;
    Ok(DllGetClassObject(dao::CLSID_DBEngine, IID_IClassFactory, reinterpret_cast<void**>(&factory)), "factory");
    void* made = nullptr;
    Ok(factory->CreateInstance(nullptr, dao::InterfaceId<dao::DBEngine>::value, &made), "engine");
    factory->Release();
    return static_cast<dao::DBEngine*>(made);
  }();
  return engine;
}

void AddField(dao::TableDef* table, const char* name) {
  Ref<dao::Field> field;
  Arg n(name), type(static_cast<LONG>(dao::dbLong)), size;
  Ok(table->CreateField(n.v, type.v, size.v, field.Out()), "CreateField");
  Ref<dao::Fields> fields;
  Ok(table->get_Fields(fields.Out()), "Fields");
  Ok(fields->Append(field.p), "Fields.Append");
}

void DefineTable(dao::Database* db) {
  Ref<dao::TableDef> table;
  Arg name("T"), none;
  Ok(db->CreateTableDef(name.v, none.v, none.v, none.v, table.Out()), "CreateTableDef");
  AddField(table.p, "K");
  AddField(table.p, "V");
  Ref<dao::Index> index;
  Arg indexName("PrimaryKey"), keyField("K");
  Ok(table->CreateIndex(indexName.v, index.Out()), "CreateIndex");
  Ok(index->put_Fields(keyField.v), "Index.Fields");
  Ok(index->put_Primary(VARIANT_TRUE), "Index.Primary");
  Ok(index->put_Unique(VARIANT_TRUE), "Index.Unique");
  Ref<dao::Indexes> indexes;
  Ok(table->get_Indexes(indexes.Out()), "Indexes");
  Ok(indexes->Append(index.p), "Indexes.Append");
  Ref<dao::TableDefs> tables;
  Ok(db->get_TableDefs(tables.Out()), "TableDefs");
  Ok(tables->Append(table.p), "TableDefs.Append");
}

void OpenTable(dao::Database* db, Ref<dao::Recordset>& rs) {
  BSTR name = BstrFromUtf8("T");
  Arg type(static_cast<LONG>(dao::dbOpenTable)), none;
  const HRESULT hr = db->OpenRecordset(name, type.v, none.v, rs.Out());
  SysFreeString(name);
  Ok(hr, "OpenRecordset");
  BSTR index = BstrFromUtf8("PrimaryKey");
  Ok(rs->put_Index(index), "Recordset.Index");
  SysFreeString(index);
}

LONG ReadLong(dao::Recordset* rs, const char* field) {
  Arg name(field);
  VARIANT value;
  VariantInit(&value);
  Ok(rs->get_Collect(name.v, &value), "Collect");
  const bool isLong = value.vt == VT_I4;
  const LONG number = value.lVal;
  VariantClear(&value);
  Require(isLong, "a long field reads as VT_I4");
  return number;
}

void ExpectAgree(dao::Recordset* rs, const RecordsetModel& model) {
  LONG count = -1;
  Ok(rs->get_RecordCount(&count), "RecordCount");
  Require(count == static_cast<LONG>(model.Rows().size()), "RecordCount differs from the model");
  VARIANT_BOOL bof = 0, eof = 0;
  Ok(rs->get_BOF(&bof), "BOF");
  Ok(rs->get_EOF(&eof), "EOF");
  switch (model.Where()) {
    case RecordsetModel::Place::OnRow:
      Require(bof == VARIANT_FALSE && eof == VARIANT_FALSE, "on a row, BOF and EOF are false");
      if (model.OnLiveRow()) {
        Require(ReadLong(rs, "K") == model.Key(), "the current row's key differs from the model");
        Require(ReadLong(rs, "V") == model.Rows().at(model.Key()), "the current row's value differs from the model");
      }
      break;
    case RecordsetModel::Place::AfterLast: Require(eof == VARIANT_TRUE, "after the last row, EOF is true"); break;
    case RecordsetModel::Place::BeforeFirst: Require(bof == VARIANT_TRUE, "before the first row, BOF is true"); break;
    case RecordsetModel::Place::Unknown: break;
  }
}

// Every row of the table, walked in a recordset of its own.
void ExpectSameRows(dao::Database* db, const RecordsetModel& model) {
  Ref<dao::Recordset> walk;
  OpenTable(db, walk);
  auto expected = model.Rows().begin();
  VARIANT_BOOL eof = VARIANT_FALSE;
  Ok(walk->get_EOF(&eof), "EOF");
  while (eof == VARIANT_FALSE) {
    Require(expected != model.Rows().end(), "the table holds a row the model does not");
    Require(ReadLong(walk.p, "K") == expected->first, "a key differs from the model");
    Require(ReadLong(walk.p, "V") == expected->second, "a value differs from the model");
    ++expected;
    Ok(walk->MoveNext(), "MoveNext");
    Ok(walk->get_EOF(&eof), "EOF");
  }
  Require(expected == model.Rows().end(), "the table lacks a row of the model");
  Ok(walk->Close(), "Close");
}

void Step(dao::Recordset* rs, RecordsetModel& model, std::uint8_t op, std::int32_t key, std::int32_t value) {
  using Place = RecordsetModel::Place;
  const bool lost = model.Where() == Place::Unknown;
  const bool emptyEnds = model.Rows().empty() && model.Where() != Place::OnRow;
  switch (op % 8) {
    case 0: {
      Ok(rs->AddNew(), "AddNew");
      Arg k("K"), v("V"), kv(key), vv(value);
      Ok(rs->put_Collect(k.v, kv.v), "Collect K =");
      Ok(rs->put_Collect(v.v, vv.v), "Collect V =");
      const HRESULT hr = rs->Update();
      if (model.Add(key, value)) {
        Ok(hr, "Update of a new key");
      } else {
        Require(dao::DaoErrorNumber(hr) == dao::errDuplicateKey, "Update of a taken key gives 3022", hr);
        Ok(rs->CancelUpdate(), "CancelUpdate");
      }
      break;
    }
    case 1: {
      if (lost) return;
      const HRESULT hr = rs->Edit();
      if (!model.OnLiveRow()) {
        DaoFailure(hr, "Edit without a current row");
        break;
      }
      Ok(hr, "Edit");
      Arg v("V"), vv(value);
      Ok(rs->put_Collect(v.v, vv.v), "Collect V =");
      Ok(rs->Update(), "Update of an edit");
      model.Edit(value);
      break;
    }
    case 2: {
      if (lost) return;
      const HRESULT hr = rs->Delete();
      if (model.Delete()) {
        Ok(hr, "Delete");
      } else {
        DaoFailure(hr, "Delete without a current row");
      }
      break;
    }
    case 3:
    case 4: {
      if (lost) return;
      const bool next = op % 8 == 3;
      const HRESULT hr = next ? rs->MoveNext() : rs->MovePrevious();
      if (emptyEnds) {
        // Moves on an empty table may be refused or not; either way the
        // cursor stands nowhere.
        if (FAILED(hr)) DaoFailure(hr, "a move on an empty table");
        model.MoveFirst();
        break;
      }
      if (next ? model.MoveNext() : model.MovePrevious()) {
        Ok(hr, next ? "MoveNext" : "MovePrevious");
      } else {
        DaoFailure(hr, next ? "MoveNext after the last row" : "MovePrevious before the first row");
      }
      break;
    }
    case 5:
    case 6: {
      const bool first = op % 8 == 5;
      const HRESULT hr = first ? rs->MoveFirst() : rs->MoveLast();
      if (first ? model.MoveFirst() : model.MoveLast()) {
        Ok(hr, first ? "MoveFirst" : "MoveLast");
      } else if (FAILED(hr)) {
        DaoFailure(hr, "MoveFirst or MoveLast on an empty table");
      }
      break;
    }
    case 7: {
      BSTR equal = BstrFromUtf8("=");
      Arg k(key), none;
      const HRESULT hr = rs->Seek(equal, k.v, none.v, none.v, none.v, none.v, none.v, none.v, none.v, none.v, none.v,
                                  none.v, none.v, none.v);
      SysFreeString(equal);
      Ok(hr, "Seek");
      VARIANT_BOOL noMatch = VARIANT_FALSE;
      Ok(rs->get_NoMatch(&noMatch), "NoMatch");
      model.Seek(key);
      Require((noMatch == VARIANT_FALSE) == (model.Where() == Place::OnRow), "NoMatch differs from the model");
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = [] {
    const std::string path = "/dev/shm/fuzz-recordset-" + std::to_string(getpid());
    std::filesystem::create_directories(path);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all("/dev/shm/fuzz-recordset-" + std::to_string(getpid()), ignored);
    });
    return path;
  }();
  static unsigned run = 0;
  const std::string file = folder + "/run" + std::to_string(run++) + ".mdb";
  if (size > 3 * 96) size = 3 * 96;
  {
    Ref<dao::Workspaces> workspaces;
    Ok(Engine()->get_Workspaces(workspaces.Out()), "Workspaces");
    Ref<dao::Workspace> workspace;
    Arg zero(LONG{0});
    Ok(workspaces->get_Item(zero.v, workspace.Out()), "Workspaces(0)");
    Ref<dao::Database> db;
    BSTR name = BstrFromUtf8(file);
    BSTR locale = BstrFromUtf8(dao::dbLangGeneral);
    Arg none;
    const HRESULT created = workspace->CreateDatabase(name, locale, none.v, db.Out());
    SysFreeString(name);
    SysFreeString(locale);
    Ok(created, "CreateDatabase");
    DefineTable(db.p);
    {
      Ref<dao::Recordset> rs;
      OpenTable(db.p, rs);
      RecordsetModel model;
      model.Opened();
      ExpectAgree(rs.p, model);
      for (std::size_t i = 0; i + 3 <= size; i += 3) {
        Step(rs.p, model, data[i], data[i + 1] % 32, static_cast<std::int8_t>(data[i + 2]));
        ExpectAgree(rs.p, model);
      }
      Ok(rs->Close(), "Close");
      ExpectSameRows(db.p, model);
    }
    Ok(db->Close(), "Database.Close");
  }
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(file + suffix);
  return 0;
}
