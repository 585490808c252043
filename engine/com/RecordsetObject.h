// A recordset: a table-type one (the cursor over one table, the copy buffer
// of AddNew/Edit, bookmarks, the current index and Seek), or a read-only
// snapshot or forward-only one over the rows of a SELECT (SnapshotCursor.h,
// opened by OpenSnapshot, SnapshotRecordset.h). Both kinds share the moves,
// values, bookmarks and positions through RecordsetCursor.
//
// BOF and EOF follow DAO: both true on an empty recordset; a move that
// finds no row sets EOF (forward) or BOF (backward); MoveNext at EOF and
// MovePrevious at BOF give 3021. After AddNew + Update the record current
// before AddNew stays current. Moving, setting Bookmark or Index, Seek and
// Close drop a pending AddNew or Edit. Where a move goes after Delete, and
// after a row is added again with the deleted row's key, is the cursor's
// rule (TableCursor.h). Delete, Edit and Update of a row another recordset
// deleted give 3167.
//
// Snapshots and forward-only recordsets: Updatable False; AddNew, Edit and
// Delete give 3027; Index and Seek 3251. A forward-only one is not
// Bookmarkable: Bookmark, AbsolutePosition, MovePrevious, Move backward and
// MoveFirst after a move give 3219 (MoveLast walks forward to the last row).
//
// Bookmarks are BookmarkCodec's (Bookmark.h): a bookmark of another
// recordset gives 3159. The row that AddNew or Edit makes, and what Update
// checks of it, is the CopyBuffer's (cursor/CopyBuffer.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/com/Bookmark.h"
#include "engine/com/Collection.h"
#include "engine/com/ComObject.h"
#include "engine/com/FieldLookup.h"
#include "engine/com/Registration.h"
#include "engine/storage/FieldValue.h"
#include "engine/storage/LongValue.h"
#include "engine/com/RecordsetFieldObject.h"
#include "engine/com/RowFinder.h"
#include "engine/com/SqlCalls.h"
#include "engine/storage/Schema.h"
#include "engine/storage/Sqlite.h"
#include "engine/cursor/CopyBuffer.h"
#include "engine/cursor/RecordsetCursor.h"
#include "engine/session/RowWriter.h"
#include "engine/session/DefaultValues.h"
#include "engine/session/Validation.h"
#include "platform/dao/DaoConstants.h"
#include "platform/dao/DaoInterfaces.h"

namespace engine {

class DatabaseObject;
class DatabaseFile;
using RecordsetFieldsCollection = CollectionObject<dao::Fields, dao::Field, RecordsetFieldObject>;

class RecordsetObject : public ComObject<dao::Recordset> {
 public:
  static constexpr const char* kSource = "DAO.Recordset";
  // Where a Find starts and which way it goes.
  enum class FindFrom { First, Last, Next, Previous };

  // A table-type recordset on the table schema.
  RecordsetObject(DatabaseObject* database, TableSchema schema, bool readOnly);
  // A snapshot (forward-only when the cursor is) named fields.name, whose
  // fields are fields.fields; cursor has read its first row (First()).
  // type: how it calls itself (a dynaset that cannot keep keys is a
  // read-only snapshot under the name).
  RecordsetObject(DatabaseObject* database, TableSchema fields, std::unique_ptr<SnapshotCursor> cursor, SHORT type);
  // A dynaset named fields.name over rows of table base; baseField[i] is
  // the field of base that field i shows (-1: an expression, not
  // updatable); cursor has no position yet. A frozen cursor makes it a
  // snapshot (read-only).
  RecordsetObject(DatabaseObject* database, TableSchema fields, TableSchema base, std::vector<int> baseField,
                  std::unique_ptr<DynasetCursor> cursor, bool readOnly);
  // Where the rows come from, for Requery and for the recordsets opened
  // from this one: DAO SQL with its arguments (CopyQueryDef gives the SQL
  // back), or a table's name.
  void SetSourceSql(std::string sql, std::vector<SqlArgument> arguments, long options) {
    sourceSql_ = std::move(sql);
    arguments_ = std::move(arguments);
    options_ = options;
  }
  void SetSourceTable(long options) { options_ = options; }
  // The options of OpenRecordset that concern a table's other users:
  // dbDenyWrite, dbDenyRead (table-type only), dbConsistent and
  // dbInconsistent (not both: 3001); 3262 when another session denies
  // reading the table. Openers call it on the recordset they made.
  void ApplyOptions(long options);

