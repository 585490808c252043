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
#include "platform/ole/ComPtr.h"
#include "platform/ole/OleSession.h"
#include "platform/ole/OwnedBstr.h"
#include "platform/ole/OwnedVariant.h"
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

// The arguments the fuzzer passes: a name, a number, an omitted argument.
OwnedVariant Text(const char* text) { return OwnedVariant::Text(text); }
OwnedVariant Long(LONG n) { return OwnedVariant::I4(n); }
OwnedVariant None() { return OwnedVariant::Omitted(); }

// OLE and the engine, started on first use and kept for the process.
dao::DBEngine* Engine() {
  static const OleSession ole;
  static dao::DBEngine* engine = [] {
    Ok(ole.Result(), "OleInitialize");
    void* made = nullptr;
    Ok(DllGetClassObject(dao::CLSID_DBEngine, IID_IClassFactory, &made), "factory");
    const ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::Adopt(static_cast<IClassFactory*>(made));
    made = nullptr;
    Ok(factory->CreateInstance(nullptr, dao::InterfaceId<dao::DBEngine>::value, &made), "engine");
    return static_cast<dao::DBEngine*>(made);
  }();
  return engine;
}

void AddField(dao::TableDef* table, const char* name) {
  ComPtr<dao::Field> field;
  Ok(table->CreateField(Text(name).get(), Long(dao::dbLong).get(), None().get(), field.Out()), "CreateField");
  ComPtr<dao::Fields> fields;
  Ok(table->get_Fields(fields.Out()), "Fields");
  Ok(fields->Append(field.get()), "Fields.Append");
}

void DefineTable(dao::Database* db) {
  ComPtr<dao::TableDef> table;
  Ok(db->CreateTableDef(Text("T").get(), None().get(), None().get(), None().get(), table.Out()), "CreateTableDef");
  AddField(table.get(), "K");
  AddField(table.get(), "V");
  ComPtr<dao::Index> index;
  Ok(table->CreateIndex(Text("PrimaryKey").get(), index.Out()), "CreateIndex");
  Ok(index->put_Fields(Text("K").get()), "Index.Fields");
  Ok(index->put_Primary(VARIANT_TRUE), "Index.Primary");
  Ok(index->put_Unique(VARIANT_TRUE), "Index.Unique");
  ComPtr<dao::Indexes> indexes;
  Ok(table->get_Indexes(indexes.Out()), "Indexes");
  Ok(indexes->Append(index.get()), "Indexes.Append");
  ComPtr<dao::TableDefs> tables;
  Ok(db->get_TableDefs(tables.Out()), "TableDefs");
  Ok(tables->Append(table.get()), "TableDefs.Append");
}

void OpenTable(dao::Database* db, ComPtr<dao::Recordset>& rs) {
  Ok(db->OpenRecordset(OwnedBstr("T").get(), Long(dao::dbOpenTable).get(), None().get(), rs.Out()),
     "OpenRecordset");
  Ok(rs->put_Index(OwnedBstr("PrimaryKey").get()), "Recordset.Index");
}

LONG ReadLong(dao::Recordset* rs, const char* field) {
  OwnedVariant value;
  Ok(rs->get_Collect(Text(field).get(), value.Out()), "Collect");
  Require(value.get().vt == VT_I4, "a long field reads as VT_I4");
  return value.get().lVal;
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
  ComPtr<dao::Recordset> walk;
  OpenTable(db, walk);
  auto expected = model.Rows().begin();
  VARIANT_BOOL eof = VARIANT_FALSE;
  Ok(walk->get_EOF(&eof), "EOF");
  while (eof == VARIANT_FALSE) {
    Require(expected != model.Rows().end(), "the table holds a row the model does not");
    Require(ReadLong(walk.get(), "K") == expected->first, "a key differs from the model");
    Require(ReadLong(walk.get(), "V") == expected->second, "a value differs from the model");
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
      Ok(rs->put_Collect(Text("K").get(), Long(key).get()), "Collect K =");
      Ok(rs->put_Collect(Text("V").get(), Long(value).get()), "Collect V =");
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
      Ok(rs->put_Collect(Text("V").get(), Long(value).get()), "Collect V =");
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
      const OwnedVariant k = Long(key), none = None();
      const HRESULT hr = rs->Seek(OwnedBstr("=").get(), k.get(), none.get(), none.get(), none.get(), none.get(),
                                  none.get(), none.get(), none.get(), none.get(), none.get(), none.get(), none.get(),
                                  none.get());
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
    ComPtr<dao::Workspaces> workspaces;
    Ok(Engine()->get_Workspaces(workspaces.Out()), "Workspaces");
    ComPtr<dao::Workspace> workspace;
    Ok(workspaces->get_Item(Long(0).get(), workspace.Out()), "Workspaces(0)");
    ComPtr<dao::Database> db;
    Ok(workspace->CreateDatabase(OwnedBstr(file).get(), OwnedBstr(dao::dbLangGeneral).get(), None().get(), db.Out()),
       "CreateDatabase");
    DefineTable(db.get());
    {
      ComPtr<dao::Recordset> rs;
      OpenTable(db.get(), rs);
      RecordsetModel model;
      model.Opened();
      ExpectAgree(rs.get(), model);
      for (std::size_t i = 0; i + 3 <= size; i += 3) {
        Step(rs.get(), model, data[i], data[i + 1] % 32, static_cast<std::int8_t>(data[i + 2]));
        ExpectAgree(rs.get(), model);
      }
      Ok(rs->Close(), "Close");
      ExpectSameRows(db.get(), model);
    }
    Ok(db->Close(), "Database.Close");
  }
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(file + suffix);
  return 0;
}
