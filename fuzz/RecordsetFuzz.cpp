// Two recordsets on one table "T" driven by random calls beside a model of
// each (CursorModel.h): table-type (RecordsetModel.h), dynaset
// (DynasetModel.h) or snapshot (SnapshotModel.h), over a model of the table
// (TableModel.h). After every step the engine and the models must agree on
// the answer, each recordset's position, current row and RecordCount, and
// at the end on every row. Every failure must be DAO's error. The DAO
// objects and the process's database are FuzzDao.h's.
//
// Calls: AddNew/Update, Edit, Delete, a row deleted and added again, the
// moves, Move, Seek with each comparison, Bookmark, AbsolutePosition, and
// (inputs with a selector, below) FindFirst/Last/Next/Previous with a
// criteria from a small table (Criteria.h), GetRows, the recordset closed
// and opened again, SQL that inserts, updates or deletes a row, and an
// Edit that another recordset's Update overtakes (3197 for a dynaset).
//
// Input: steps of 3 bytes, at most 96. An input whose length is a multiple
// of 3 has two table-type recordsets on an empty table, and its steps take
// the calls 0-15 (the first byte's low 4 bits). Any other input starts with
// a selector byte: bits 0-1 the first recordset's type, bits 2-3 the
// second's (0 table, 1 dynaset, 2 snapshot, 3 dynaset), bits 4-6 how many
// rows (4 each) T holds before they open, bit 7 those rows added in key
// order (else mixed: their rowids then do not follow the keys, and a
// dynaset's Find reads row by row instead of through the table's indexes);
// its steps take the calls 0-31 (the low 5 bits; bytes after the last whole
// step are ignored). In a step the first byte picks the call and the recordset (the
// second one from 0xC0 on); the second a key (from 0xC0 on, the current
// row's key; Find's criteria); the third a value (and Seek's comparison,
// Move's and GetRows' rows, a position). fuzz/MakeRecordsetSeeds.py writes
// the seeds; with RECORDSET_FUZZ_TRACE set each step is printed as it runs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DynasetModel.h"
#include "FuzzDao.h"
#include "RecordsetModel.h"
#include "SnapshotModel.h"
#include "engine/storage/Errors.h"
#include "platform/dao/DaoConstants.h"
#include "platform/ole/OwnedBstr.h"
#include "platform/ole/SafeArray.h"

namespace {

using fuzz::DaoFailure;
using fuzz::Fails;
using fuzz::Long;
using fuzz::None;
using fuzz::Ok;
using fuzz::Require;
using fuzz::Text;
using Place = CursorModel::Place;
using Reading = CursorModel::Reading;

enum class Kind { Table, Dynaset, Snapshot };

// The calls a step makes (the first byte's low 4 bits, or 5 with a selector).
enum Call {
  kAdd, kEdit, kDelete, kNext, kPrevious, kFirst, kLast, kSeek, kMove, kGetBookmark, kSetBookmark,
  kGetPosition, kSetPosition, kReplace, kAddToo, kNextToo,
  kFindFirst, kFindLast, kFindNext, kFindPrevious, kGetRows, kReopen, kSqlInsert, kSqlUpdate, kSqlDelete,
  kEditOvertaken,
};
// Calls 26-31 repeat some of the others.
constexpr Call kMoreCalls[] = {kNext, kPrevious, kFindNext, kFindPrevious, kGetRows, kEdit};

// A recordset on T, what it must show, and the bookmark it keeps.
struct Recordset {
  explicit Recordset(Kind type) : kind(type) {}
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;
  ~Recordset() { DropBookmark(); }

  void DropBookmark() {
    if (bookmark) SafeArrayDestroy(bookmark);
    bookmark = nullptr;
  }
  // Opened (again) on the table as it is now.
  void Open(dao::Database* db, TableModel& table) {
    if (rs) Ok(rs->Close(), "Close");
    DropBookmark();
    switch (kind) {
      case Kind::Table:
        rs = fuzz::OpenOnT(db, dao::dbOpenTable);
        model = std::make_unique<RecordsetModel>(table);
        break;
      case Kind::Dynaset:
        rs = fuzz::OpenOnT(db, dao::dbOpenDynaset);
        model = std::make_unique<DynasetModel>(table);
        break;
      case Kind::Snapshot:
        rs = fuzz::OpenOnT(db, dao::dbOpenSnapshot);
        model = std::make_unique<SnapshotModel>(table);
        break;
    }
  }

