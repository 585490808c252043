// Two table-type recordsets on one table driven by random calls (AddNew/
// Update, Edit, Delete, a row deleted and added again, the moves, Move, Seek
// with each comparison, Bookmark, AbsolutePosition) beside a model of the
// table (RecordsetModel.h); after every step the engine and the model must
// agree on the answer, each recordset's position, current row and count, and
// at the end on every row. Every failure must be DAO's error.
//
// Input: 3 bytes a step, at most 96 steps. The first byte picks the call
// (low 4 bits) and the recordset (the second one from 0xC0 on); the second a
// key (from 0xC0 on, the current row's key); the third a value (and Seek's
// comparison, Move's rows, a position). fuzz/MakeRecordsetSeeds.py writes
// the seeds.
//
// Each process keeps its files in a folder of its own,
// <scratch>/fuzz-recordset-<pid> (scratch: /dev/shm, else the temporary
// folder), removed at exit and when the model and the engine disagree. A
// process that dies otherwise cannot remove it, so every process first
// removes the folders of processes that are gone.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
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

extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);

namespace {

constexpr const char* kFolderPrefix = "fuzz-recordset-";

std::filesystem::path ScratchBase() {
  std::error_code ignored;
  if (std::filesystem::is_directory("/dev/shm", ignored)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

std::filesystem::path OwnFolder() { return ScratchBase() / (kFolderPrefix + std::to_string(getpid())); }

// A disagreement: the folder goes (libFuzzer keeps the input), then abort.
[[noreturn]] void Fail(const char* what, HRESULT hr = S_OK) {
  std::fprintf(stderr, "recordset fuzz: %s (0x%08X)\n", what, static_cast<unsigned>(hr));
  std::error_code ignored;
  std::filesystem::remove_all(OwnFolder(), ignored);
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

void ExpectAgree(dao::Recordset* rs, const RecordsetModel& model, const TableModel& table) {
  LONG count = -1;
  Ok(rs->get_RecordCount(&count), "RecordCount");
  Require(count == static_cast<LONG>(table.Rows().size()), "RecordCount differs from the model");
  VARIANT_BOOL bof = 0, eof = 0;
  Ok(rs->get_BOF(&bof), "BOF");
  Ok(rs->get_EOF(&eof), "EOF");
  using Place = RecordsetModel::Place;
  const Place place = model.Where();
  if (place == Place::Unknown) return;
  Require((bof != VARIANT_FALSE) == (place == Place::BeforeFirst || place == Place::Nowhere),
          "BOF differs from the model");
  Require((eof != VARIANT_FALSE) == (place == Place::AfterLast || place == Place::Nowhere),
          "EOF differs from the model");
  if (model.OnLiveRow()) {
    Require(ReadLong(rs, "K") == model.Key(), "the current row's key differs from the model");
    Require(ReadLong(rs, "V") == table.Rows().at(model.Key()).value, "the current row's value differs from the model");
  }
}

// Every row of the table, walked in a recordset of its own.
void ExpectSameRows(dao::Database* db, const TableModel& table) {
  ComPtr<dao::Recordset> walk;
  OpenTable(db, walk);
  auto expected = table.Rows().begin();
  VARIANT_BOOL eof = VARIANT_FALSE;
  Ok(walk->get_EOF(&eof), "EOF");
  while (eof == VARIANT_FALSE) {
    Require(expected != table.Rows().end(), "the table holds a row the model does not");
    Require(ReadLong(walk.get(), "K") == expected->first, "a key differs from the model");
    Require(ReadLong(walk.get(), "V") == expected->second.value, "a value differs from the model");
    ++expected;
    Ok(walk->MoveNext(), "MoveNext");
    Ok(walk->get_EOF(&eof), "EOF");
  }
  Require(expected == table.Rows().end(), "the table lacks a row of the model");
  Ok(walk->Close(), "Close");
}

// A recordset on T, what it must show, and the bookmark it keeps.
struct Recordset {
  explicit Recordset(TableModel& table) : model(table) {}
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;
  ~Recordset() {
    if (bookmark) SafeArrayDestroy(bookmark);
  }
  ComPtr<dao::Recordset> rs;
  RecordsetModel model;
  SAFEARRAY* bookmark = nullptr;
};

// AddNew, K and V, Update (CancelUpdate when the key is taken).
void AddRow(dao::Recordset* rs, RecordsetModel& model, std::int32_t key, std::int32_t value) {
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
}

// Delete; gives whether the row was deleted.
bool DeleteRow(dao::Recordset* rs, RecordsetModel& model) {
  const bool deletedHere = model.OnRowDeletedHere();
  const HRESULT hr = rs->Delete();
  if (model.Delete()) {
    Ok(hr, "Delete");
    return true;
  }
  DaoFailure(hr, "Delete without a current row");
  if (deletedHere) Require(dao::DaoErrorNumber(hr) == dao::errRecordDeleted, "Delete again gives 3167", hr);
  return false;
}

// One call (or AddNew/Edit, its values and Update) on rs, checked against
// the model. Calls whose outcome the model leaves open are not made.
void Step(Recordset& recordset, const TableModel& table, std::uint8_t op, std::uint8_t keyByte,
          std::uint8_t valueByte) {
  using Place = RecordsetModel::Place;
  dao::Recordset* rs = recordset.rs.get();
  RecordsetModel& model = recordset.model;
  const bool lost = model.Where() == Place::Unknown;
  const bool vanished = model.OnVanishedRow();
  // A quarter of the keys are the current one: a row deleted and added again.
  const std::int32_t key = keyByte >= 0xC0 && model.Where() == Place::OnRow ? model.Key() : keyByte % 32;
  const std::int32_t value = static_cast<std::int8_t>(valueByte);
  switch (op % 16) {
    case 0:
    case 14: AddRow(rs, model, key, value); break;
    case 1: {
      if (lost || vanished) return;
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
    case 2:
      if (lost || vanished) return;
      DeleteRow(rs, model);
      break;
    case 13:
      // The row replaced: deleted and added again with its key.
      if (lost || vanished) return;
      if (DeleteRow(rs, model)) AddRow(rs, model, model.Key(), value);
      break;
    case 3:
    case 4:
    case 15: {
      if (lost) return;
      const bool next = op % 16 != 4;
      const HRESULT hr = next ? rs->MoveNext() : rs->MovePrevious();
      if (next ? model.MoveNext() : model.MovePrevious()) {
        Ok(hr, next ? "MoveNext" : "MovePrevious");
      } else {
        DaoFailure(hr, next ? "MoveNext after the last row" : "MovePrevious before the first row");
      }
      break;
    }
    case 5:
    case 6: {
      const bool first = op % 16 == 5;
      // On an empty table the answer depends on where the recordset was.
      const bool either = lost && table.Rows().empty();
      const HRESULT hr = first ? rs->MoveFirst() : rs->MoveLast();
      const bool succeeds = first ? model.MoveFirst() : model.MoveLast();
      if (either) {
        if (FAILED(hr)) DaoFailure(hr, "MoveFirst or MoveLast on an empty table");
      } else if (succeeds) {
        Ok(hr, first ? "MoveFirst" : "MoveLast");
      } else {
        DaoFailure(hr, "MoveFirst or MoveLast on an empty table found empty before");
      }
      break;
    }
    case 7: {
      static const char* const kComparisons[] = {"=", ">=", ">", "<=", "<"};
      const auto comparison = static_cast<RecordsetModel::Comparison>(valueByte % 5);
      const OwnedVariant k = Long(key), none = None();
      const HRESULT hr =
          rs->Seek(OwnedBstr(kComparisons[valueByte % 5]).get(), k.get(), none.get(), none.get(), none.get(),
                   none.get(), none.get(), none.get(), none.get(), none.get(), none.get(), none.get(), none.get(),
                   none.get());
      Ok(hr, "Seek");
      VARIANT_BOOL noMatch = VARIANT_FALSE;
      Ok(rs->get_NoMatch(&noMatch), "NoMatch");
      Require((noMatch == VARIANT_FALSE) == model.Seek(comparison, key), "NoMatch differs from the model");
      break;
    }
    case 8: {
      const int rows = static_cast<std::int8_t>(valueByte) % 4;
      if (lost || (rows == 0 && vanished)) return;
      const HRESULT hr = rs->Move(rows, None().get());
      if (model.Move(rows)) {
        Ok(hr, "Move");
      } else {
        DaoFailure(hr, "Move with no row to leave or to reach");
      }
      break;
    }
    case 9: {
      if (lost || vanished) return;
      SAFEARRAY* mark = nullptr;
      const HRESULT hr = rs->get_Bookmark(&mark);
      if (model.KeepBookmark()) {
        Ok(hr, "Bookmark");
        if (recordset.bookmark) SafeArrayDestroy(recordset.bookmark);
        recordset.bookmark = mark;
      } else {
        DaoFailure(hr, "Bookmark without a current row");
      }
      break;
    }
    case 10: {
      if (!model.HasLiveBookmark()) return;
      Ok(rs->put_Bookmark(&recordset.bookmark), "Bookmark =");
      model.GoToBookmark();
      break;
    }
    case 11: {
      if (lost || vanished) return;
      LONG position = -2;
      Ok(rs->get_AbsolutePosition(&position), "AbsolutePosition");
      Require(position == model.AbsolutePosition(), "AbsolutePosition differs from the model");
      break;
    }
    case 12: {
      const LONG position = valueByte % 33;
      const HRESULT hr = rs->put_AbsolutePosition(position);
      if (model.SetAbsolutePosition(position)) {
        Ok(hr, "AbsolutePosition =");
      } else {
        DaoFailure(hr, "AbsolutePosition = past the last row");
      }
      break;
    }
  }
}

// Removes the folders that processes now gone left behind.
void RemoveLeftFolders(const std::filesystem::path& base) {
  const std::string prefix = kFolderPrefix;
  std::error_code error;
  for (std::filesystem::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    char* rest = nullptr;
    const long pid = std::strtol(name.c_str() + prefix.size(), &rest, 10);
    if (pid <= 0 || *rest != '\0' || pid == getpid()) continue;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
    std::error_code ignored;
    std::filesystem::remove_all(it->path(), ignored);
  }
}

// This process's folder, made (and the left ones removed) on first use and
// removed at exit.
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    RemoveLeftFolders(ScratchBase());
    std::filesystem::path path = OwnFolder();
    std::filesystem::create_directories(path);
    // Exit destroys `folder` before this runs: the path is made again.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(OwnFolder(), ignored);
    });
    return path;
  }();
  return folder;
}

// The database every input runs in, made once per process: T is defined
// afresh for each input and deleted after it.
dao::Database* Database() {
  static dao::Database* db = [] {
    ComPtr<dao::Workspaces> workspaces;
    Ok(Engine()->get_Workspaces(workspaces.Out()), "Workspaces");
    ComPtr<dao::Workspace> workspace;
    Ok(workspaces->get_Item(Long(0).get(), workspace.Out()), "Workspaces(0)");
    dao::Database* made = nullptr;
    const HRESULT created = workspace->CreateDatabase(OwnedBstr((Folder() / "fuzz.mdb").string()).get(),
                                                      OwnedBstr(dao::dbLangGeneral).get(), None().get(), &made);
    Ok(created, "CreateDatabase");
    return made;
  }();
  return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 3 * 96) size = 3 * 96;
  dao::Database* db = Database();
  DefineTable(db);
  TableModel table;
  {
    Recordset recordsets[2] = {Recordset(table), Recordset(table)};
    for (Recordset& recordset : recordsets) {
      OpenTable(db, recordset.rs);
      ExpectAgree(recordset.rs.get(), recordset.model, table);
    }
    for (std::size_t i = 0; i + 3 <= size; i += 3) {
      Step(recordsets[data[i] >= 0xC0 ? 1 : 0], table, data[i], data[i + 1], data[i + 2]);
      for (Recordset& recordset : recordsets) ExpectAgree(recordset.rs.get(), recordset.model, table);
    }
    for (Recordset& recordset : recordsets) Ok(recordset.rs->Close(), "Close");
  }
  ExpectSameRows(db, table);
  ComPtr<dao::TableDefs> tables;
  Ok(db->get_TableDefs(tables.Out()), "TableDefs");
  Ok(tables->Delete(OwnedBstr("T").get()), "TableDefs.Delete");
  return 0;
}
