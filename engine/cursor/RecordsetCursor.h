// The cursor of a recordset: a table's (TableCursor) or a SELECT's
// (SnapshotCursor). The moves and values both offer go to whichever it
// holds by a test of one pointer, inlined: a table-type recordset's moves
// cost no virtual call and no allocation more. What only a table offers
// (its order, Seek, edits) is reached through Table(), which the recordset
// calls only for its table type.
//
// A row's mark (Mark, GoTo) is the table's rowid or the snapshot's row
// number: what a bookmark keeps.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/cursor/SnapshotCursor.h"
#include "engine/cursor/TableCursor.h"

namespace engine {

class RecordsetCursor {
 public:
  RecordsetCursor() = default;
  explicit RecordsetCursor(std::unique_ptr<TableCursor> table) : table_(std::move(table)) {}
  explicit RecordsetCursor(std::unique_ptr<SnapshotCursor> snapshot) : snapshot_(std::move(snapshot)) {}

  // The table's cursor: only for a table-type recordset.
  TableCursor& Table() { return *table_; }

  bool First() { return table_ ? table_->First() : snapshot_->First(); }
  bool Last() { return table_ ? table_->Last() : snapshot_->Last(); }
  bool Next() { return table_ ? table_->Next() : snapshot_->Next(); }
  bool Previous() { return table_ ? table_->Previous() : snapshot_->Previous(); }
  bool HasPosition() const { return table_ ? table_->HasPosition() : snapshot_->HasPosition(); }
  ValueView Column(int field) { return table_ ? table_->Column(field) : snapshot_->Column(field); }

  std::int64_t Mark() { return table_ ? table_->Rowid() : snapshot_->RowNumber(); }
  bool GoTo(std::int64_t mark) { return table_ ? table_->GoTo(mark) : snapshot_->GoTo(mark); }
  std::int64_t Count() { return table_ ? table_->Count() : snapshot_->Count(); }
  std::int64_t RowsBefore() { return table_ ? table_->RowsBefore() : snapshot_->RowsBefore(); }
  bool GoToPosition(std::int64_t position) {
    return table_ ? table_->GoToPosition(position) : snapshot_->GoToPosition(position);
  }

  // Releases the cursor (its statements, its place among its connection's
  // readers).
  void Close() {
    table_.reset();
    snapshot_.reset();
  }

 private:
  std::unique_ptr<TableCursor> table_;
  std::unique_ptr<SnapshotCursor> snapshot_;
};

}  // namespace engine
