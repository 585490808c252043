// DynasetCursor: where a dynaset stands in its keyset (Keyset.h), and the
// current row's values, read through its key.
//
// Rows: the keyset's keys, in its order; a key removed through the dynaset
// (or a clone: they share the keyset) is passed over. Marks (bookmarks) are
// indexes into the keyset, so a dynaset's bookmarks and its clones' are
// interchangeable.
//
// Values: Column(i) fetches the current row by its rowid the first time a
// value of it is read after a move or a write (DatabaseFile::Version), so a
// move reads nothing and a value is as the table holds it now: a change of
// the row by anyone is seen at the next read, and a row that another
// session or recordset deleted gives 3167. Keys in rowid order (one
// table's rows, walked in its order) are read by a walk over the table in
// the direction of the last move (EnableStreams: "rowid >= ?" ascending,
// "rowid <= ?" descending), stepped on to the row wanted (a few steps, else
// searched again), as a SELECT reads; other keys by the row statement (the
// dynaset's select list, "... WHERE key = ?n"), a search each. The fetched
// row stays in its statement until the next fetch (no copy); the cursor is
// one of its connection's readers and gives the read up when asked (the
// next read fetches again). BaseRow() reads every field of the table's
// row, for Edit.
//
// The cache (CacheSize, FillCache): rows read ahead, values copied, from
// CacheStart on. With a CacheSize set, a read of a row outside the cache
// fills it from that row on. A cached row is served only while nothing was
// written since it was read: neither by this connection (Version) nor by
// another (SQLite's data_version); otherwise the cache is dropped and the
// row read again.
//
// Frozen (a snapshot over one table's rows, Freeze): the keys and every row
// are read from the one read of the file taken at open, which an anchor
// statement holds (SQLite's snapshot of the write-ahead log): no later
// write, of this session or another, is seen. The keys are read with their
// rows as the cursor moves on (RecordCount: the rows read so far): a row
// just reached is read where its key was, a row met again through its key
// as for a dynaset; the rows are never all held at once.
// When the connection must give its read up (this session writes or
// commits), or when the cursor opened inside a write transaction, every row
// is first read into the cache, which from then on holds them all; a
// failure while doing so is thrown by the next read. While the read is
// held SQLite cannot checkpoint the write-ahead log past it.
//
// Positions: before the first row, on a row, after the last, as
// SnapshotCursor's. Count() is DAO's RecordCount for a dynaset: the rows
// up to the furthest one visited (every row after a move to the last) and
// those added through it, less those removed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/cursor/Keyset.h"
#include "engine/session/DatabaseFile.h"
#include "engine/storage/Errors.h"
#include "engine/storage/FieldValue.h"
#include "engine/storage/Sqlite.h"

namespace engine {

class DynasetCursor final : public OpenRead {
 public:
  // row: the row statement, bound but for its key's slot keySlot (1-based),
  // its bound values kept in rowParameters; base: "SELECT <every field of
  // the table> FROM table WHERE rowid = ?1".
  DynasetCursor(DatabaseFile& file, std::shared_ptr<Keyset> keys, Statement row, std::vector<Value> rowParameters,
                int keySlot, std::string baseSql);
  DynasetCursor(const DynasetCursor&) = delete;
  DynasetCursor& operator=(const DynasetCursor&) = delete;
  ~DynasetCursor();

  // A cursor on the same keyset, with its own statements and no position
  // (frozen: over a copy of every row).
  std::unique_ptr<DynasetCursor> Clone();

  // Walks for keys in rowid order: forward "SELECT rowid, <the row's
  // columns> ... WHERE rowid >= ?keySlot ORDER BY rowid", backward the same
  // with <= and DESC; parameters as the row statement's.
  void EnableStreams(Statement forward, Statement backward, std::vector<Value> parameters, int keySlot);

  // Frozen from now on on the read that anchor (stepped first) holds; the
  // keys are read from keysWalk ("SELECT key, <the row's columns>", bound
  // to parameters) as the cursor moves on to rows not read yet.
  void Freeze(Statement anchor, Statement keysWalk, std::vector<Value> parameters);
  bool Frozen() const { return frozen_; }

  bool First() {
    if (keys_->Size() == 0) ReadKey();
    return Land(keys_->LiveFrom(0, true), true);
  }
  bool Last() {
    while (ReadKey()) {
    }
    visited_ = keys_->Size();
    const std::optional<std::int64_t> last = keys_->LiveFrom(keys_->Size() - 1, false);
    // No row: after the last, where a row added next is reached backward.
    if (!last) return Land(last, true);
    return Land(last, false);
  }
  bool Next();
  bool Previous();
  bool HasPosition() const { return place_ == Place::On; }
  ValueView Column(int column) {
    if (!fetched_ || fetchedVersion_ != file_.Version()) Fetch();
    if (cachedRow_) return ViewOf(cachedRow_[column]);
    if (inStream_) return ViewOfColumn(inStream_->get(), column + 1);
    return ViewOfColumn(row_.get(), column);
  }

  // The cache: its size in rows (0: none), its first row's index.
  long CacheSize() const { return cacheSize_; }
  void SetCacheSize(long rows);
  std::int64_t CacheStart() const { return cacheStart_; }
  void SetCacheStart(std::int64_t index) { cacheStart_ = index; }
  // Reads rows rows (fewer at the end) from index start on into the cache.
  void FillCache(std::int64_t start, long rows);