  const std::string& ItemName() const { return schema_.name; }
  const TableSchema& Schema() const { return schema_; }
  bool ReadOnly() const { return readOnly_; }
  bool IsOpen() const { return file_ != nullptr; }
  // Its fields' list: a field answers 3420 once the recordset is gone.
  Children<RecordsetObject, RecordsetFieldObject>& FieldLinks() { return fieldLinks_; }
  // Value of field `position` of the current record or the copy buffer.
  void GetValue(int position, VARIANT* out);
  // Inline: a row's put passes here; what is not a plain put of an edit in
  // progress goes out of line.
  void PutValue(int position, const VARIANT& value) {
    if (file_ != nullptr && editMode_ != dao::dbEditNone && !checkOnSet_) [[likely]] {
      if (const int base = BaseField(position); base >= 0) [[likely]] {
        buffer_->Put(base, value);
        return;
      }
    }
    PutValueOther(position, value);
  }
  void PutValueOther(int position, const VARIANT& value);
  // During an edit: the field's value as the edit began, and as the file
  // holds it now (Null for a new row); else the current row's.
  void OriginalValue(int position, VARIANT* out);
  void VisibleValue(int position, VARIANT* out);
  // Whether putting field position's value checks its validation rule at
  // once (the table field's ValidateOnSet until set here); 3164 for an
  // expression.
  bool ValidateOnSet(int position) const;
  void SetValidateOnSet(int position, bool check);
  // The database, and the table that Update writes (for a field's
  // inherited properties).
  DatabaseObject* Database() const { return database_.get(); }
  const TableSchema& BaseTable() const { return base_; }
  // The base table's field that field position shows, -1 for none.
  int BaseFieldOf(int position) const { return BaseField(position); }
  // A Memo's or Long Binary's value in pieces (RecordsetChunks.cpp).
  void AppendChunk(int position, const VARIANT& data);
  void GetChunk(int position, long offset, long bytes, VARIANT* out);
  long FieldSize(int position);
  // 3420 once closed.
  void CheckOpen() const {
    if (!file_) ThrowClosed();
  }
  void CancelPendingEdit() { EndEdit(); }
  // Closes; the database's Close calls it too.
  void CloseRecordset();

  HRESULT get_Properties(dao::Properties** ppprops) override;
  HRESULT get_BOF(VARIANT_BOOL* pb) override;
  HRESULT get_Bookmark(SAFEARRAY** ppsach) override;
  HRESULT put_Bookmark(SAFEARRAY** psach) override;
  HRESULT get_Bookmarkable(VARIANT_BOOL* pb) override;
  HRESULT get_DateCreated(VARIANT* pvar) override;
  HRESULT get_EOF(VARIANT_BOOL* pb) override;
  HRESULT get_Filter(BSTR* pbstr) override;
  HRESULT put_Filter(BSTR Filter) override;
  HRESULT get_Index(BSTR* pbstr) override;
  HRESULT put_Index(BSTR bstr) override;
  HRESULT get_LastModified(SAFEARRAY** ppsa) override;
  HRESULT get_LastUpdated(VARIANT* pvar) override;
  HRESULT get_LockEdits(VARIANT_BOOL* pb) override;
  HRESULT put_LockEdits(VARIANT_BOOL Lock) override;
  HRESULT get_Name(BSTR* pbstr) override;
  HRESULT get_NoMatch(VARIANT_BOOL* pb) override;
  HRESULT get_Sort(BSTR* pbstr) override;
  HRESULT put_Sort(BSTR Sort) override;
  HRESULT get_Transactions(VARIANT_BOOL* pb) override;
  HRESULT get_Type(SHORT* ps) override;
  HRESULT get_RecordCount(LONG* pl) override;
  HRESULT get_Updatable(VARIANT_BOOL* pb) override;
  HRESULT get_Restartable(VARIANT_BOOL* pb) override;
  HRESULT get_ValidationText(BSTR* pbstr) override;
  HRESULT get_ValidationRule(BSTR* pbstr) override;
  HRESULT get_CacheStart(SAFEARRAY** ppsa) override;
  HRESULT put_CacheStart(SAFEARRAY** psa) override;
  HRESULT get_CacheSize(LONG* pl) override;
  HRESULT put_CacheSize(LONG CacheSize) override;
  HRESULT get_PercentPosition(FLOAT* pd) override;
  HRESULT put_PercentPosition(FLOAT Position) override;
  HRESULT get_AbsolutePosition(LONG* pl) override;
  HRESULT put_AbsolutePosition(LONG Position) override;
  HRESULT get_EditMode(SHORT* pi) override;
  HRESULT get_ODBCFetchCount(LONG* pl) override;
  HRESULT get_ODBCFetchDelay(LONG* pl) override;
  HRESULT get_Parent(dao::Database** pdb) override;
  HRESULT get_Fields(dao::Fields** ppflds) override;
  HRESULT get_StillExecuting(VARIANT_BOOL* pb) override;
  HRESULT CancelUpdate() override;
  HRESULT AddNew() override;
  HRESULT Close() override;
  HRESULT OpenRecordset(VARIANT Type, VARIANT Options, dao::Recordset** pprst) override;
  HRESULT Delete() override;
  HRESULT Edit() override;
  HRESULT FindFirst(BSTR Criteria) override;
  HRESULT FindLast(BSTR Criteria) override;
  HRESULT FindNext(BSTR Criteria) override;
  HRESULT FindPrevious(BSTR Criteria) override;
  HRESULT MoveFirst() override;
  HRESULT MoveLast() override;
  HRESULT MoveNext() override;
  HRESULT MovePrevious() override;
  HRESULT Seek(BSTR Comparison, VARIANT Key1, VARIANT Key2, VARIANT Key3, VARIANT Key4, VARIANT Key5, VARIANT Key6,
               VARIANT Key7, VARIANT Key8, VARIANT Key9, VARIANT Key10, VARIANT Key11, VARIANT Key12,
               VARIANT Key13) override;
  HRESULT Update() override;
  HRESULT Clone(dao::Recordset** pprst) override;
  HRESULT Requery(VARIANT NewQueryDef) override;
  HRESULT Move(LONG Rows, VARIANT StartBookmark) override;
  HRESULT FillCache(VARIANT Rows, VARIANT StartBookmark) override;
  HRESULT get_Collect(VARIANT Item, VARIANT* pvar) override;
  HRESULT put_Collect(VARIANT Item, VARIANT value) override;
  HRESULT CopyQueryDef(dao::QueryDef** ppqdf) override;
  HRESULT Cancel() override;
  HRESULT NextRecordset(VARIANT_BOOL* pb) override;
  HRESULT GetRows(VARIANT NumRows, VARIANT* pvar) override;

