#include "engine/cursor/SnapshotCursor.h"

#include <limits>
#include <new>
#include <utility>

namespace engine {

SnapshotCursor::SnapshotCursor(DatabaseFile& file, Statement statement, std::vector<Value> parameters,
                               bool forwardOnly)
    : file_(file),
      statement_(std::move(statement)),
      parameters_(std::move(parameters)),
      forwardOnly_(forwardOnly),
      columns_(sqlite3_column_count(statement_.get())) {
  for (std::size_t i = 0; i < parameters_.size(); ++i)
    BindValue(statement_.get(), static_cast<int>(i + 1), parameters_[i]);
  file_.AddReader(this);
}

SnapshotCursor::~SnapshotCursor() { Close(); }

std::unique_ptr<SnapshotCursor> SnapshotCursor::Clone() {
  if (forwardOnly_) ThrowForwardOnly("Clone");
  ReadUpTo(std::numeric_limits<std::int64_t>::max());
  auto clone = std::make_unique<SnapshotCursor>(file_, Statement(), std::vector<Value>(), false);
  clone->columns_ = columns_;
  clone->store_ = store_;
  clone->read_ = read_;
  clone->started_ = true;
  clone->done_ = true;
  return clone;
}

void SnapshotCursor::Close() {
  inStatement_ = false;
  if (recycle_ && reading_) {
    file_.RecycleUserSql(std::move(statement_));
  } else {
    statement_ = Statement();
  }
  store_ = std::vector<Value>();
  base_ = read_ = 0;
  place_ = Place::Before;
  done_ = true;
  if (reading_) file_.RemoveReader(this);
  reading_ = false;
}

void SnapshotCursor::ThrowForwardOnly(const char* what) {
  Throw(dao::errInvalidOperation, std::string(what) + " on a forward-only recordset");
}

bool SnapshotCursor::First() {
  if (forwardOnly_ && read_ > 0 && !(place_ == Place::On && row_ == 0)) ThrowForwardOnly("MoveFirst after a move");
  return LandOn(0);
}

bool SnapshotCursor::Last() {
  if (forwardOnly_) ThrowForwardOnly("MoveLast");
  ReadUpTo(std::numeric_limits<std::int64_t>::max());
  if (read_ == 0) {
    place_ = Place::After;
    return false;
  }
  place_ = Place::On;
  row_ = read_ - 1;
  return true;
}

bool SnapshotCursor::Previous() {
  if (forwardOnly_) ThrowForwardOnly("MovePrevious");
  switch (place_) {
    case Place::Before: return false;
    case Place::After:
      // After the last row every row is in the store.
      if (read_ == 0) return false;
      place_ = Place::On;
      row_ = read_ - 1;
      return true;
    case Place::On:
      if (row_ == 0) {
        place_ = Place::Before;
        return false;
      }
      --row_;
      return true;
  }
  return false;
}

std::int64_t SnapshotCursor::RowNumber() const {
  if (forwardOnly_) ThrowForwardOnly("a bookmark or position");
  return row_;
}

bool SnapshotCursor::GoTo(std::int64_t row) {
  if (forwardOnly_) ThrowForwardOnly("a bookmark");
  if (row < 0 || row >= read_) {
    place_ = Place::Before;
    return false;
  }
  place_ = Place::On;
  row_ = row;
  return true;
}

bool SnapshotCursor::GoToPosition(std::int64_t position) {
  if (forwardOnly_) ThrowForwardOnly("AbsolutePosition");
  if (position < 0 || !ReadUpTo(position)) return false;
  place_ = Place::On;
  row_ = position;
  return true;
}

bool SnapshotCursor::LandOn(std::int64_t row) {
  if (forwardOnly_ && row == read_ && !done_) {
    bool landed = false;
    if (StepInPlace(&landed)) {
      place_ = landed ? Place::On : Place::After;
      if (landed) row_ = row;
      return landed;
    }
  }
  KeepRowInStatement();
  if (!ReadUpTo(row)) {
    place_ = Place::After;
    if (forwardOnly_) DropRowsBefore(read_);
    return false;
  }
  place_ = Place::On;
  row_ = row;
  if (forwardOnly_) DropRowsBefore(row);
  return true;
}

bool SnapshotCursor::ReadUpTo(std::int64_t row) {
  while (read_ <= row) {
    if (done_) {
      if (failed_) throw *failed_;
      return false;
    }
    if (!started_) {
      file_.BeginRead();
      started_ = true;
      // Inside a write transaction: the session's writes would reach the
      // walking statement without a ReleaseRead first.
      if (!sqlite3_get_autocommit(sqlite3_db_handle(statement_.get()))) {
        ReadRest();
        continue;
      }
    } else {
      // The connection's other readers give their reads up when they grew
      // old; this one keeps its (ReadGrewOld).
      file_.ReadStillFresh();
    }
    ReadOne();
  }
  return true;
}

bool SnapshotCursor::StepInPlace(bool* landed) {
  if (!started_) {
    // Inside a write transaction every row is read at open (ReadUpTo).
    if (!sqlite3_get_autocommit(sqlite3_db_handle(statement_.get()))) return false;
    file_.BeginRead();
    started_ = true;
  } else {
    file_.ReadStillFresh();
  }
  // The rows before are gone for a forward-only cursor.
  inStatement_ = false;
  store_.clear();
  base_ = read_;
  bool row = false;
  try {
    row = statement_.Step();
  } catch (const DaoException& failure) {
    failed_ = failure;
  } catch (const std::bad_alloc&) {
    failed_ = DaoException(dao::errInvalidOperation, "out of memory while reading the recordset's rows");
  }
  if (failed_ || !row) {
    done_ = true;
    statement_.Reset();
    // The row that was current went with the statement's step.
    place_ = Place::After;
    if (failed_) throw *failed_;
    *landed = false;
    return true;
  }
  ++read_;
  inStatement_ = true;
  *landed = true;
  return true;
}

void SnapshotCursor::KeepRowInStatement() {
  if (!inStatement_) return;
  inStatement_ = false;
  --read_;
  AppendCurrentRow();
}

void SnapshotCursor::ReadOne() {
  bool row = false;
  try {
    row = statement_.Step();
    if (row) AppendCurrentRow();
  } catch (const DaoException& failure) {
    // The statement was reset by the failure: stepping it again would start
    // over, so the rows not read are this failure's.
    failed_ = failure;
  } catch (const std::bad_alloc&) {
    failed_ = DaoException(dao::errInvalidOperation, "out of memory while reading the snapshot's rows");
  }
  if (failed_) {
    done_ = true;
    statement_.Reset();
    throw *failed_;
  }
  if (!row) {
    done_ = true;
    statement_.Reset();
  }
}

void SnapshotCursor::ReadRest() {
  while (!done_) ReadOne();
}

void SnapshotCursor::ReleaseRead() {
  if (!started_ || done_) return;
  KeepRowInStatement();
  try {
    ReadRest();
  } catch (...) {
    // Kept in failed_ for the next move that needs a row not read.
  }
}

void SnapshotCursor::AppendCurrentRow() {
  sqlite3_stmt* statement = statement_.get();
  const std::size_t start = store_.size();
  store_.resize(start + static_cast<std::size_t>(columns_));
  for (int column = 0; column < columns_; ++column) {
    const ValueView view = ViewOfColumn(statement, column);
    Value& value = store_[start + static_cast<std::size_t>(column)];
    value.kind = view.kind;
    value.integer = view.integer;
    value.real = view.real;
    value.bytes.assign(view.bytes);
  }
  ++read_;
}

void SnapshotCursor::DropRowsBefore(std::int64_t row) {
  const std::int64_t drop = row - base_;
  // Dropping from the front moves the rows kept: only once they are as
  // many as the rows dropped, so each row moves once on average.
  if (drop <= 0 || drop < read_ - row) return;
  store_.erase(store_.begin(), store_.begin() + static_cast<std::ptrdiff_t>(drop * columns_));
  base_ = row;
}

}  // namespace engine
