#include "engine/com/RecordsetObject.h"

#include <atomic>
#include <cstring>

#include "engine/com/Arguments.h"
#include "engine/com/DatabaseObject.h"
#include "engine/com/ComErrors.h"
#include "engine/com/PropertyObjects.h"
#include "engine/session/Session.h"
#include "platform/ole/SafeArray.h"

namespace engine {
namespace {

constexpr const char* kSource = "DAO.Recordset";
constexpr std::uint32_t kBookmarkTag = 0x42414F44;  // "DOAB"
constexpr ULONG kBookmarkSize = 16;

std::uint32_t NextRecordsetId() {
  static std::atomic<std::uint32_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

RecordsetObject::RecordsetObject(DatabaseObject* database, TableSchema schema, bool readOnly)
    : database_(Ref<DatabaseObject>::Retain(database)),
      file_(&database->File()),
      schema_(std::move(schema)),
      readOnly_(readOnly),
      id_(NextRecordsetId()),
      counter_(schema_.CounterField()) {
  // First: a table whose rows cannot be addressed is refused here.
  cursor_ = std::make_unique<TableCursor>(*file_, schema_);
  std::vector<std::string> names;
  std::vector<Ref<RecordsetFieldObject>> fields;
  for (std::size_t i = 0; i < schema_.fields.size(); ++i) {
    names.push_back(schema_.fields[i].name);
    fields.push_back(Make<RecordsetFieldObject>(this, static_cast<int>(i), schema_.fields[i].name));
    defaults_.push_back(DefaultValueOf(schema_.fields[i]));
    hasDefaults_ = hasDefaults_ || !defaults_.back().IsNull();
  }
  buffer_.resize(schema_.fields.size());
  PlanChecks();
  lookup_ = std::make_shared<FieldLookup>(names);
  fields_ = Make<RecordsetFieldsCollection>("DAO.Fields", std::move(fields));
  fields_->SetNameLookup([lookup = lookup_](std::u16string_view name) { return lookup->Find(name); });
  fields_->SetOwnerCheck([this] { CheckOpen(); });
  if (const IndexDef* primary = schema_.Primary()) {
    cursor_->SetOrder(primary);
    indexName_ = primary->name;
  }
  Landed(cursor_->First(), true);
  bof_ = eof_ = !cursor_->HasPosition();
  database_->AddRecordset(this);
}

RecordsetObject::~RecordsetObject() {
  DatabaseFile* file = file_;
  try {
    CloseRecordset();
  } catch (const DaoException& failure) {
    // The last Release cannot report it: the session's next call does.
    if (file) file->Owner().Defer(failure);
  } catch (...) {
    if (file) file->Owner().Defer(DaoException(dao::errInvalidOperation, "closing the recordset failed"));
  }
  fields_->Detach();
  for (auto& field : fields_->Items()) field->Detach();
}

void RecordsetObject::CloseRecordset() {
  if (!file_) return;
  DatabaseFile* file = file_;
  file_ = nullptr;
  editMode_ = dao::dbEditNone;
  cursor_->Close();
  database_->RemoveRecordset(this);
  file->FlushImplicit();
}

void RecordsetObject::ThrowClosed() { Throw(dao::errObjectInvalid, "the recordset is closed"); }

DatabaseFile& RecordsetObject::File() const {
  CheckOpen();
  return *file_;
}

void RecordsetObject::RequireCurrent() const {
  if (deleted_) Throw(dao::errRecordDeleted);
  if (!HasCurrent()) Throw(dao::errNoCurrentRecord);
}

void RecordsetObject::RequireUpdatable() const {
  if (readOnly_) Throw(dao::errReadOnly, schema_.name);
}

int RecordsetObject::FieldPosition(const VARIANT& arg) const {
  const VARIANT& item = Deref(arg);
  if (item.vt == VT_BSTR) {
    const int position = lookup_->Find(View(item.bstrVal));
    if (position < 0) Throw(dao::errItemNotFound, Text(item.bstrVal));
    return position;
  }
  const auto position = OptionalLong(item);
  if (!position || *position < 0 || static_cast<std::size_t>(*position) >= schema_.fields.size())
    Throw(dao::errItemNotFound);
  return static_cast<int>(*position);
}

void RecordsetObject::GetValue(int position, VARIANT* out) {
  CheckOpen();
  const FieldDef& field = schema_.fields[static_cast<std::size_t>(position)];
  if (editMode_ != dao::dbEditNone) {
    ToVariant(ViewOf(buffer_[static_cast<std::size_t>(position)]), field, out);
    return;
  }
  RequireCurrent();
  ToVariant(cursor_->Column(position), field, out);
}

void RecordsetObject::PutValue(int position, const VARIANT& value) {
  CheckOpen();
  if (editMode_ == dao::dbEditNone) Throw(dao::errUpdateWithoutAddNew);
  if (position == counter_) Throw(kErrFieldNotUpdatable, schema_.fields[static_cast<std::size_t>(position)].name);
  const FieldDef& field = schema_.fields[static_cast<std::size_t>(position)];
  Value& out = buffer_[static_cast<std::size_t>(position)];
  // The common case, text into a text field, goes straight in.
  if (value.vt == VT_BSTR && IsTextType(field.type)) {
    PutText(View(value.bstrVal), field, &out);
    return;
  }
  ToValue(value, field, &out);
}

void RecordsetObject::PlanChecks() {
  for (std::size_t i = 0; i < schema_.fields.size(); ++i) {
    if (static_cast<int>(i) == counter_) continue;
    const FieldDef& field = schema_.fields[i];
    if (field.required) checks_.push_back({static_cast<int>(i), RecordCheck::Kind::NotNull, dao::errRequiredNull, field.name});
    if (IsTextType(field.type) && !field.allowZeroLength)
      checks_.push_back({static_cast<int>(i), RecordCheck::Kind::NotEmpty, dao::errZeroLengthString, field.name});
  }
  for (const auto& index : schema_.indexes) {
    if (!index.required && !index.primary) continue;
    for (const auto& key : index.fields) {
      const int position = schema_.FieldIndex(key.name);
      if (position >= 0 && position != counter_)
        checks_.push_back({position, RecordCheck::Kind::NotNull, dao::errKeyNull, key.name});
    }
  }
}

void RecordsetObject::CheckRecord() const {
  for (const RecordCheck& check : checks_) {
    const Value& value = buffer_[static_cast<std::size_t>(check.position)];
    const bool fails = check.kind == RecordCheck::Kind::NotNull
                           ? value.IsNull()
                           : value.kind == Value::Kind::Text && value.bytes.empty();
    if (fails) Throw(check.error, check.name);
  }
}

void RecordsetObject::Insert() { lastModified_ = file_->Writer().Insert(target_, buffer_); }

void RecordsetObject::Rewrite() {
  const std::int64_t rowid = cursor_->Rowid();
  if (!file_->Writer().Update(target_, rowid, buffer_)) Throw(dao::errRecordDeleted);
  lastModified_ = rowid;
  // In a table whose INTEGER PRIMARY KEY is a field (made by another
  // program), the edit may have given the row another rowid.
  const int key = schema_.integerKeyField;
  const Value* newKey = key >= 0 ? &buffer_[static_cast<std::size_t>(key)] : nullptr;
  if (newKey && newKey->kind == Value::Kind::Integer) lastModified_ = newKey->integer;
}

SAFEARRAY* RecordsetObject::MakeBookmark(std::int64_t rowid) const {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, kBookmarkSize);
  if (!array) throw std::bad_alloc();
  void* data = nullptr;
  SafeArrayAccessData(array, &data);
  auto* bytes = static_cast<unsigned char*>(data);
  std::memcpy(bytes, &kBookmarkTag, 4);
  std::memcpy(bytes + 4, &id_, 4);
  std::memcpy(bytes + 8, &rowid, 8);
  SafeArrayUnaccessData(array);
  return array;
}

std::int64_t RecordsetObject::ReadBookmark(SAFEARRAY* array) const {
  VARTYPE vt = VT_EMPTY;
  if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &vt)) || vt != VT_UI1)
    Throw(dao::errInvalidBookmark);
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  if (upper - lower + 1 != static_cast<LONG>(kBookmarkSize)) Throw(dao::errInvalidBookmark);
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) Throw(dao::errInvalidBookmark);
  std::uint32_t tag = 0, id = 0;
  std::int64_t rowid = 0;
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::memcpy(&tag, bytes, 4);
  std::memcpy(&id, bytes + 4, 4);
  std::memcpy(&rowid, bytes + 8, 8);
  SafeArrayUnaccessData(array);
  if (tag != kBookmarkTag || id != id_) Throw(dao::errInvalidBookmark);
  return rowid;
}

