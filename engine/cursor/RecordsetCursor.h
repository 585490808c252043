// The cursor of a recordset: a table's (TableCursor), a dynaset's
// (DynasetCursor) or a SELECT's (SnapshotCursor). The moves and values all
// offer go to whichever it holds by a test of a pointer, inlined, the
// table's first: a table-type recordset's moves cost no virtual call and no
// allocation more. What only a table offers (its order, Seek) is reached
// through Table(), what only a dynaset offers through Dynaset().
//
// A row's mark (Mark, GoTo) is the table's rowid, the dynaset's index in its
// keyset or the snapshot's row number: what a bookmark keeps.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/cursor/DynasetCursor.h"
#include "engine/cursor/SnapshotCursor.h"
#include "engine/cursor/TableCursor.h"

namespace engine {

class RecordsetCursor {
 public:
  RecordsetCursor() = default;
  explicit RecordsetCursor(std::unique_ptr<TableCursor> table) : table_(std::move(table)) {}
  explicit RecordsetCursor(std::unique_ptr<DynasetCursor> dynaset) : dynaset_(std::move(dynaset)) {}
  explicit RecordsetCursor(std::unique_ptr<SnapshotCursor> snapshot) : snapshot_(std::move(snapshot)) {}

  // The table's cursor: only for a table-type recordset.
  TableCursor& Table() { return *table_; }
  bool IsTable() const { return table_ != nullptr; }
  // The dynaset's cursor: only for a dynaset over a keyset.
  DynasetCursor& Dynaset() { return *dynaset_; }
  bool IsDynaset() const { return dynaset_ != nullptr; }
  SnapshotCursor& Snapshot() { return *snapshot_; }
  bool IsSnapshot() const { return snapshot_ != nullptr; }

  bool First() { return table_ ? table_->First() : dynaset_ ? dynaset_->First() : snapshot_->First(); }
  bool Last() { return table_ ? table_->Last() : dynaset_ ? dynaset_->Last() : snapshot_->Last(); }
  bool Next() { return table_ ? table_->Next() : dynaset_ ? dynaset_->Next() : snapshot_->Next(); }
  bool Previous() { return table_ ? table_->Previous() : dynaset_ ? dynaset_->Previous() : snapshot_->Previous(); }
  bool HasPosition() const {
    return table_ ? table_->HasPosition() : dynaset_ ? dynaset_->HasPosition() : snapshot_->HasPosition();
  }
  ValueView Column(int field) {
    return table_ ? table_->Column(field) : dynaset_ ? dynaset_->Column(field) : snapshot_->Column(field);
  }

  std::int64_t Mark() {
    return table_ ? table_->Rowid() : dynaset_ ? dynaset_->Index() : snapshot_->RowNumber();
  }
  bool GoTo(std::int64_t mark) {
    return table_ ? table_->GoTo(mark) : dynaset_ ? dynaset_->GoTo(mark) : snapshot_->GoTo(mark);
  }
  std::int64_t Count() { return table_ ? table_->Count() : dynaset_ ? dynaset_->Count() : snapshot_->Count(); }
  std::int64_t RowsBefore() {
    return table_ ? table_->RowsBefore() : dynaset_ ? dynaset_->RowsBefore() : snapshot_->RowsBefore();
  }
  bool GoToPosition(std::int64_t position) {
    return table_ ? table_->GoToPosition(position)
           : dynaset_ ? dynaset_->GoToPosition(position)
                      : snapshot_->GoToPosition(position);
  }
  // Back to a row's mark where the cursor stood (a dynaset: also on a row
  // it deleted), after a search that found nothing.
  void StandAt(std::int64_t mark) {
    if (table_) {
      table_->GoTo(mark);
    } else if (dynaset_) {
      dynaset_->StandAt(mark);
    } else {
      snapshot_->StandAt(mark);
    }
  }
  // No position: before the first row (atStart) or after the last (a
  // table's cursor tells them apart by the recordset's BOF and EOF).
  void Unplace(bool atStart) {
    if (table_) {
      table_->Clear();
    } else if (dynaset_) {
      dynaset_->Unplace(atStart);
    } else {
      snapshot_->Unplace(atStart);
    }
  }
  // The table row under the current row (table-type and dynaset).
  std::int64_t Rowid() { return table_ ? table_->Rowid() : dynaset_->Rowid(); }

  // Releases the cursor (its statements, its place among its connection's
  // readers).
  void Close() {
    table_.reset();
    dynaset_.reset();
    snapshot_.reset();
  }

 private:
  std::unique_ptr<TableCursor> table_;
  std::unique_ptr<DynasetCursor> dynaset_;
  std::unique_ptr<SnapshotCursor> snapshot_;
};

}  // namespace engine