 protected:
  ~RecordsetObject() override;

 private:
  DatabaseFile& File() const;
  [[noreturn]] static void ThrowClosed();
  // The position of the field that item names or numbers (3265 when none);
  // a name, as callers mostly give it, without a call.
  int FieldPosition(const VARIANT& item) const {
    if (item.vt == VT_BSTR) [[likely]] {
      const int position = lookup_->Find(BstrView(item.bstrVal));
      if (position >= 0) return position;
    }
    return FieldPositionOther(item);
  }
  int FieldPositionOther(const VARIANT& item) const;
  bool HasCurrent() const { return !bof_ && !eof_ && !deleted_ && cursor_.HasPosition(); }
  void RequireCurrent() const;
  void RequireUpdatable() const;
  // 3251 for a recordset that is not table-type.
  void RequireTable() const;
  // 3219 for a forward-only recordset.
  void RequireScrollable() const;
  // The fields' objects and their lookup by name.
  void MakeFields();
  // Landed (or not) after a move toward the end or the start.
  void Landed(bool found, bool forward) {
    deleted_ = false;
    if (found) {
      bof_ = eof_ = false;
    } else if (forward) {
      eof_ = true;
    } else {
      bof_ = true;
    }
  }
  void UseIndex(const IndexDef* index);
  // The pending AddNew or Edit is over; an Edit's row lock goes back.
  void EndEdit() {
    editMode_ = dao::dbEditNone;
    if (locked_) ReleaseEditLock();
  }
  void ReleaseEditLock();
  // Edit with LockEdits: the row's lock (RowLocks.h); 3260 when another
  // session holds it.
  void TakeEditLock();
  // Before a write of the current row: 3260 when another session holds it.
  void CheckRowFree();
  // Before any write: 3260 when another session denies writing the table.
  void CheckTableWritable() {
    if (!tableKey_) tableKey_ = file_->RowName(base_.name, 0);
    RowLocks::OfProcess().CheckTableWritable(*tableKey_, &file_->Owner());
  }
  // Field position of the current row as stored, to be read in pieces (a
  // table-type recordset's row, through its cursor); null where the
  // recordset holds its rows itself (a snapshot's). Each recordset type
  // answers here.
  const BlobReader* StoredValue(int position);
  // Field position's value as GetChunk and FieldSize read it: the copy
  // buffer's during an edit, else the current row's (3021 without one);
  // scratch holds the text of a number that another program stored.
  LongValue LongValueOf(int position, std::string& scratch);
  void Insert();
  void Rewrite();
  // Prepares what writing the base table's rows takes beyond the copy
  // buffer (its validation rules, its DefaultValue expressions), for a
  // recordset that writes; a table without them costs a row a test of a
  // null pointer at Update and AddNew, and of checkOnSet_ at each put.
  void PlanWrites();
  // PutValue when a field's rule is checked at its put (ValidateOnSet).
  [[gnu::noinline]] void PutChecked(int position, const VARIANT& value);
  // A table-type recordset's table as the file now describes it (its
  // dates); 3251 for the other types.
  const TableSchema& TableDates();
  // The base field that field position shows, -1 for none.
  int BaseField(int position) const {
    return baseField_.empty() ? position : baseField_[static_cast<std::size_t>(position)];
  }
  // Find: lands on the row that meets criteria and clears NoMatch, or sets
  // NoMatch and stays where it was (RecordsetFind.cpp).
  void Find(BSTR criteria, FindFrom from);
  RowFinder& Finder(const std::string& criteria);
  void ForgetFinder();
  bool FindByRowid(RowFinder& finder, FindFrom from);
  bool FindRowByRow(RowFinder& finder, FindFrom from);
  // The dynaset's cursor, for its cache; 3251 for other types.
  DynasetCursor& CachedDynaset();
  // GetRows: up to wanted rows from the current one on (RecordsetBulk.cpp).
  void ReadRows(long wanted, VARIANT* out);
  // Derived recordsets (RecordsetDerive.cpp): the DAO SQL of this one's
  // rows with the Filter and Sort applied.
  std::string DerivedSql() const;
  // Opens this recordset's source again, as a new recordset.
  Ref<RecordsetObject> Reopen(SHORT type) const;
  // Takes the rows (cursor, fields, table) of fresh, which then holds this
  // one's old rows and is closed.
  void TakeRowsOf(RecordsetObject& fresh);
  Ref<RecordsetObject> MakeClone();
  // 3197 when the row changed since Edit read it (3167: it is gone); in
  // the write transaction, so that nothing changes it before the write.
  void CheckUnchangedSinceEdit();