void RecordsetObject::UseIndex(const IndexDef* index) {
  editMode_ = dao::dbEditNone;
  cursor_->SetOrder(index);
  indexName_ = index ? index->name : std::string();
  Landed(cursor_->First(), true);
  bof_ = eof_ = !cursor_->HasPosition();
}

// ---------------------------------------------------------------- members

HRESULT RecordsetObject::get_Properties(dao::Properties** ppprops) {
  if (ppprops) *ppprops = nullptr;
  return Guard(kSource, [&] {
    Out(ppprops);
    CheckOpen();
    *ppprops = PropertyList()
                   .Text("Name", schema_.name)
                   .Long("Type", dao::dbOpenTable)
                   .Bool("Updatable", !readOnly_)
                   .Bool("Bookmarkable", true)
                   .Text("Index", indexName_)
                   .Build();
  });
}
HRESULT RecordsetObject::get_BOF(VARIANT_BOOL* pb) {
  return Guard(kSource, [&] {
    CheckOpen();
    SetOut(pb, ToVariantBool(bof_));
  });
}
HRESULT RecordsetObject::get_EOF(VARIANT_BOOL* pb) {
  return Guard(kSource, [&] {
    CheckOpen();
    SetOut(pb, ToVariantBool(eof_));
  });
}
HRESULT RecordsetObject::get_Bookmark(SAFEARRAY** ppsach) {
  if (ppsach) *ppsach = nullptr;
  return Guard(kSource, [&] {
    Out(ppsach);
    CheckOpen();
    RequireCurrent();
    *ppsach = MakeBookmark(cursor_->Rowid());
  });
}
HRESULT RecordsetObject::put_Bookmark(SAFEARRAY** psach) {
  return Guard(kSource, [&] {
    CheckOpen();
    if (!psach) Throw(dao::errInvalidBookmark);
    const std::int64_t rowid = ReadBookmark(*psach);
    editMode_ = dao::dbEditNone;
    if (!cursor_->GoTo(rowid)) {
      Landed(false, true);
      Throw(dao::errRecordDeleted);
    }
    Landed(true, true);
  });
}
HRESULT RecordsetObject::get_Bookmarkable(VARIANT_BOOL* pb) {
  return Guard(kSource, [&] {
    CheckOpen();
    SetOut(pb, VARIANT_TRUE);
  });
}
HRESULT RecordsetObject::get_DateCreated(VARIANT*) { return NotSupported(kSource); }
HRESULT RecordsetObject::get_Filter(BSTR* pbstr) { return NotSupported(kSource, pbstr); }
HRESULT RecordsetObject::put_Filter(BSTR) { return NotSupported(kSource); }
HRESULT RecordsetObject::get_Index(BSTR* pbstr) {
  return Guard(kSource, [&] {
    CheckOpen();
    SetOut(pbstr, [&] { return NewBstr(indexName_); });
  });
}
HRESULT RecordsetObject::put_Index(BSTR bstr) {
  return Guard(kSource, [&] {
    CheckOpen();
    const std::string name = Text(bstr);
    if (name.empty()) {
      UseIndex(nullptr);
      return;
    }
    const IndexDef* index = schema_.FindIndex(name);
    if (!index) Throw(dao::errNotAnIndex, name);
    UseIndex(index);
  });
}
HRESULT RecordsetObject::get_LastModified(SAFEARRAY** ppsa) {
  if (ppsa) *ppsa = nullptr;
  return Guard(kSource, [&] {
    Out(ppsa);
    CheckOpen();
    if (!lastModified_) Throw(dao::errNoCurrentRecord, "nothing was added or changed");
    *ppsa = MakeBookmark(*lastModified_);
  });
}
HRESULT RecordsetObject::get_LastUpdated(VARIANT*) { return NotSupported(kSource); }
HRESULT RecordsetObject::get_LockEdits(VARIANT_BOOL* pb) {
  return Guard(kSource, [&] {
    CheckOpen();
    SetOut(pb, VARIANT_TRUE);
  });
}
HRESULT RecordsetObject::put_LockEdits(VARIANT_BOOL) {
  return Guard(kSource, [&] { CheckOpen(); });
}
HRESULT RecordsetObject::get_Name(BSTR* pbstr) {
  return Guard(kSource, [&] {
    CheckOpen();
    SetOut(pbstr, [&] { return NewBstr(schema_.name); });
  });
}
HRESULT RecordsetObject::get_NoMatch(VARIANT_BOOL* pb) {
  return Guard(kSource, [&] {
    CheckOpen();
    SetOut(pb, ToVariantBool(noMatch_));
  });
}
HRESULT RecordsetObject::get_Sort(BSTR* pbstr) { return NotSupported(kSource, pbstr); }
HRESULT RecordsetObject::put_Sort(BSTR) { return NotSupported(kSource); }
HRESULT RecordsetObject::get_Transactions(VARIANT_BOOL* pb) {
  return Guard(kSource, [&] {
    CheckOpen();
    SetOut(pb, VARIANT_TRUE);
  });
}
HRESULT RecordsetObject::get_Type(SHORT* ps) {
  return Guard(kSource, [&] {
    CheckOpen();
    SetOut(ps, dao::dbOpenTable);
  });
}
HRESULT RecordsetObject::get_RecordCount(LONG* pl) {
  return Guard(kSource, [&] {
    Out(pl);
    CheckOpen();
    *pl = static_cast<LONG>(cursor_->Count());
  });
}
HRESULT RecordsetObject::get_Updatable(VARIANT_BOOL* pb) {
  return Guard(kSource, [&] {
    CheckOpen();
    SetOut(pb, ToVariantBool(!readOnly_));
  });
}
HRESULT RecordsetObject::get_Restartable(VARIANT_BOOL* pb) {
  return Guard(kSource, [&] {
    CheckOpen();
    SetOut(pb, VARIANT_FALSE);
  });
}
HRESULT RecordsetObject::get_ValidationText(BSTR* pbstr) {
  return Guard(kSource, [&] {
    CheckOpen();
    SetOut(pbstr, [&] { return NewBstr(""); });
  });
}
HRESULT RecordsetObject::get_ValidationRule(BSTR* pbstr) {
  return Guard(kSource, [&] {
    CheckOpen();
    SetOut(pbstr, [&] { return NewBstr(""); });
  });
}
HRESULT RecordsetObject::get_CacheStart(SAFEARRAY** ppsa) { return NotSupported(kSource, ppsa); }
HRESULT RecordsetObject::put_CacheStart(SAFEARRAY**) { return NotSupported(kSource); }
HRESULT RecordsetObject::get_CacheSize(LONG*) { return NotSupported(kSource); }
HRESULT RecordsetObject::put_CacheSize(LONG) { return NotSupported(kSource); }
HRESULT RecordsetObject::get_PercentPosition(FLOAT*) { return NotSupported(kSource); }
HRESULT RecordsetObject::put_PercentPosition(FLOAT) { return NotSupported(kSource); }
HRESULT RecordsetObject::get_AbsolutePosition(LONG* pl) {
  return Guard(kSource, [&] {
    Out(pl);
    CheckOpen();
    *pl = HasCurrent() ? static_cast<LONG>(cursor_->RowsBefore()) : -1;
  });
}
HRESULT RecordsetObject::put_AbsolutePosition(LONG Position) {
  return Guard(kSource, [&] {
    CheckOpen();
    if (Position < 0) Throw(dao::errInvalidArgument, "AbsolutePosition");
    editMode_ = dao::dbEditNone;
    if (!cursor_->GoToPosition(Position)) Throw(dao::errInvalidArgument, "AbsolutePosition");
    Landed(true, true);
  });
}
HRESULT RecordsetObject::get_EditMode(SHORT* pi) {
  return Guard(kSource, [&] {
    CheckOpen();
    SetOut(pi, editMode_);
  });
}
HRESULT RecordsetObject::get_ODBCFetchCount(LONG*) { return NotSupported(kSource); }
HRESULT RecordsetObject::get_ODBCFetchDelay(LONG*) { return NotSupported(kSource); }
HRESULT RecordsetObject::get_Parent(dao::Database** pdb) {
  if (pdb) *pdb = nullptr;
  return Guard(kSource, [&] {
    Out(pdb);
    CheckOpen();
    *pdb = database_->NewReference();
  });
}
HRESULT RecordsetObject::get_Fields(dao::Fields** ppflds) {
  if (ppflds) *ppflds = nullptr;
  return Guard(kSource, [&] {
    Out(ppflds);
    CheckOpen();
    *ppflds = fields_->NewReference();
  });
}
HRESULT RecordsetObject::get_StillExecuting(VARIANT_BOOL* pb) {
  return Guard(kSource, [&] {
    CheckOpen();
    SetOut(pb, VARIANT_FALSE);
  });
}
HRESULT RecordsetObject::CancelUpdate() {
  return Guard(kSource, [&] {
    CheckOpen();
    if (editMode_ == dao::dbEditNone) Throw(dao::errUpdateWithoutAddNew);
    editMode_ = dao::dbEditNone;
  });
}
HRESULT RecordsetObject::AddNew() {
  return Guard(kSource, [&] {
    CheckOpen();
    RequireUpdatable();
    if (hasDefaults_) {
      for (std::size_t i = 0; i < buffer_.size(); ++i) {
        if (defaults_[i].IsNull()) {
          buffer_[i].SetNull();
        } else {
          buffer_[i] = defaults_[i];
        }
      }
    } else {
      for (Value& value : buffer_) value.SetNull();
    }
    editMode_ = dao::dbEditAdd;
  });
}
HRESULT RecordsetObject::Close() {
  return Guard(kSource, [&] {
    CheckOpen();
    CloseRecordset();
  });
}
HRESULT RecordsetObject::OpenRecordset(VARIANT, VARIANT, dao::Recordset** pprst) { return NotSupported(kSource, pprst); }
HRESULT RecordsetObject::Delete() {
  return Guard(kSource, [&] {
    DatabaseFile& file = File();
    RequireUpdatable();
    RequireCurrent();
    editMode_ = dao::dbEditNone;
    const bool deleted = file.Writer().Delete(target_, cursor_->Rowid());
    // Another recordset deleted the row first.
    if (!deleted) Throw(dao::errRecordDeleted);
    cursor_->MarkDeleted();
    deleted_ = true;
  });
}
HRESULT RecordsetObject::Edit() {
  return Guard(kSource, [&] {
    CheckOpen();
    RequireUpdatable();
    RequireCurrent();
    for (std::size_t i = 0; i < buffer_.size(); ++i) {
      const ValueView view = cursor_->Column(static_cast<int>(i));
      Value& value = buffer_[i];
      value.kind = view.kind;
      value.integer = view.integer;
      value.real = view.real;
      value.bytes.assign(view.bytes.data(), view.bytes.size());
    }
    editMode_ = dao::dbEditInProgress;
  });
}
HRESULT RecordsetObject::FindFirst(BSTR) { return NotSupported(kSource); }
HRESULT RecordsetObject::FindLast(BSTR) { return NotSupported(kSource); }
HRESULT RecordsetObject::FindNext(BSTR) { return NotSupported(kSource); }
HRESULT RecordsetObject::FindPrevious(BSTR) { return NotSupported(kSource); }
HRESULT RecordsetObject::MoveFirst() {
  return Guard(kSource, [&] {
    CheckOpen();
    editMode_ = dao::dbEditNone;
    const bool wasEmpty = bof_ && eof_;
    const bool found = cursor_->First();
    if (!found && wasEmpty) Throw(dao::errNoCurrentRecord);
    Landed(found, true);
    if (!found) bof_ = eof_ = true;
  });
}
HRESULT RecordsetObject::MoveLast() {
  return Guard(kSource, [&] {
    CheckOpen();
    editMode_ = dao::dbEditNone;
    const bool wasEmpty = bof_ && eof_;
    const bool found = cursor_->Last();
    if (!found && wasEmpty) Throw(dao::errNoCurrentRecord);
    Landed(found, false);
    if (!found) bof_ = eof_ = true;
  });
}
HRESULT RecordsetObject::MoveNext() {
  return Guard(kSource, [&] {
    CheckOpen();
    if (eof_) Throw(dao::errNoCurrentRecord);
    editMode_ = dao::dbEditNone;
    Landed(cursor_->Next(), true);
  });
}
HRESULT RecordsetObject::MovePrevious() {
  return Guard(kSource, [&] {
    CheckOpen();
    if (bof_) Throw(dao::errNoCurrentRecord);
    editMode_ = dao::dbEditNone;
    Landed(cursor_->Previous(), false);
  });
}
HRESULT RecordsetObject::Seek(BSTR Comparison, VARIANT Key1, VARIANT Key2, VARIANT Key3, VARIANT Key4, VARIANT Key5,
                              VARIANT Key6, VARIANT Key7, VARIANT Key8, VARIANT Key9, VARIANT Key10, VARIANT Key11,
                              VARIANT Key12, VARIANT Key13) {
  return Guard(kSource, [&] {
    CheckOpen();
    if (indexName_.empty()) Throw(dao::errNoCurrentIndex);
    const IndexDef* index = schema_.FindIndex(indexName_);
    if (!index) Throw(dao::errNoCurrentIndex);
    const std::string comparison = Text(Comparison);
    TableCursor::SeekOp op;
    if (comparison == "=") op = TableCursor::SeekOp::Equal;
    else if (comparison == ">=") op = TableCursor::SeekOp::GreaterEqual;
    else if (comparison == ">") op = TableCursor::SeekOp::Greater;
    else if (comparison == "<=") op = TableCursor::SeekOp::LessEqual;
    else if (comparison == "<") op = TableCursor::SeekOp::Less;
    else Throw(dao::errInvalidArgument, "Seek comparison \"" + comparison + "\"");
    const VARIANT* keys[] = {&Key1, &Key2, &Key3, &Key4, &Key5, &Key6, &Key7,
                             &Key8, &Key9, &Key10, &Key11, &Key12, &Key13};
    std::vector<Value> values;
    for (const VARIANT* key : keys) {
      if (IsOmitted(*key)) break;
      if (values.size() >= index->fields.size()) Throw(dao::errInvalidArgument, "more keys than index fields");
      const int position = schema_.FieldIndex(index->fields[values.size()].name);
      FieldDef field = schema_.fields[static_cast<std::size_t>(position)];
      field.size = 0x7FFFFFFF;
      Value value;
      ToValue(*key, field, &value);
      values.push_back(std::move(value));
    }
    if (values.empty()) Throw(dao::errInvalidArgument, "Seek needs a key");
    editMode_ = dao::dbEditNone;
    const bool found = cursor_->Seek(op, values);
    noMatch_ = !found;
    if (found) Landed(true, true);
  });
}
HRESULT RecordsetObject::Update() {
  return Guard(kSource, [&] {
    CheckOpen();
    if (editMode_ == dao::dbEditNone) Throw(dao::errUpdateWithoutAddNew);
    CheckRecord();
    const bool edit = editMode_ == dao::dbEditInProgress;
    if (edit) {
      Rewrite();
    } else {
      Insert();
      if (bof_ && eof_) bof_ = false;
    }
    editMode_ = dao::dbEditNone;
    // The edited row stays current at its place in the order as it is now,
    // whatever was read before: moves go on from there.
    if (edit && !cursor_->Rewritten(*lastModified_)) deleted_ = true;
  });
}
HRESULT RecordsetObject::Clone(dao::Recordset** pprst) { return NotSupported(kSource, pprst); }
HRESULT RecordsetObject::Requery(VARIANT) { return NotSupported(kSource); }
HRESULT RecordsetObject::Move(LONG Rows, VARIANT StartBookmark) {
  return Guard(kSource, [&] {
    CheckOpen();
    const VARIANT& start = Deref(StartBookmark);
    if (!IsOmitted(start) && start.vt != VT_EMPTY) {
      if (start.vt != (VT_ARRAY | VT_UI1)) Throw(dao::errInvalidBookmark);
      const std::int64_t rowid = ReadBookmark(start.parray);
      editMode_ = dao::dbEditNone;
      if (!cursor_->GoTo(rowid)) Throw(dao::errRecordDeleted);
      Landed(true, true);
    }
    if (Rows == 0) {
      RequireCurrent();
      editMode_ = dao::dbEditNone;
      cursor_->Column(0);
      return;
    }
    if (Rows > 0 ? eof_ : bof_) Throw(dao::errNoCurrentRecord);
    editMode_ = dao::dbEditNone;
    for (long long left = Rows > 0 ? Rows : -static_cast<long long>(Rows); left > 0; --left) {
      const bool found = Rows > 0 ? cursor_->Next() : cursor_->Previous();
      Landed(found, Rows > 0);
      if (!found) break;
    }
  });
}
HRESULT RecordsetObject::FillCache(VARIANT, VARIANT) { return NotSupported(kSource); }
HRESULT RecordsetObject::get_Collect(VARIANT Item, VARIANT* pvar) {
  if (pvar) VariantInit(pvar);
  return Guard(kSource, [&] {
    Out(pvar);
    CheckOpen();
    GetValue(FieldPosition(Item), pvar);
  });
}
HRESULT RecordsetObject::put_Collect(VARIANT Item, VARIANT value) {
  return Guard(kSource, [&] {
    CheckOpen();
    PutValue(FieldPosition(Item), value);
  });
}
HRESULT RecordsetObject::CopyQueryDef(dao::QueryDef** ppqdf) { return NotSupported(kSource, ppqdf); }
HRESULT RecordsetObject::Cancel() { return NotSupported(kSource); }
HRESULT RecordsetObject::NextRecordset(VARIANT_BOOL*) { return NotSupported(kSource); }
HRESULT RecordsetObject::GetRows(VARIANT, VARIANT*) { return NotSupported(kSource); }

}  // namespace engine
