/*
 * Implements the DAO Recordset over three kinds of cursor: a table-type one that reads a base
 * table in index order, a dynaset that holds keys of a base table's rows, and a snapshot or
 * forward-only one that holds rows already read. Reads go through cursor_. An edit collects values
 * in buffer_ between AddNew or Edit and Update; Update checks them with the base table's validator
 * and writes them through the file's writer to target_. bof_, eof_, deleted_ and editMode_ are the
 * state that the moves and edits keep up, and the moves end any edit before they move. Row locks
 * and table denials are process-wide and tied to this object.
 */
#include "engine/com/RecordsetObject.h"

#include <algorithm>

#include "engine/com/Arguments.h"
#include "engine/com/DatabaseObject.h"
#include "engine/com/DynasetRecordset.h"
#include "engine/com/ComErrors.h"
#include "engine/com/Members.h"
#include "engine/com/QueryDefs.h"
#include "engine/com/PropertyObjects.h"
#include "engine/session/Session.h"

namespace engine {
namespace {


}  // namespace

// Table-type: base_ is the schema itself, so every field maps to a base column. With a primary key
// the rows are read in that key's order and Index reports its name; without one the cursor's
// default order stays and Index is empty.
RecordsetObject::RecordsetObject(DatabaseObject* database, TableSchema schema, bool readOnly)
    : database_(Ref<DatabaseObject>::Retain(database)),
      listed_(database->Recordsets(), this),
      file_(&database->File()),
      schema_(std::move(schema)),
      base_(schema_),
      readOnly_(readOnly),
      type_(dao::dbOpenTable) {
  // First: a table whose rows cannot be addressed is refused here.
  cursor_ = RecordsetCursor(std::make_unique<TableCursor>(*file_, schema_));
  MakeFields();
  if (const IndexDef* primary = schema_.Primary()) {
    cursor_.Table().SetOrder(primary);
    indexName_ = primary->name;
  }
  PlanWrites();
  Landed(cursor_.First(), true);
  // Both flags are true only for an empty table.
  bof_ = eof_ = !cursor_.HasPosition();
}

// Snapshot or forward-only: always read-only, with no base table, so PlanWrites is not run. type_
// becomes forward-only whenever the cursor is, whatever type was asked for.
RecordsetObject::RecordsetObject(DatabaseObject* database, TableSchema fields, std::unique_ptr<SnapshotCursor> cursor,
                                 SHORT type)
    : database_(Ref<DatabaseObject>::Retain(database)),
      listed_(database->Recordsets(), this),
      file_(&database->File()),
      schema_(std::move(fields)),
      readOnly_(true),
      type_(cursor->ForwardOnly() ? dao::dbOpenForwardOnly : type),
      cursor_(std::move(cursor)) {
  MakeFields();
  bof_ = eof_ = !cursor_.HasPosition();
}

// Dynaset: baseField maps each of the query's columns to a base column. A frozen cursor yields
// type dbOpenSnapshot and readOnly_ true, whatever readOnly was passed.
RecordsetObject::RecordsetObject(DatabaseObject* database, TableSchema fields, TableSchema base,
                                 std::vector<int> baseField, std::unique_ptr<DynasetCursor> cursor, bool readOnly)
    : database_(Ref<DatabaseObject>::Retain(database)),
      listed_(database->Recordsets(), this),
      file_(&database->File()),
      schema_(std::move(fields)),
      base_(std::move(base)),
      baseField_(std::move(baseField)),
      readOnly_(readOnly || cursor->Frozen()),
      type_(cursor->Frozen() ? dao::dbOpenSnapshot : dao::dbOpenDynaset),
      cursor_(std::move(cursor)) {
  MakeFields();
  PlanWrites();
  Landed(cursor_.First(), true);
  bof_ = eof_ = !cursor_.HasPosition();
}

// Makes one RecordsetFieldObject per schema field, registered in fieldLinks_ so they can be ended
// together. The name lookup is shared by the collection and FieldPositionOther. The owner check
// makes collection access fail once the recordset is closed.
void RecordsetObject::MakeFields() {
  std::vector<std::string> names;
  std::vector<Ref<RecordsetFieldObject>> fields;
  for (std::size_t i = 0; i < schema_.fields.size(); ++i) {
    names.push_back(schema_.fields[i].name);
    fields.push_back(Make<RecordsetFieldObject>(fieldLinks_, static_cast<int>(i), schema_.fields[i].name));
  }
  lookup_ = std::make_shared<FieldLookup>(names);
  fields_ = Make<RecordsetFieldsCollection>("DAO.Fields", std::move(fields));
  fields_->SetNameLookup(lookup_);
  fields_->OwnedBy(collections_);
  fields_->SetOwnerCheck([this] { CheckOpen(); });
}

RecordsetObject::~RecordsetObject() {
  // file_ is read before the close because CloseRecordset sets it to null at its start.
  DatabaseFile* file = file_;
  try {
    CloseRecordset();
  } catch (const DaoException& failure) {
    // The last Release cannot report it: the session's next call does.
    if (file) file->Owner().Defer(failure);
  } catch (...) {
    if (file) file->Owner().Defer(DaoException(dao::errInvalidOperation, "closing the recordset failed"));
  }
}

void RecordsetObject::CloseRecordset() {
  // A null file_ marks a closed recordset. It is cleared first, so a second call (the destructor
  // after Close) returns at once.
  if (!file_) return;
  DatabaseFile* file = file_;
  file_ = nullptr;
  EndEdit();
  if (denying_) {
    denying_ = false;
    RowLocks::OfProcess().ReleaseTable(*tableKey_, this);
  }
  ForgetFinder();
  // The buffer is detached from the defaults before defaults_ is freed, because PlanWrites gave it
  // defaults_.get().
  buffer_->EvaluateDefaults(nullptr);
  validator_.reset();
  defaults_.reset();
  // The cursor goes with the close: the file it reads may close next.
  cursor_.Close();
  tableRow_ = Statement();
  // Called through the saved pointer, since file_ is already null.
  file->FlushImplicit();
}

void RecordsetObject::ThrowClosed() { Throw(dao::errObjectInvalid, "the recordset is closed"); }

DatabaseFile& RecordsetObject::File() const {
  CheckOpen();
  return *file_;
}

void RecordsetObject::RequireCurrent() const {
  // deleted_ is tested first, so a row removed by Delete reports errRecordDeleted rather than
  // errNoCurrentRecord.
  if (deleted_) Throw(dao::errRecordDeleted);
  if (!HasCurrent()) Throw(dao::errNoCurrentRecord);
}

void RecordsetObject::RequireUpdatable() const {
  if (readOnly_) Throw(dao::errReadOnly, schema_.name);
}

void RecordsetObject::RequireTable() const {
  if (type_ != dao::dbOpenTable) Throw(dao::errNotSupported, "only a table-type recordset has an index");
}

void RecordsetObject::RequireScrollable() const {
  if (type_ == dao::dbOpenForwardOnly)
    Throw(dao::errInvalidOperation, "a forward-only recordset has no bookmarks or positions");
}

// A string is looked up by name through lookup_. VT_I2 and VT_I4 are read directly; any other
// VARIANT goes through OptionalLong. With 3 fields the valid positions are 0 to 2, so 3, -1 or an
// unconvertible value all give errItemNotFound.
int RecordsetObject::FieldPositionOther(const VARIANT& arg) const {
  const VARIANT& item = Deref(arg);
  if (item.vt == VT_BSTR) {
    const int position = lookup_->Find(View(item.bstrVal));
    if (position < 0) Throw(dao::errItemNotFound, Text(item.bstrVal));
    return position;
  }
  // A position as callers mostly give it, without the general conversion.
  const std::optional<long> position = item.vt == VT_I2   ? std::optional<long>(item.iVal)
                                       : item.vt == VT_I4 ? std::optional<long>(item.lVal)
                                                          : OptionalLong(item);
  if (!position || *position < 0 || static_cast<std::size_t>(*position) >= schema_.fields.size())
    Throw(dao::errItemNotFound);
  return static_cast<int>(*position);
}

// During AddNew or Edit, a field backed by a base column reads the edit buffer, so a value just
// put is seen even before Update. A computed column, or any read outside an edit, reads the
// cursor's row and needs a current record.
void RecordsetObject::GetValue(int position, VARIANT* out) {
  CheckOpen();
  const FieldDef& field = schema_.fields[static_cast<std::size_t>(position)];
  if (editMode_ != dao::dbEditNone) {
    if (const int base = BaseField(position); base >= 0) {
      ToVariant(buffer_->Get(base), field, out);
      return;
    }
    // An expression of a dynaset's row: as the row is.
  }
  RequireCurrent();
  ToVariant(cursor_.Column(position), field, out);
}

// Values can be put only during an edit and only into base-backed fields. checkOnSet_ is true only
// when some field has both the flag and a field rule, so the usual path skips the per-field check.
void RecordsetObject::PutValueOther(int position, const VARIANT& value) {
  CheckOpen();
  if (editMode_ == dao::dbEditNone) Throw(dao::errUpdateWithoutAddNew);
  const int base = BaseField(position);
  if (base < 0) Throw(kErrFieldNotUpdatable, schema_.fields[static_cast<std::size_t>(position)].name);
  if (checkOnSet_) [[unlikely]] {
    PutChecked(position, value);
    return;
  }
  buffer_->Put(base, value);
}

// The field rule is checked as the value is put. On any failure the earlier value is restored and
// the error passes on, so the buffer holds no value that broke the rule.
void RecordsetObject::PutChecked(int position, const VARIANT& value) {
  const int base = BaseField(position);
  if (!ValidateOnSet(position)) {
    buffer_->Put(base, value);
    return;
  }
  // The rule is checked at once; a value that breaks it is not kept.
  Value before = buffer_->At(base);
  buffer_->Put(base, value);
  try {
    validator_->CheckField(base, buffer_->At(base));
  } catch (...) {
    buffer_->Restore(base, std::move(before));
    throw;
  }
}

// The write helpers are cleared first, so none is left pointing at a previous base table. A
// read-only recordset, or one with no base table, ends here with none.
void RecordsetObject::PlanWrites() {
  buffer_->EvaluateDefaults(nullptr);
  validator_.reset();
  defaults_.reset();
  validateOnSet_.clear();
  checkOnSet_ = false;
  if (readOnly_ || base_.name.empty()) return;
  if (base_.HasValidation()) validator_ = std::make_unique<RowValidator>(*file_, base_);
  defaults_ = DefaultExpressions::For(*file_, base_);
  buffer_->EvaluateDefaults(defaults_.get());
  // checkOnSet_ is computed from the schema's flags; SetValidateOnSet recomputes it from its own
  // copy.
  for (std::size_t i = 0; validator_ && i < base_.fields.size(); ++i)
    checkOnSet_ = checkOnSet_ || (base_.fields[i].validateOnSet && validator_->HasFieldRule(static_cast<int>(i)));
}

// The schema is read from the file again, so the dates are current. base_ is used when the file no
// longer lists the table.
const TableSchema& RecordsetObject::TableDates() {
  if (type_ != dao::dbOpenTable) Throw(dao::errNotSupported, "DateCreated and LastUpdated of a table-type recordset");
  const TableSchema* table = File().Table(base_.name);
  return table ? *table : base_;
}


bool RecordsetObject::ValidateOnSet(int position) const {
  const int base = BaseField(position);
  if (base < 0) return false;
  // validateOnSet_ stays empty until the first SetValidateOnSet; until then the schema's flags
  // answer.
  return validateOnSet_.empty() ? base_.fields[static_cast<std::size_t>(base)].validateOnSet
                                : validateOnSet_[static_cast<std::size_t>(base)] != 0;
}

void RecordsetObject::SetValidateOnSet(int position, bool check) {
  CheckOpen();
  const int base = BaseField(position);
  if (base < 0) Throw(kErrFieldNotUpdatable, schema_.fields[static_cast<std::size_t>(position)].name);
  // On the first set, every field's flag is copied, so a change to one field leaves the others as
  // the schema has them.
  if (validateOnSet_.empty())
    for (const auto& field : base_.fields) validateOnSet_.push_back(field.validateOnSet ? 1 : 0);
  validateOnSet_[static_cast<std::size_t>(base)] = check ? 1 : 0;
  checkOnSet_ = false;
  for (std::size_t i = 0; validator_ && i < validateOnSet_.size(); ++i)
    checkOnSet_ = checkOnSet_ || (validateOnSet_[i] && validator_->HasFieldRule(static_cast<int>(i)));
}

// Answers NULL during AddNew, the values copied at Edit during an edit, and the current row
// otherwise.
void RecordsetObject::OriginalValue(int position, VARIANT* out) {
  CheckOpen();
  const FieldDef& field = schema_.fields[static_cast<std::size_t>(position)];
  if (editMode_ == dao::dbEditAdd) {
    out->vt = VT_NULL;
    return;
  }
  const int base = BaseField(position);
  if (editMode_ == dao::dbEditInProgress && base >= 0 && !original_.empty()) {
    ToVariant(ViewOf(original_[static_cast<std::size_t>(base)]), field, out);
    return;
  }
  RequireCurrent();
  ToVariant(cursor_.Column(position), field, out);
}

void RecordsetObject::VisibleValue(int position, VARIANT* out) {
  CheckOpen();
  const FieldDef& field = schema_.fields[static_cast<std::size_t>(position)];
  if (editMode_ == dao::dbEditAdd) {
    out->vt = VT_NULL;
    return;
  }
  RequireCurrent();
  const int base = BaseField(position);
  // During an edit of a dynaset, the base table's row is read as it is now. This may differ from
  // OriginalValue when another recordset changed it since Edit.
  if (editMode_ == dao::dbEditInProgress && base >= 0 && cursor_.IsDynaset()) {
    DynasetCursor::BaseRow row = cursor_.Dynaset().ReadBase();
    ToVariant(row.Column(base), field, out);
    return;
  }
  ToVariant(cursor_.Column(position), field, out);
}

// dbConsistent with dbInconsistent, or dbDenyRead on anything but a table-type recordset, is
// refused. Without a base table no locks apply. Otherwise the table must be readable for this
// session, and a deny option records a denial that CloseRecordset releases because denying_ is
// set.
void RecordsetObject::ApplyOptions(long options) {
  if ((options & dao::dbConsistent) != 0 && (options & dao::dbInconsistent) != 0)
    Throw(dao::errInvalidArgument, "dbConsistent and dbInconsistent together");
  if ((options & dao::dbDenyRead) != 0 && type_ != dao::dbOpenTable)
    Throw(dao::errInvalidArgument, "dbDenyRead is for a table-type recordset");
  if (base_.name.empty()) return;
  tableKey_ = file_->RowName(base_.name, 0);
  RowLocks& locks = RowLocks::OfProcess();
  locks.CheckTableReadable(*tableKey_, &file_->Owner());
  if ((options & (dao::dbDenyWrite | dao::dbDenyRead)) != 0) {
    locks.DenyTable(*tableKey_, (options & dao::dbDenyRead) != 0, &file_->Owner(), this);
    denying_ = true;
  }
}

void RecordsetObject::Insert() {
  CheckTableWritable();
  const std::int64_t rowid = file_->Writer().Insert(target_, buffer_->Values());
  // A dynaset's new row joins its keys, at the end.
  lastModified_ = cursor_.IsDynaset() ? cursor_.Dynaset().Append(rowid) : rowid;
}

void RecordsetObject::CheckUnchangedSinceEdit() {
  file_->Writer().Begin();
  const auto compare = [&](const auto& column) {
    for (std::size_t i = 0; i < original_.size(); ++i) {
      const ValueView now = column(static_cast<int>(i));
      const Value& then = original_[i];
      const bool same = now.kind == then.kind &&
                        (now.kind == Value::Kind::Integer ? now.integer == then.integer
                         : now.kind == Value::Kind::Real  ? now.real == then.real
                                                          : now.bytes == then.bytes);
      if (!same) Throw(kErrWriteConflict, base_.name);
    }
  };
  if (cursor_.IsDynaset()) {
    DynasetCursor::BaseRow row = cursor_.Dynaset().ReadBase();
    compare([&](int field) { return row.Column(field); });
    return;
  }
  // The base-row statement is prepared once and kept in tableRow_ for later edits; it is reset and
  // bound to the current rowid on each use.
  if (!tableRow_) tableRow_ = file_->Prepare(BaseRowSql(base_));
  tableRow_.Reset();
  tableRow_.Bind(1, cursor_.Table().Rowid());
  // Reset however the comparison ends: the statement holds no read after.
  struct ResetAtEnd {
    Statement& statement;
    ~ResetAtEnd() { statement.Reset(); }
  } resetAtEnd{tableRow_};
  // No row for the rowid means the row was deleted since Edit.
  if (!tableRow_.Step()) Throw(dao::errRecordDeleted);
  compare([&](int field) { return ViewOfColumn(tableRow_.get(), field); });
}

// When this recordset holds the row's edit lock (LockEdits), the free-row check is skipped.
// Otherwise a row locked by another session stops the update before the conflict check.
void RecordsetObject::Rewrite() {
  CheckTableWritable();
  if (!locked_) CheckRowFree();
  CheckUnchangedSinceEdit();
  if (cursor_.IsDynaset()) {
    const std::int64_t rowid = cursor_.Dynaset().Rowid();
    if (!file_->Writer().Update(target_, rowid, buffer_->Values())) Throw(dao::errRecordDeleted);
    lastModified_ = cursor_.Dynaset().Index();
    return;
  }
  const std::int64_t rowid = cursor_.Table().Rowid();
  if (!file_->Writer().Update(target_, rowid, buffer_->Values())) Throw(dao::errRecordDeleted);
  lastModified_ = rowid;
  // In a table whose INTEGER PRIMARY KEY is a field (made by another
  // program), the edit may have given the row another rowid.
  const int key = base_.integerKeyField;
  // For example, an edit that changes that key field from 7 to 12 makes lastModified_ 12. A value
  // that is not an integer leaves the rowid the update used.
  const Value* newKey = key >= 0 ? &buffer_->At(key) : nullptr;
  if (newKey && newKey->kind == Value::Kind::Integer) lastModified_ = newKey->integer;
}

void RecordsetObject::TakeEditLock() {
  // The lock names the row by table and rowid and stays in locked_ until ReleaseEditLock, so
  // Rewrite sees that it is held.
  RowLocks::Row row = file_->RowName(base_.name, cursor_.Rowid());
  RowLocks::OfProcess().Take(row, &file_->Owner(), this);
  locked_ = std::move(row);
}

void RecordsetObject::ReleaseEditLock() {
  RowLocks::OfProcess().Release(*locked_, this);
  locked_.reset();
}

void RecordsetObject::CheckRowFree() {
  RowLocks::OfProcess().CheckFree(file_->RowName(base_.name, cursor_.Rowid()), &file_->Owner());
}

// A null index means rowid order. Any change of order ends the edit and moves to the first row.
void RecordsetObject::UseIndex(const IndexDef* index) {
  EndEdit();
  cursor_.Table().SetOrder(index);
  indexName_ = index ? index->name : std::string();
  Landed(cursor_.First(), true);
  bof_ = eof_ = !cursor_.HasPosition();
}

// ---------------------------------------------------------------- members

HRESULT RecordsetObject::get_Properties(dao::Properties** ppprops) {
  return Get(*this, ppprops, [&](auto*) {
    PropertyList list;
    list.Text("Name", schema_.name)
        .Long("Type", type_)
        .Bool("Updatable", !readOnly_)
        .Bool("Bookmarkable", type_ != dao::dbOpenForwardOnly);
    // Index, DateCreated and LastUpdated are listed only for table-type recordsets, because
    // TableDates throws for the others.
    if (type_ == dao::dbOpenTable) {
      const TableSchema& table = TableDates();
      list.Text("Index", indexName_).Date("DateCreated", table.dateCreated).Date("LastUpdated", table.lastUpdated);
    }
    *ppprops = list.Build();
  });
}
HRESULT RecordsetObject::get_BOF(VARIANT_BOOL* pb) { return Peek(*this, pb, [&] { return ToVariantBool(bof_); }); }
HRESULT RecordsetObject::get_EOF(VARIANT_BOOL* pb) { return Peek(*this, pb, [&] { return ToVariantBool(eof_); }); }
HRESULT RecordsetObject::get_Bookmark(SAFEARRAY** ppsach) {
  return Get(*this, ppsach, [&](auto*) {
    RequireScrollable();
    // The cursor's mark is turned into a bookmark by bookmarks_, which its clones share.
    RequireCurrent();
    *ppsach = bookmarks_.Make(cursor_.Mark());
  });
}
HRESULT RecordsetObject::put_Bookmark(SAFEARRAY** psach) {
  return Member(*this, [&] {
    RequireScrollable();
    if (!psach) Throw(dao::errInvalidBookmark);
    // The bookmark is read before EndEdit, so a bad bookmark throws and leaves a pending edit as
    // it was.
    const std::int64_t mark = bookmarks_.Read(*psach);
    EndEdit();
    // A row gone since the bookmark was made leaves no current record, and the call throws
    // errRecordDeleted.
    if (!cursor_.GoTo(mark)) {
      Landed(false, true);
      Throw(dao::errRecordDeleted);
    }
    Landed(true, true);
  });
}
HRESULT RecordsetObject::get_Bookmarkable(VARIANT_BOOL* pb) {
  return Get(*this, pb, [&] { return ToVariantBool(type_ != dao::dbOpenForwardOnly); });
}
HRESULT RecordsetObject::get_DateCreated(VARIANT* out) {
  return Get(*this, out, [&](VARIANT* value) { PutDate(TableDates().dateCreated, value); });
}
HRESULT RecordsetObject::get_Index(BSTR* pbstr) {
  return Get(*this, pbstr, [&] {
    RequireTable();
    return NewBstr(indexName_);
  });
}
HRESULT RecordsetObject::put_Index(BSTR bstr) {
  return Member(*this, [&] {
    RequireTable();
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
  return Get(*this, ppsa, [&](auto*) {
    // lastModified_ is set only by Insert and Rewrite, so a recordset that has not yet added or
    // changed a row throws here.
    if (!lastModified_) Throw(dao::errNoCurrentRecord, "nothing was added or changed");
    *ppsa = bookmarks_.Make(*lastModified_);
  });
}
HRESULT RecordsetObject::get_LastUpdated(VARIANT* out) {
  return Get(*this, out, [&](VARIANT* value) { PutDate(TableDates().lastUpdated, value); });
}
HRESULT RecordsetObject::get_LockEdits(VARIANT_BOOL* pb) {
  return Get(*this, pb, [&] { return ToVariantBool(lockEdits_); });
}
HRESULT RecordsetObject::put_LockEdits(VARIANT_BOOL Lock) {
  return Member(*this, [&] {
    CheckOpen();
    lockEdits_ = Lock != VARIANT_FALSE;
  });
}
HRESULT RecordsetObject::get_Name(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(schema_.name); }); }
HRESULT RecordsetObject::get_NoMatch(VARIANT_BOOL* pb) { return Peek(*this, pb, [&] { return ToVariantBool(noMatch_); }); }
HRESULT RecordsetObject::get_Transactions(VARIANT_BOOL* pb) { return Get(*this, pb, [&] { return VARIANT_TRUE; }); }
HRESULT RecordsetObject::get_Type(SHORT* ps) { return Get(*this, ps, [&] { return type_; }); }
HRESULT RecordsetObject::get_RecordCount(LONG* pl) {
  return Get(*this, pl, [&](auto*) {
    *pl = static_cast<LONG>(cursor_.Count());
  });
}
HRESULT RecordsetObject::get_Updatable(VARIANT_BOOL* pb) { return Get(*this, pb, [&] { return ToVariantBool(!readOnly_); }); }
HRESULT RecordsetObject::get_Restartable(VARIANT_BOOL* pb) {
  // A table-type recordset is not; the others run their source again.
  return Get(*this, pb, [&] { return ToVariantBool(type_ != dao::dbOpenTable); });
}
HRESULT RecordsetObject::get_ValidationText(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(""); }); }
HRESULT RecordsetObject::get_ValidationRule(BSTR* pbstr) { return Get(*this, pbstr, [&] { return NewBstr(""); }); }
HRESULT RecordsetObject::get_PercentPosition(FLOAT* out) {
  return Get(*this, out, [&](auto*) {
    if (type_ == dao::dbOpenForwardOnly) Throw(dao::errNotSupported, "PercentPosition of a forward-only recordset");
    // Of the rows counted so far (RecordCount), as DAO estimates it.
    const std::int64_t count = cursor_.Count();
    *out = HasCurrent() && count > 0
               ? static_cast<FLOAT>(static_cast<double>(cursor_.RowsBefore() + 1) * 100.0 / static_cast<double>(count))
               : 0.0F;
  });
}
HRESULT RecordsetObject::put_PercentPosition(FLOAT Position) {
  return Member(*this, [&] {
    if (type_ == dao::dbOpenForwardOnly) Throw(dao::errNotSupported, "PercentPosition of a forward-only recordset");
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(Position >= 0.0F && Position <= 100.0F)) Throw(dao::errInvalidArgument, "PercentPosition");
    const std::int64_t count = cursor_.Count();
    if (count == 0) Throw(dao::errNoCurrentRecord);
    EndEdit();
    // Example: 25 with 200 rows gives row 50; 100 gives 200, which is clamped to the last row,
    // 199.
    const auto position = std::min<std::int64_t>(
        count - 1, static_cast<std::int64_t>(static_cast<double>(Position) / 100.0 * static_cast<double>(count)));
    if (!cursor_.GoToPosition(position)) Throw(dao::errNoCurrentRecord);
    Landed(true, true);
  });
}
HRESULT RecordsetObject::get_AbsolutePosition(LONG* pl) {
  return Get(*this, pl, [&](auto*) {
    // The position counts the rows before the current one, from 0; -1 means there is no current
    // record.
    RequireScrollable();
    *pl = HasCurrent() ? static_cast<LONG>(cursor_.RowsBefore()) : -1;
  });
}
HRESULT RecordsetObject::put_AbsolutePosition(LONG Position) {
  return Member(*this, [&] {
    RequireScrollable();
    // The position is checked before EndEdit. One past the last row fails in GoToPosition with
    // errInvalidArgument after the edit has ended.
    if (Position < 0) Throw(dao::errInvalidArgument, "AbsolutePosition");
    EndEdit();
    if (!cursor_.GoToPosition(Position)) Throw(dao::errInvalidArgument, "AbsolutePosition");
    Landed(true, true);
  });
}
HRESULT RecordsetObject::get_EditMode(SHORT* pi) { return Get(*this, pi, [&] { return editMode_; }); }
HRESULT RecordsetObject::get_ODBCFetchCount(LONG* out) { return NotSupported(kSource, out); }
HRESULT RecordsetObject::get_ODBCFetchDelay(LONG* out) { return NotSupported(kSource, out); }
HRESULT RecordsetObject::get_Parent(dao::Database** pdb) {
  return Get(*this, pdb, [&](auto*) {
    *pdb = database_->NewReference();
  });
}
HRESULT RecordsetObject::get_Fields(dao::Fields** ppflds) {
  return Get(*this, ppflds, [&](auto*) {
    *ppflds = fields_->NewReference();
  });
}
HRESULT RecordsetObject::get_StillExecuting(VARIANT_BOOL* pb) { return Get(*this, pb, [&] { return VARIANT_FALSE; }); }
HRESULT RecordsetObject::CancelUpdate() {
  return Member(*this, [&] {
    // EndEdit ends the edit without the write that Update makes first.
    if (editMode_ == dao::dbEditNone) Throw(dao::errUpdateWithoutAddNew);
    EndEdit();
  });
}
HRESULT RecordsetObject::AddNew() {
  return Member(*this, [&] {
    RequireUpdatable();
    // No current record is needed: the buffer starts a new row.
    buffer_->StartNew();
    editMode_ = dao::dbEditAdd;
  });
}
HRESULT RecordsetObject::Close() {
  return Member(*this, [&] {
    CloseRecordset();
  });
}
HRESULT RecordsetObject::Delete() {
  return Member(*this, [&] {
    DatabaseFile& file = File();
    RequireUpdatable();
    RequireCurrent();
    EndEdit();
    CheckTableWritable();
    CheckRowFree();
    // A false result means the row was already gone when the delete ran.
    const bool deleted = file.Writer().Delete(target_, cursor_.Rowid());
    // Another recordset deleted the row first.
    if (!deleted) Throw(dao::errRecordDeleted);
    if (cursor_.IsDynaset()) {
      cursor_.Dynaset().RemoveCurrent();
    } else {
      cursor_.Table().MarkDeleted();
    }
    // The cursor stays where it was; deleted_ makes reads fail with errRecordDeleted until a move
    // clears it.
    deleted_ = true;
  });
}
HRESULT RecordsetObject::Edit() {
  return Member(*this, [&] {
    RequireUpdatable();
    RequireCurrent();
    EndEdit();
    // With LockEdits, the lock is taken before the row is read, so the row cannot change between
    // the read and the lock.
    if (lockEdits_) TakeEditLock();
    if (cursor_.IsDynaset()) {
      DynasetCursor::BaseRow row = cursor_.Dynaset().ReadBase();
      buffer_->StartEdit(row);
    } else {
      buffer_->StartEdit(cursor_.Table());
    }
    // original_ keeps the values as read at Edit; CheckUnchangedSinceEdit and OriginalValue use
    // it.
    original_ = buffer_->Values();
    editMode_ = dao::dbEditInProgress;
  });
}
HRESULT RecordsetObject::FindFirst(BSTR Criteria) {
  return Member(*this, [&] { Find(Criteria, FindFrom::First); });
}
HRESULT RecordsetObject::FindLast(BSTR Criteria) {
  return Member(*this, [&] { Find(Criteria, FindFrom::Last); });
}
HRESULT RecordsetObject::FindNext(BSTR Criteria) {
  return Member(*this, [&] { Find(Criteria, FindFrom::Next); });
}
HRESULT RecordsetObject::FindPrevious(BSTR Criteria) {
  return Member(*this, [&] { Find(Criteria, FindFrom::Previous); });
}
HRESULT RecordsetObject::MoveFirst() {
  return Member(*this, [&] {
    EndEdit();
    // Only a recordset already known to be empty throws. If the rows became empty since, the move
    // fails quietly and both flags are set.
    const bool wasEmpty = bof_ && eof_;
    const bool found = cursor_.First();
    if (!found && wasEmpty) Throw(dao::errNoCurrentRecord);
    Landed(found, true);
    if (!found) bof_ = eof_ = true;
  });
}
HRESULT RecordsetObject::MoveLast() {
  return Member(*this, [&] {
    // DAO: MoveLast, as MoveFirst and MovePrevious, is not for a
    // forward-only recordset.
    if (type_ == dao::dbOpenForwardOnly) Throw(dao::errInvalidOperation, "a forward-only recordset moves forward only");
    EndEdit();
    const bool wasEmpty = bof_ && eof_;
    const bool found = cursor_.Last();
    if (!found && wasEmpty) Throw(dao::errNoCurrentRecord);
    // As in Move, the second argument of Landed follows the direction of the move.
    Landed(found, false);
    if (!found) bof_ = eof_ = true;
  });
}
HRESULT RecordsetObject::MoveNext() {
  return Member(*this, [&] {
    // At EOF there is nothing further, so MoveNext throws before ending any edit.
    if (eof_) Throw(dao::errNoCurrentRecord);
    EndEdit();
    Landed(cursor_.Next(), true);
  });
}
HRESULT RecordsetObject::MovePrevious() {
  return Member(*this, [&] {
    if (bof_) Throw(dao::errNoCurrentRecord);
    EndEdit();
    Landed(cursor_.Previous(), false);
  });
}
HRESULT RecordsetObject::Seek(BSTR Comparison, VARIANT Key1, VARIANT Key2, VARIANT Key3, VARIANT Key4, VARIANT Key5,
                              VARIANT Key6, VARIANT Key7, VARIANT Key8, VARIANT Key9, VARIANT Key10, VARIANT Key11,
                              VARIANT Key12, VARIANT Key13) {
  return Member(*this, [&] {
    RequireTable();
    // Seek needs a current index, and that index must still exist in the schema.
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
    // Keys are taken in order up to the first omitted one. Example: on an index over (LastName,
    // FirstName), Seek "=", "Smith" seeks on LastName alone.
    const VARIANT* keys[] = {&Key1, &Key2, &Key3, &Key4, &Key5, &Key6, &Key7,
                             &Key8, &Key9, &Key10, &Key11, &Key12, &Key13};
    std::vector<Value> values;
    for (const VARIANT* key : keys) {
      if (IsOmitted(*key)) break;
      if (values.size() >= index->fields.size()) Throw(dao::errInvalidArgument, "more keys than index fields");
      const int position = schema_.FieldIndex(index->fields[values.size()].name);
      FieldDef field = schema_.fields[static_cast<std::size_t>(position)];
      // The size is widened to the largest LONG, so the field's declared size does not limit the
      // key.
      field.size = 0x7FFFFFFF;
      Value value;
      ToValue(*key, field, &value);
      values.push_back(std::move(value));
    }
    if (values.empty()) Throw(dao::errInvalidArgument, "Seek needs a key");
    EndEdit();
    const bool found = cursor_.Table().Seek(op, values);
    // A failed seek only sets NoMatch; the current record stays where it was.
    noMatch_ = !found;
    if (found) Landed(true, true);
  });
}
HRESULT RecordsetObject::Update() {
  return Member(*this, [&] {
    if (editMode_ == dao::dbEditNone) Throw(dao::errUpdateWithoutAddNew);
    // The buffer's own checks run first, then the table's validation rule, and only then the
    // write.
    buffer_->Check();
    if (validator_) [[unlikely]]
      validator_->Check(buffer_->Values());
    const bool edit = editMode_ == dao::dbEditInProgress;
    if (edit) {
      Rewrite();
    } else {
      Insert();
      // After the first row is added to an empty recordset, BOF goes false while EOF stays true.
      if (bof_ && eof_) bof_ = false;
    }
    EndEdit();
    // The edited row stays current at its place in the order as it is now,
    // whatever was read before: moves go on from there.
    if (edit && cursor_.IsTable() && !cursor_.Table().Rewritten(*lastModified_)) deleted_ = true;
  });
}
HRESULT RecordsetObject::Move(LONG Rows, VARIANT StartBookmark) {
  return Member(*this, [&] {
    // An optional start bookmark moves there first, and the count is taken from that row.
    const VARIANT& start = Deref(StartBookmark);
    if (!IsOmitted(start) && start.vt != VT_EMPTY) {
      RequireScrollable();
      if (start.vt != (VT_ARRAY | VT_UI1)) Throw(dao::errInvalidBookmark);
      const std::int64_t mark = bookmarks_.Read(start.parray);
      EndEdit();
      if (!cursor_.GoTo(mark)) Throw(dao::errRecordDeleted);
      Landed(true, true);
    }
    // Zero rows only refreshes: it needs a current record and reads column 0 through the cursor.
    if (Rows == 0) {
      RequireCurrent();
      EndEdit();
      cursor_.Column(0);
      return;
    }
    if (Rows > 0 ? eof_ : bof_) Throw(dao::errNoCurrentRecord);
    EndEdit();
    // The count is negated in long long, so the lowest LONG does not overflow. The rows are
    // stepped one at a time, stopping at the first failed step. Example: Move -3 from the second
    // row lands on the first row, then fails, leaving BOF.
    for (long long left = Rows > 0 ? Rows : -static_cast<long long>(Rows); left > 0; --left) {
      const bool found = Rows > 0 ? cursor_.Next() : cursor_.Previous();
      Landed(found, Rows > 0);
      if (!found) break;
    }
  });
}
HRESULT RecordsetObject::get_Collect(VARIANT Item, VARIANT* pvar) {
  return Get(*this, pvar, [&](auto*) {
    // The item is a field name or a position, resolved through FieldPosition.
    GetValue(FieldPosition(Item), pvar);
  });
}
HRESULT RecordsetObject::put_Collect(VARIANT Item, VARIANT value) {
  return Member(*this, [&] {
    PutValue(FieldPosition(Item), value);
  });
}
HRESULT RecordsetObject::CopyQueryDef(dao::QueryDef** ppqdf) {
  return Get(*this, ppqdf, [&] {
    CheckOpen();
    // A table-type recordset, or one of a table's name, comes from no query.
    if (sourceSql_.empty()) Throw(dao::errNotSupported, "the recordset was not opened on a query");
    // The new QueryDef is unnamed and holds the recordset's source SQL; the parameter arguments
    // are not copied into it.
    return CreateQueryDef(database_.get(), "", sourceSql_).Detach();
  });
}
HRESULT RecordsetObject::Cancel() { return NotSupported(kSource); }
HRESULT RecordsetObject::NextRecordset(VARIANT_BOOL* out) { return NotSupported(kSource, out); }

}  // namespace engine