  // First: its fields and collections learn of its end after all else.
  Children<RecordsetObject, RecordsetFieldObject> fieldLinks_{this};
  OwnedCollections collections_{this};
  Ref<DatabaseObject> database_;
  Registration<DatabaseObject, RecordsetObject> listed_;
  DatabaseFile* file_;  // null once closed
  TableSchema schema_;  // the recordset's fields
  TableSchema base_;    // the table that Update and Delete write
  std::vector<int> baseField_;  // schema_'s field -> base_'s; empty: the same
  WriteTarget target_{base_};
  bool readOnly_;
  SHORT type_;  // dbOpenTable, dbOpenDynaset, dbOpenSnapshot or dbOpenForwardOnly
  BookmarkCodec bookmarks_;
  RecordsetCursor cursor_;
  std::shared_ptr<FieldLookup> lookup_;
  Ref<RecordsetFieldsCollection> fields_;
  std::optional<CopyBuffer> buffer_{std::in_place, base_};
  std::vector<Value> original_;  // the row as Edit read it
  Statement tableRow_;           // a table-type recordset's row by its rowid (BaseRowSql)
  std::unique_ptr<RowValidator> validator_;       // the table's rules, if any
  std::unique_ptr<DefaultExpressions> defaults_;  // fields' DefaultValue expressions, if any
  std::vector<char> validateOnSet_;  // per base field, once one was set here
  bool checkOnSet_ = false;          // a field's rule is checked at its put
  bool bof_ = true;
  bool eof_ = true;
  bool deleted_ = false;
  bool noMatch_ = false;
  SHORT editMode_ = dao::dbEditNone;
  std::optional<std::int64_t> lastModified_;
  bool lockEdits_ = true;  // DAO's default: pessimistic
  std::optional<RowLocks::Row> locked_;
  std::optional<RowLocks::Row> tableKey_;  // the table as RowLocks names it
  bool denying_ = false;                   // dbDenyWrite or dbDenyRead held
  std::string indexName_;
  std::unique_ptr<RowFinder> finder_;  // the latest Find's criteria
  std::uint64_t finderSchema_ = 0;
  std::string sourceSql_;
  std::vector<SqlArgument> arguments_;
  long options_ = 0;
  std::string filter_, sort_;
};

}  // namespace engine
