// SnapshotCursor: the rows of one SELECT as they were when it was opened,
// read as the recordset moves and kept.
//
// Rows: numbered from 0 in the statement's order. The cursor steps the
// statement only when a move needs a row it has not read yet, and copies each
// row it reads into its store (Value, FieldValue.h); moves back, bookmarks
// (a row's number) and positions go over the store. Count() is the number of
// rows read so far; Last() reads to the end.
//
// Frozen: the cursor is one of its connection's readers (OpenRead). When the
// connection asks it to give its read up (before this session writes, at a
// commit: DatabaseFile.h) it reads the rows left into the store and resets
// the statement, so it goes on showing the rows as they were at open: no
// later write, of this session or another, reaches it. A read that only grew
// old is kept (it shows those rows already); while it is held, SQLite cannot
// checkpoint the write-ahead log past it. A cursor opened while its connection is inside a write transaction
// reads all its rows at once: the session's next write would not ask it
// first, and SQLite leaves it undefined whether a statement that is walking
// sees rows its own connection writes meanwhile.
//
// Forward-only: the store keeps only the rows from the current one on; while
// the statement streams, the current row is read from the statement itself
// and nothing is copied. Previous(), First() once
// the first row is gone, and every bookmark or position give 3219, as does Last().
//
// Positions: before the first row, on a row, after the last. Moves give true
// when they landed on a row; Next() from before the first row is First(),
// Previous() from after the last is the last row read. A failure to read
// throws DaoException and leaves the position as it was; a failure while
// giving the read up (no call to report it to) is thrown by the next move
// that needs a row it could not read.
//
// Values: Column(i) is a view into the store, valid until the next move.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/session/DatabaseFile.h"
#include "engine/storage/Errors.h"
#include "engine/storage/FieldValue.h"
#include "engine/storage/Sqlite.h"

namespace engine {

class SnapshotCursor final : public OpenRead {
 public:
  // statement: prepared on file's connection (DatabaseFile::Prepare), not
  // stepped yet; parameters are bound to ?1..?n and kept while it lives.
  // Reads nothing yet: First() is the read at open.
  SnapshotCursor(DatabaseFile& file, Statement statement, std::vector<Value> parameters, bool forwardOnly);
  SnapshotCursor(const SnapshotCursor&) = delete;
  SnapshotCursor& operator=(const SnapshotCursor&) = delete;
  ~SnapshotCursor();

  bool ForwardOnly() const { return forwardOnly_; }
  // A cursor over the same rows with no position (3219 forward-only): the
  // rows are all read first and the clone holds a copy of them, so row
  // numbers, and bookmarks, are the same in both.
  std::unique_ptr<SnapshotCursor> Clone();
  // The statement came from DatabaseFile::PrepareUserSql: Close hands it
  // back (RecycleUserSql) for the next run of the same query.
  void RecycleOnClose() { recycle_ = true; }

  bool First();
  bool Last();
  bool Next() { return place_ == Place::On ? LandOn(row_ + 1) : place_ == Place::Before ? First() : false; }
  bool Previous();
  bool HasPosition() const { return place_ == Place::On; }
  ValueView Column(int column) const {
    if (inStatement_) return ViewOfColumn(statement_.get(), column);
    return ViewOf(store_[static_cast<std::size_t>((row_ - base_) * columns_ + column)]);
  }

  // The current row's number, which a bookmark keeps (3219 forward-only).
  std::int64_t RowNumber() const;
  // Moves to a row read before; false (and no position) when there is none.
  bool GoTo(std::int64_t row);
  std::int64_t Count() const { return read_; }
  // The current row's number (3219 forward-only).
  std::int64_t RowsBefore() const { return RowNumber(); }
  // Stands on a row read before again (a search that found nothing).
  void StandAt(std::int64_t row) { GoTo(row); }
  // No position: before the first row (atStart) or after the last.
  void Unplace(bool atStart) {
    inStatement_ = false;
    place_ = atStart ? Place::Before : Place::After;
  }
  // Moves to the row at a 0-based position, reading up to it.
  bool GoToPosition(std::int64_t position);

  // Releases the statement and the store and leaves the connection's
  // readers: the cursor's last use of its file.
  void Close();
  // The connection gives up its read snapshot: the rows left are read first.
  void ReleaseRead() override;
  // A read that grew old is kept: the rows are the ones at open either way,
  // and a walk keeps streaming instead of reading every row into the store.
  void ReadGrewOld() override {}

 private:
  enum class Place { Before, On, After };

  // Lands on row (reading up to it), or after the last row when there is
  // none; forward-only drops the rows before it.
  bool LandOn(std::int64_t row);
  // Reads until row is in the store; false when the statement ends first.
  bool ReadUpTo(std::int64_t row);
  // One step of the statement into the store.
  void ReadOne();
  // Steps the statement to its end into the store and resets it.
  void ReadRest();
  void AppendCurrentRow();
  // Forward-only while streaming: steps to the next row and leaves it in
  // the statement (no copy); false when it cannot (the caller reads into
  // the store instead) or there is no row left (done_).
  bool StepInPlace(bool* landed);
  // The row left in the statement goes into the store (before the
  // statement steps on or is reset).
  void KeepRowInStatement();
  void DropRowsBefore(std::int64_t row);
  [[noreturn]] static void ThrowForwardOnly(const char* what);

  DatabaseFile& file_;
  bool reading_ = true;  // listed among file_'s readers until Close
  Statement statement_;
  std::vector<Value> parameters_;  // bound without a copy: kept here
  bool forwardOnly_;
  int columns_;
  bool started_ = false;  // the statement has stepped (holds a read)
  bool done_ = false;     // every row is in the store (or failed_)
  std::optional<DaoException> failed_;
  std::vector<Value> store_;  // rows base_ .. read_-1, columns_ values each
  std::int64_t base_ = 0;
  std::int64_t read_ = 0;
  Place place_ = Place::Before;
  std::int64_t row_ = 0;
  bool inStatement_ = false;  // the current row is the statement's, not copied
  bool recycle_ = false;
};

}  // namespace engine