  const Keyset& Keys() const { return *keys_; }
  // The current row's index in the keyset (its mark) and rowid.
  std::int64_t Index() const { return index_; }
  std::int64_t Rowid() const { return keys_->Key(index_); }
  bool GoTo(std::int64_t index);
  // found (another's statement, perhaps left on a row) holds a read of
  // this cursor's connection: the cursor resets it when it gives its read
  // up, and forgets it at ForgetFound (before found goes). readRow: the
  // current row (just landed on) is the row found stands on ("rowid, <the
  // row's columns>"): values are read from it until the next move.
  void StandOnFound(Statement* found, bool readRow) {
    found_ = found;
    if (!readRow) return;
    inStream_ = found;
    fetched_ = true;
    fetchedVersion_ = file_.Version();
  }
  // Reads the current row elsewhere from now on; found stays this cursor's
  // to reset.
  void LeaveFound() {
    if (found_ && inStream_ == found_) {
      inStream_ = nullptr;
      fetched_ = false;
    }
  }
  void ForgetFound() {
    if (found_) found_->Reset();
    if (inStream_ == found_) {
      inStream_ = nullptr;
      fetched_ = false;
    }
    found_ = nullptr;
  }
  // Stands on index again, removed or not (a search that found nothing).
  void StandAt(std::int64_t index) {
    place_ = Place::On;
    index_ = index;
    fetched_ = false;
  }
  void Unplace(bool atStart) {
    place_ = atStart ? Place::Before : Place::After;
    fetched_ = false;
  }
  std::int64_t Count() const;
  std::int64_t RowsBefore() const { return keys_->LiveBefore(index_); }
  bool GoToPosition(std::int64_t position);

  // The current row was deleted through this dynaset: its key is removed.
  void RemoveCurrent() { keys_->Remove(index_); }
  // A row was added through this dynaset: its key goes at the end; its
  // index.
  std::int64_t Append(std::int64_t rowid);

  // Every field of the current row's table row (Column(i): field i), for
  // Edit; 3167 when the row is gone.
  class BaseRow {
   public:
    ValueView Column(int field) const { return ViewOfColumn(statement_->get(), field); }

   private:
    friend class DynasetCursor;
    explicit BaseRow(Statement* statement) : statement_(statement) {}
    Statement* statement_;
  };
  BaseRow ReadBase();

  void Close();
  void ReleaseRead() override;
  // A frozen cursor keeps its read; another gives it up.
  void ReadGrewOld() override {
    if (!frozen_) ReleaseRead();
  }

 private:
  enum class Place { Before, On, After };

  bool Land(std::optional<std::int64_t> index, bool forward);
  void Fetch();
  // The cached row at index while the cache holds it and nothing changed
  // since it was filled; null otherwise.
  const Value* Cached(std::int64_t index);
  std::uint64_t DataVersion();
  struct Stream {
    Statement statement;
    int keySlot = 0;
    bool active = false;   // stands on rowid
    std::int64_t rowid = 0;
    std::uint64_t version = 0;
  };
  // Brings stream to key (a few steps on, or a search); false when the
  // table has no row of key.
  bool StreamTo(Stream& stream, std::int64_t key, bool back);
  // FillCache without a look at the read's age (from ReleaseRead too).
  void ReadIntoCache(std::int64_t start, long rows);
  // Frozen: every row into the cache, the read given up after.
  void Materialize();
  // Frozen: one more key from the keys walk; false at its end.
  bool ReadKey();

  DatabaseFile& file_;
  bool reading_ = true;  // listed among file_'s readers until Close
  std::shared_ptr<Keyset> keys_;
  Statement row_;
  std::vector<Value> rowParameters_;
  int keySlot_;
  std::string baseSql_;
  Statement base_;
  std::int64_t openSize_;  // keys at open: those after were added
  std::int64_t visited_ = 0;  // the keys before it were visited
  Place place_ = Place::Before;
  std::int64_t index_ = 0;
  bool fetched_ = false;
  std::uint64_t fetchedVersion_ = 0;
  Stream streams_[2];  // forward, backward
  std::vector<Value> streamParameters_;
  const Statement* inStream_ = nullptr;  // the stream that stands on the current row
  Statement* found_ = nullptr;           // StandOnFound's
  bool movedForward_ = true;             // the last move's direction
  const Value* cachedRow_ = nullptr;  // the current row's values in the cache

  long cacheSize_ = 0;
  std::int64_t cacheStart_ = 0;
  std::int64_t cacheFirst_ = 0;          // the index of the first cached row
  std::vector<Value> cache_;             // columns_ values a row
  std::vector<bool> cachePresent_;       // false: the row was gone
  std::uint64_t cacheVersion_ = 0, cacheData_ = 0;
  Statement dataVersion_;
  int columns_;

  bool frozen_ = false;
  bool materialized_ = false;  // frozen, every row in the cache
  Statement anchor_;
  Statement keysWalk_;  // frozen: the keys not read yet
  std::int64_t walkIndex_ = -1;  // the index of the key (and row) keysWalk_ stands on
  std::vector<Value> keysWalkParameters_;
  std::optional<DaoException> failed_;
};

}  // namespace engine