  Kind kind;
  ComPtr<dao::Recordset> rs;
  std::unique_ptr<CursorModel> model;
  SAFEARRAY* bookmark = nullptr;
};

// One input's database, table and recordsets.
struct Run {
  Run(Kind first, Kind second) : recordsets{Recordset(first), Recordset(second)} {}
  dao::Database* db = fuzz::Database();
  TableModel table;
  Recordset recordsets[2];
};

// A call that reads the current record: it succeeds on a row, gives 3167
// on a deleted one and 3021 with none.
void ExpectReading(HRESULT hr, Reading reading, const char* call) {
  switch (reading) {
    case Reading::Row: Ok(hr, call); break;
    case Reading::DeletedHere:
    case Reading::Gone:
      if (dao::DaoErrorNumber(hr) != dao::errRecordDeleted)
        fuzz::Fail(std::string(call) + " of a deleted row gives 3167", hr);
      break;
    case Reading::None:
      if (dao::DaoErrorNumber(hr) != dao::errNoCurrentRecord)
        fuzz::Fail(std::string(call) + " with no current row gives 3021", hr);
      break;
    case Reading::Open: break;
  }
}

void ExpectAgree(const Recordset& recordset) {
  dao::Recordset* rs = recordset.rs.get();
  const CursorModel& model = *recordset.model;
  LONG count = -1;
  Ok(rs->get_RecordCount(&count), "RecordCount");
  const auto [least, most] = model.Count();
  Require(count >= least && count <= most, "RecordCount differs from the model");
  VARIANT_BOOL bof = 0, eof = 0;
  Ok(rs->get_BOF(&bof), "BOF");
  Ok(rs->get_EOF(&eof), "EOF");
  const Place place = model.Where();
  if (place == Place::Unknown) return;
  Require((bof != VARIANT_FALSE) == (place == Place::BeforeFirst || place == Place::Nowhere),
          "BOF differs from the model");
  Require((eof != VARIANT_FALSE) == (place == Place::AfterLast || place == Place::Nowhere),
          "EOF differs from the model");
  CursorModel::Row row{};
  const Reading reading = model.Read(&row);
  if (reading == Reading::Row) {
    Require(fuzz::ReadLong(rs, "K") == row.key, "the current row's key differs from the model");
    Require(fuzz::ReadLong(rs, "V") == row.value, "the current row's value differs from the model");
  } else if (reading != Reading::Open) {
    OwnedVariant value;
    ExpectReading(rs->get_Collect(Text("K").get(), value.Out()), reading, "Collect");
  }
}

// Every row of the table, walked in a recordset of its own.
void ExpectSameRows(dao::Database* db, const TableModel& table) {
  ComPtr<dao::Recordset> walk = fuzz::OpenOnT(db, dao::dbOpenTable);
  auto expected = table.Rows().begin();
  VARIANT_BOOL eof = VARIANT_FALSE;
  Ok(walk->get_EOF(&eof), "EOF");
  while (eof == VARIANT_FALSE) {
    Require(expected != table.Rows().end(), "the table holds a row the model does not");
    Require(fuzz::ReadLong(walk.get(), "K") == expected->first, "a key differs from the model");
    Require(fuzz::ReadLong(walk.get(), "V") == expected->second.value, "a value differs from the model");
    ++expected;
    Ok(walk->MoveNext(), "MoveNext");
    Ok(walk->get_EOF(&eof), "EOF");
  }
  Require(expected == table.Rows().end(), "the table lacks a row of the model");
  Ok(walk->Close(), "Close");
}

// AddNew, K and V, Update (CancelUpdate when the key is taken).
void AddRow(dao::Recordset* rs, CursorModel& model, std::int32_t key, std::int32_t value) {
  if (!model.Updatable()) {
    Fails(rs->AddNew(), dao::errReadOnly, "AddNew of a read-only recordset gives 3027");
    return;
  }
  Ok(rs->AddNew(), "AddNew");
  Ok(rs->put_Collect(Text("K").get(), Long(key).get()), "Collect K =");
  Ok(rs->put_Collect(Text("V").get(), Long(value).get()), "Collect V =");
  const HRESULT hr = rs->Update();
  if (model.Add(key, value)) {
    Ok(hr, "Update of a new key");
  } else {
    Fails(hr, dao::errDuplicateKey, "Update of a taken key gives 3022");
    Ok(rs->CancelUpdate(), "CancelUpdate");
  }
}

// Edit, V and Update of the current row (Read() not Open).
void EditRow(dao::Recordset* rs, CursorModel& model, std::int32_t value) {
  if (!model.Updatable()) {
    Fails(rs->Edit(), dao::errReadOnly, "Edit of a read-only recordset gives 3027");
    return;
  }
  const Reading reading = model.Read(nullptr);
  ExpectReading(rs->Edit(), reading, "Edit");
  if (reading != Reading::Row) return;
  Ok(rs->put_Collect(Text("V").get(), Long(value).get()), "Collect V =");
  Ok(rs->Update(), "Update of an edit");
  model.Edit(value);
}

// Delete of the current row (Read() not Open); gives whether it was deleted.
bool DeleteRow(dao::Recordset* rs, CursorModel& model) {
  if (!model.Updatable()) {
    Fails(rs->Delete(), dao::errReadOnly, "Delete of a read-only recordset gives 3027");
    return false;
  }
  const Reading reading = model.Read(nullptr);
  ExpectReading(rs->Delete(), reading, "Delete");
  if (reading != Reading::Row) return false;
  model.Delete();
  return true;
}

HRESULT FindCall(dao::Recordset* rs, CursorModel::FindFrom from, BSTR criteria) {
  switch (from) {
    case CursorModel::FindFrom::First: return rs->FindFirst(criteria);
    case CursorModel::FindFrom::Last: return rs->FindLast(criteria);
    case CursorModel::FindFrom::Next: return rs->FindNext(criteria);
    case CursorModel::FindFrom::Previous: break;
  }
  return rs->FindPrevious(criteria);
}

// GetRows(wanted): the rows from the current one on, each K and V, and the
// recordset after the last of them.
void GetRows(dao::Recordset* rs, CursorModel& model, LONG wanted) {
  const Reading reading = model.Read(nullptr);
  if (reading == Reading::Open) return;
  OwnedVariant out;
  const HRESULT hr = rs->GetRows(Long(wanted).get(), out.Out());
  std::vector<CursorModel::Row> rows;
  if (reading != Reading::Row) {
    // No row to give: none, or DAO's error; the recordset stays.
    if (FAILED(hr)) {
      DaoFailure(hr, "GetRows with no row to read");
      return;
    }
  } else {
    Ok(hr, "GetRows");
    CursorModel::Row row{};
    while (static_cast<LONG>(rows.size()) < wanted && model.Read(&row) == Reading::Row) {
      rows.push_back(row);
      model.MoveNext();
    }
  }
  const VARIANT& array = out.get();
  Require(array.vt == (VT_ARRAY | VT_VARIANT) && SafeArrayGetDim(array.parray) == 2, "GetRows gives a 2-D array");
  LONG fields = -2, last = -2;
  Ok(SafeArrayGetUBound(array.parray, 1, &fields), "GetRows' fields");
  Ok(SafeArrayGetUBound(array.parray, 2, &last), "GetRows' rows");
  Require(fields == 1, "GetRows gives K and V");
  Require(last + 1 == static_cast<LONG>(rows.size()), "GetRows gives as many rows as the model");
  for (LONG i = 0; i <= last; ++i) {
    for (LONG field = 0; field < 2; ++field) {
      const LONG at[2] = {i, field};  // the right-most dimension's index first
      VARIANT value;
      Ok(SafeArrayGetElement(array.parray, at, &value), "GetRows' value");
      const OwnedVariant held = OwnedVariant::Adopt(value);
      const CursorModel::Row& expected = rows[static_cast<std::size_t>(i)];
      Require(held.get().vt == VT_I4 && held.get().lVal == (field == 0 ? expected.key : expected.value),
              "a row of GetRows differs from the model");
    }
  }
}

// Edit of the current row of a dynaset, V set, then the other recordset
// edits its current row, then Update: 3197 when that was the same row and
// its value changed (when the other wrote the value the row had, either
// answer is taken).
void EditOvertaken(Recordset& recordset, Recordset& other, std::int32_t value) {
  dao::Recordset* rs = recordset.rs.get();
  CursorModel& model = *recordset.model;
  CursorModel::Row before{};
  if (recordset.kind != Kind::Dynaset || model.Read(&before) != Reading::Row) return;
  Ok(rs->Edit(), "Edit");
  Ok(rs->put_Collect(Text("V").get(), Long(value).get()), "Collect V =");
  CursorModel::Row overtaken{};
  const bool overtakes = other.model->Updatable() && other.model->Read(&overtaken) == Reading::Row;
  const std::int32_t otherValue = static_cast<std::int8_t>(value ^ 0x55);
  if (overtakes) EditRow(other.rs.get(), *other.model, otherValue);
  const bool sameRow = overtakes && overtaken.key == before.key;
  const HRESULT hr = rs->Update();
  if (sameRow && (otherValue != before.value || FAILED(hr))) {
    Fails(hr, engine::kErrWriteConflict, "Update of a row changed since Edit gives 3197");
    const HRESULT cancel = rs->CancelUpdate();
    if (FAILED(cancel)) Fails(cancel, dao::errUpdateWithoutAddNew, "CancelUpdate after 3197");
    return;
  }
  Ok(hr, "Update of an edit");
  model.Edit(value);
}

// SQL that inserts, updates or deletes the row of key.
void Sql(Run& run, Call call, std::int32_t key, std::int32_t value) {
  const std::string k = std::to_string(key), v = std::to_string(value);
  switch (call) {
    case kSqlInsert: {
      const HRESULT hr = fuzz::Execute(run.db, "INSERT INTO T (K, V) VALUES (" + k + ", " + v + ")");
      if (run.table.Add(key, value)) {
        Ok(hr, "INSERT");
      } else {
        Fails(hr, dao::errDuplicateKey, "INSERT of a taken key gives 3022");
      }
      break;
    }
    case kSqlUpdate:
      Ok(fuzz::Execute(run.db, "UPDATE T SET V = " + v + " WHERE K = " + k), "UPDATE");
      if (run.table.Rows().count(key)) run.table.Set(key, value);
      break;
    default:
      Ok(fuzz::Execute(run.db, "DELETE FROM T WHERE K = " + k), "DELETE");
      run.table.Erase(key);
      break;
  }
}

// One call (or AddNew/Edit, its values and Update) on recordset `which`,
// checked against the models. Calls whose outcome the model leaves open are
// not made.
void Step(Run& run, int which, Call call, std::uint8_t keyByte, std::uint8_t valueByte) {
  Recordset& recordset = run.recordsets[which];
  dao::Recordset* rs = recordset.rs.get();
  CursorModel& model = *recordset.model;
  const bool lost = model.Where() == Place::Unknown;
  const Reading reading = model.Read(nullptr);
  // A quarter of the keys are the current one: a row deleted and added again.
  const std::int32_t key = keyByte >= 0xC0 && model.Where() == Place::OnRow ? model.Key() : keyByte % 32;
  const std::int32_t value = static_cast<std::int8_t>(valueByte);
  switch (call) {
    case kAdd:
    case kAddToo: AddRow(rs, model, key, value); break;
    case kEdit:
      if (reading != Reading::Open) EditRow(rs, model, value);
      break;
    case kDelete:
      if (reading != Reading::Open) DeleteRow(rs, model);
      break;
    case kReplace:
      // The row replaced: deleted and added again with its key.
      if (reading == Reading::Open) return;
      if (DeleteRow(rs, model)) AddRow(rs, model, model.Key(), value);
      break;
    case kNext:
    case kPrevious:
    case kNextToo: {
      if (lost) return;
      const bool next = call != kPrevious;
      const HRESULT hr = next ? rs->MoveNext() : rs->MovePrevious();
      if (next ? model.MoveNext() : model.MovePrevious()) {
        Ok(hr, next ? "MoveNext" : "MovePrevious");
      } else {
        DaoFailure(hr, next ? "MoveNext after the last row" : "MovePrevious before the first row");
      }
      break;
    }
    case kFirst:
    case kLast: {
      const bool first = call == kFirst;
      // With no row the answer depends on where the recordset was.
      const bool either = lost && model.Empty();
      const HRESULT hr = first ? rs->MoveFirst() : rs->MoveLast();
      const bool succeeds = first ? model.MoveFirst() : model.MoveLast();
      if (either) {
        if (FAILED(hr)) DaoFailure(hr, "MoveFirst or MoveLast with no row");
      } else if (succeeds) {
        Ok(hr, first ? "MoveFirst" : "MoveLast");
      } else {
        DaoFailure(hr, "MoveFirst or MoveLast with no row, found empty before");
      }
      break;
    }
    case kSeek: {
      static const char* const kComparisons[] = {"=", ">=", ">", "<=", "<"};
      const auto comparison = static_cast<CursorModel::Comparison>(valueByte % 5);
      const OwnedVariant k = Long(key), none = None();
      const HRESULT hr =
          rs->Seek(OwnedBstr(kComparisons[valueByte % 5]).get(), k.get(), none.get(), none.get(), none.get(),
                   none.get(), none.get(), none.get(), none.get(), none.get(), none.get(), none.get(), none.get(),
                   none.get());
      const std::optional<bool> found = model.Seek(comparison, key);
      if (!found) {
        Fails(hr, dao::errNotSupported, "Seek on a recordset not table-type gives 3251");
        break;
      }
      Ok(hr, "Seek");
      VARIANT_BOOL noMatch = VARIANT_FALSE;
      Ok(rs->get_NoMatch(&noMatch), "NoMatch");
      Require((noMatch == VARIANT_FALSE) == *found, "NoMatch differs from the model");
      break;
    }
    case kMove: {
      const int rows = static_cast<std::int8_t>(valueByte) % 4;
      if (lost || (rows == 0 && reading == Reading::Open)) return;
      const HRESULT hr = rs->Move(rows, None().get());
      if (rows == 0) {
        ExpectReading(hr, reading, "Move 0");
      } else if (model.Move(rows)) {
        Ok(hr, "Move");
      } else {
        DaoFailure(hr, "Move with no row to leave or to reach");
      }
      break;
    }
    case kGetBookmark: {
      if (reading == Reading::Gone || reading == Reading::Open) return;
      SAFEARRAY* mark = nullptr;
      ExpectReading(rs->get_Bookmark(&mark), reading, "Bookmark");
      if (reading == Reading::Row) {
        recordset.DropBookmark();
        recordset.bookmark = mark;
        model.KeepBookmark();
      }
      break;
    }
    case kSetBookmark: {
      const CursorModel::Mark mark = model.Bookmark();
      if (mark != CursorModel::Mark::Live && mark != CursorModel::Mark::Deleted) return;
      const HRESULT hr = rs->put_Bookmark(&recordset.bookmark);
      if (mark == CursorModel::Mark::Live) {
        Ok(hr, "Bookmark =");
      } else {
        Fails(hr, dao::errRecordDeleted, "Bookmark = of a deleted row gives 3167");
      }
      model.GoToBookmark();
      break;
    }
    case kGetPosition: {
      if (reading == Reading::Gone || reading == Reading::Open) return;
      LONG position = -2;
      Ok(rs->get_AbsolutePosition(&position), "AbsolutePosition");
      Require(position == model.AbsolutePosition(), "AbsolutePosition differs from the model");
      break;
    }
    case kSetPosition: {
      const LONG position = valueByte % 33;
      const HRESULT hr = rs->put_AbsolutePosition(position);
      if (model.SetAbsolutePosition(position)) {
        Ok(hr, "AbsolutePosition =");
      } else {
        DaoFailure(hr, "AbsolutePosition = past the last row");
      }
      break;
    }
    case kFindFirst:
    case kFindLast:
    case kFindNext:
    case kFindPrevious: {
      const auto from = static_cast<CursorModel::FindFrom>(call - kFindFirst);
      if (lost && (from == CursorModel::FindFrom::Next || from == CursorModel::FindFrom::Previous)) return;
      const Criterion criterion(keyByte, valueByte);
      const HRESULT hr = FindCall(rs, from, OwnedBstr(criterion.Text()).get());
      const std::optional<bool> found = model.Find(from, criterion);
      if (!found) {
        Fails(hr, dao::errNotSupported, "Find on a table-type recordset gives 3251");
        break;
      }
      Ok(hr, "Find");
      VARIANT_BOOL noMatch = VARIANT_FALSE;
      Ok(rs->get_NoMatch(&noMatch), "NoMatch");
      Require((noMatch == VARIANT_FALSE) == *found, "NoMatch of Find differs from the model");
      break;
    }
    case kGetRows: GetRows(rs, model, valueByte % 6); break;
    case kReopen: recordset.Open(run.db, run.table); break;
    case kSqlInsert:
    case kSqlUpdate:
    case kSqlDelete: Sql(run, call, key, value); break;
    case kEditOvertaken: EditOvertaken(recordset, run.recordsets[1 - which], value); break;
  }
}

// RECORDSET_FUZZ_TRACE set: each step is printed, for reading a reproducer.
void Trace(int which, Call call, std::uint8_t keyByte, std::uint8_t valueByte) {
  static const bool trace = std::getenv("RECORDSET_FUZZ_TRACE") != nullptr;
  static const char* const kNames[] = {
      "AddNew",     "Edit",       "Delete",     "MoveNext",   "MovePrevious",     "MoveFirst",
      "MoveLast",   "Seek",       "Move",       "Bookmark",   "Bookmark =",       "AbsolutePosition",
      "AbsolutePosition =",       "Replace",    "AddNew",     "MoveNext",         "FindFirst",
      "FindLast",   "FindNext",   "FindPrevious", "GetRows",  "Reopen",           "SQL INSERT",
      "SQL UPDATE", "SQL DELETE", "Edit overtaken"};
  static_assert(std::size(kNames) == kEditOvertaken + 1);
  if (trace) {
    std::fprintf(stderr, "recordset %d: %s, key byte %u, value byte %u\n", which, kNames[call], keyByte, valueByte);
  }
}

Kind KindOf(std::uint8_t bits) {
  switch (bits & 3) {
    case 0: return Kind::Table;
    case 2: return Kind::Snapshot;
    default: return Kind::Dynaset;
  }
}

// T's rows before the recordsets open: count of them, keys in order or
// mixed, added through a recordset of their own.
void Fill(Run& run, int count, bool inOrder) {
  if (count == 0) return;
  const ComPtr<dao::Recordset> rs = fuzz::OpenOnT(run.db, dao::dbOpenTable);
  RecordsetModel model(run.table);
  for (int i = 0; i < count; ++i) {
    const std::int32_t key = inOrder ? i : (i * 7) % 32;
    AddRow(rs.get(), model, key, key * 3 - 40);
  }
  Ok(rs->Close(), "Close");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Without a selector: two table-type recordsets and the calls 0-15.
  const bool selected = size % 3 != 0;
  const std::uint8_t selector = selected ? data[0] : 0;
  const std::uint8_t* steps = selected ? data + 1 : data;
  const std::size_t stepCount = std::min<std::size_t>((size - (selected ? 1 : 0)) / 3, 96);
  dao::Database* db = fuzz::Database();
  fuzz::DefineTable(db);
  {
    Run run(KindOf(selector), KindOf(selector >> 2));
    Fill(run, ((selector >> 4) & 7) * 4, (selector & 0x80) != 0);
    for (Recordset& recordset : run.recordsets) {
      recordset.Open(db, run.table);
      ExpectAgree(recordset);
    }
    for (std::size_t i = 0; i < stepCount; ++i) {
      const std::uint8_t* step = steps + 3 * i;
      const int calls = selected ? 32 : 16;
      const int picked = step[0] % calls;
      const Call call = picked < 26 ? static_cast<Call>(picked) : kMoreCalls[picked - 26];
      const int which = step[0] >= 0xC0 ? 1 : 0;
      Trace(which, call, step[1], step[2]);
      Step(run, which, call, step[1], step[2]);
      for (const Recordset& recordset : run.recordsets) ExpectAgree(recordset);
    }
    for (Recordset& recordset : run.recordsets) Ok(recordset.rs->Close(), "Close");
    ExpectSameRows(db, run.table);
  }
  fuzz::DeleteTable(db);
  return 0;
}
