/*
 * Implements the dynaset cursor: movement over the shared keyset, fetching the current row, the
 * row cache, and frozen (snapshot) reading. Moves end in Land, which sets the place and index and
 * forgets any fetched row. Column then calls Fetch, which tries these sources in order: the copy
 * cache, the frozen keys walk standing on that index, a rowid stream, and the row statement
 * searched by key. A frozen cursor pulls keys lazily through ReadKey, and Materialize copies the
 * remaining rows before its read is given up. The constructor registers the cursor as one of the
 * file's readers, and Close unregisters it.
 */
#include "engine/cursor/DynasetCursor.h"

#include <algorithm>
#include <utility>

#include "engine/storage/Errors.h"

namespace engine {

// openSize_ lets Count tell keys added later. columns_ comes from the row statement and is the
// number of cache_ values per row.
DynasetCursor::DynasetCursor(DatabaseFile& file, std::shared_ptr<Keyset> keys, Statement row,
                             std::vector<Value> rowParameters, int keySlot, std::string baseSql)
    : file_(file),
      keys_(std::move(keys)),
      row_(std::move(row)),
      rowParameters_(std::move(rowParameters)),
      keySlot_(keySlot),
      baseSql_(std::move(baseSql)),
      openSize_(keys_->Size()),
      columns_(sqlite3_column_count(row_.get())) {
  file_.AddReader(this);
}

DynasetCursor::~DynasetCursor() { Close(); }

std::unique_ptr<DynasetCursor> DynasetCursor::Clone() {
  // A closed cursor has destroyed row_, so there is no SQL to prepare a clone from.
  if (!reading_) Throw(dao::errObjectInvalid, "the recordset is closed");
  if (frozen_) {
    // The clone has no anchor or keys walk of its own, so a frozen original first copies every
    // row, and the clone takes the whole cache.
    if (!materialized_) Materialize();
    if (failed_) throw *failed_;
  }
  // Statements are prepared again from their SQL and rebound from the kept parameters. The key
  // slot is skipped because Fetch binds it per row.
  Statement row = file_.Prepare(sqlite3_sql(row_.get()));
  std::vector<Value> parameters = rowParameters_;
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (static_cast<int>(i + 1) != keySlot_) BindValue(row.get(), static_cast<int>(i + 1), parameters[i]);
  auto clone = std::make_unique<DynasetCursor>(file_, keys_, std::move(row), std::move(parameters), keySlot_, baseSql_);
  // The clone keeps the original's openSize_ rather than the keyset's current size, so both count
  // added rows alike.
  clone->openSize_ = openSize_;
  if (streams_[0].statement) {
    Statement forward = file_.Prepare(sqlite3_sql(streams_[0].statement.get()));
    Statement backward = file_.Prepare(sqlite3_sql(streams_[1].statement.get()));
    std::vector<Value> streamParameters = streamParameters_;
    for (std::size_t i = 0; i < streamParameters.size(); ++i) {
      if (static_cast<int>(i + 1) == streams_[0].keySlot) continue;
      BindValue(forward.get(), static_cast<int>(i + 1), streamParameters[i]);
      BindValue(backward.get(), static_cast<int>(i + 1), streamParameters[i]);
    }
    clone->EnableStreams(std::move(forward), std::move(backward), std::move(streamParameters), streams_[0].keySlot);
  }
  if (frozen_) {
    // With materialized_ set, Cached serves the copied rows without the write-version checks.
    clone->frozen_ = clone->materialized_ = true;
    clone->cache_ = cache_;
    clone->cachePresent_ = cachePresent_;
    clone->cacheFirst_ = cacheFirst_;
  }
  return clone;
}

void DynasetCursor::Freeze(Statement anchor, Statement keysWalk, std::vector<Value> parameters) {
  frozen_ = true;
  anchor_ = std::move(anchor);
  keysWalk_ = std::move(keysWalk);
  keysWalkParameters_ = std::move(parameters);
  // Inside a write transaction the session's own writes would reach the
  // rows: they are read now.
  if (!sqlite3_get_autocommit(sqlite3_db_handle(row_.get()))) Materialize();
}

void DynasetCursor::Materialize() {
  // The walk is about to step past the row Column views through it, so that view is dropped.
  if (inStream_ == &keysWalk_) {
    inStream_ = nullptr;
    fetched_ = false;
  }
  try {
    // The rows of the keys read so far through their keys, the rest as
    // the keys walk reads them.
    ReadIntoCache(0, static_cast<long>(keys_->Size()));
    // Set here because ReadIntoCache returns before setting cacheFirst_ when no keys have been
    // read.
    cacheFirst_ = 0;
    // Each new key's row is appended to the cache as its key is appended to the keyset, so cache
    // row i stays key index i. Its values are the walk's columns after the key in column 0.
    while (ReadKey()) {
      cachePresent_.push_back(true);
      for (int column = 0; column < columns_; ++column) {
        cache_.emplace_back();
        CopyValue(ViewOfColumn(keysWalk_.get(), column + 1), &cache_.back());
      }
    }
  } catch (const DaoException& failure) {
    // The failure is stored rather than thrown, so giving up the read still completes; the next
    // Fetch or Clone rethrows it.
    failed_ = failure;
  }
  // Set even after a failure; the walk is destroyed and the anchor reset either way.
  materialized_ = true;
  keysWalk_ = Statement();
  anchor_.Reset();
}

bool DynasetCursor::ReadKey() {
  // No walk is left when the cursor is not frozen, the walk has ended, or the cursor is
  // materialized.
  if (!keysWalk_) return false;
  if (failed_) throw *failed_;
  if (inStream_ == &keysWalk_) {
    // The current row is read from the walk, which moves on from it.
    inStream_ = nullptr;
    fetched_ = false;
  }
  if (!keysWalk_.Step()) {
    keysWalk_ = Statement();
    // walkIndex_ -1 keeps Fetch from reading a row out of a finished walk.
    walkIndex_ = -1;
    return false;
  }
  // The keyset's index for the new key; Fetch reads that row straight from the walk while it still
  // stands there.
  walkIndex_ = keys_->Append(keysWalk_.Int64(0));
  return true;
}

void DynasetCursor::Close() {
  // Close can run more than once (explicitly, then from the destructor); reading_ makes the reader
  // removal happen only once.
  ForgetFound();
  keysWalk_ = Statement();
  anchor_ = Statement();
  for (Stream& stream : streams_) {
    stream.statement = Statement();
    stream.active = false;
  }
  inStream_ = nullptr;
  row_ = Statement();
  base_ = Statement();
  fetched_ = false;
  place_ = Place::Before;
  if (reading_) file_.RemoveReader(this);
  reading_ = false;
}

void DynasetCursor::ReleaseRead() {
  // After this the anchored read is gone, so a frozen cursor copies its rows first.
  if (frozen_ && !materialized_) Materialize();
  if (found_) {
    found_->Reset();
    if (inStream_ == found_) inStream_ = nullptr;
  }
  for (Stream& stream : streams_) {
    // Statements are reset, not destroyed, so they can be stepped again after the read is retaken.
    if (stream.statement) stream.statement.Reset();
    stream.active = false;
  }
  if (row_) row_.Reset();
  if (base_) base_.Reset();
  if (dataVersion_) dataVersion_.Reset();
  // Views into a reset statement are no longer valid; only a row served from the cache stays
  // fetched.
  if (!cachedRow_) fetched_ = false;
}

void DynasetCursor::SetCacheSize(long rows) {
  // For example, 0, 5 and 1200 are accepted, and 4 and 1201 are refused. Any accepted value drops
  // the cache.
  if (rows != 0 && (rows < 5 || rows > 1200)) Throw(dao::errInvalidArgument, "CacheSize is 0 or from 5 to 1200");
  cacheSize_ = rows;
  cache_.clear();
  cachePresent_.clear();
  cachedRow_ = nullptr;
  fetched_ = false;
}

std::uint64_t DynasetCursor::DataVersion() {
  if (!dataVersion_) dataVersion_ = file_.Prepare("PRAGMA data_version");
  dataVersion_.Reset();
  const std::uint64_t version = dataVersion_.Step() ? static_cast<std::uint64_t>(dataVersion_.Int64(0)) : 0;
  dataVersion_.Reset();
  return version;
}

void DynasetCursor::FillCache(std::int64_t start, long rows) {
  file_.ReadStillFresh();
  file_.BeginRead();
  ReadIntoCache(start, rows);
}

void DynasetCursor::ReadIntoCache(std::int64_t start, long rows) {
  cache_.clear();
  cachePresent_.clear();
  cachedRow_ = nullptr;
  fetched_ = false;
  // The cache is cleared first, so a refused range leaves it empty.
  if (rows <= 0 || start < 0) return;
  cacheFirst_ = start;
  cacheStart_ = start;
  // The range is clamped to the keyset: start 95 with 10 rows over 100 keys reads indexes 95 to
  // 99.
  const std::int64_t end = std::min(keys_->Size(), start + rows);
  cache_.reserve(static_cast<std::size_t>((end - start) * columns_));
  for (std::int64_t index = start; index < end; ++index) {
    row_.Reset();
    sqlite3_bind_int64(row_.get(), keySlot_, keys_->Key(index));
    const bool present = row_.Step();
    cachePresent_.push_back(present);
    for (int column = 0; column < columns_; ++column) {
      cache_.emplace_back();
      // A missing row keeps its empty slots and a false present flag; Cached reports it as 3167.
      if (present) CopyValue(ViewOfColumn(row_.get(), column), &cache_.back());
    }
  }
  row_.Reset();
  cacheVersion_ = file_.Version();
  cacheData_ = frozen_ ? 0 : DataVersion();
}

const Value* DynasetCursor::Cached(std::int64_t index) {
  // Example: cacheFirst_ 20 and index 23 give at 3, whose values start at cache_[3 * columns_].
  const std::int64_t at = index - cacheFirst_;
  if (cachePresent_.empty() || at < 0 || at >= static_cast<std::int64_t>(cachePresent_.size())) return nullptr;
  if (!materialized_ && (cacheVersion_ != file_.Version() || cacheData_ != DataVersion())) {
    // Written since: the rows are read again.
    cache_.clear();
    cachePresent_.clear();
    return nullptr;
  }
  // A row that was gone when the cache was filled throws here instead of returning null, so Fetch
  // does not reread it.
  if (!cachePresent_[static_cast<std::size_t>(at)]) Throw(dao::errRecordDeleted);
  return &cache_[static_cast<std::size_t>(at * columns_)];
}

bool DynasetCursor::Land(std::optional<std::int64_t> index, bool forward) {
  fetched_ = false;
  cachedRow_ = nullptr;
  inStream_ = nullptr;
  if (!index) {
    place_ = forward ? Place::After : Place::Before;
    return false;
  }
  place_ = Place::On;
  index_ = *index;
  movedForward_ = forward;
  // visited_ is one past the furthest index landed on; Count uses it.
  visited_ = std::max(visited_, index_ + 1);
  return true;
}

bool DynasetCursor::Next() {
  switch (place_) {
    case Place::Before: return First();
    case Place::On:
      // At the end of the keys read so far, a frozen cursor reads one more key first.
      if (index_ + 1 >= keys_->Size()) ReadKey();
      return Land(keys_->LiveFrom(index_ + 1, true), true);
    case Place::After: return false;
  }
  return false;
}

bool DynasetCursor::Previous() {
  switch (place_) {
    case Place::Before: return false;
    case Place::On: return Land(keys_->LiveFrom(index_ - 1, false), false);
    case Place::After: return Last();
  }
  return false;
}

bool DynasetCursor::GoTo(std::int64_t index) {
  // An index out of range or removed leaves the cursor after the last row.
  if (index < 0 || index >= keys_->Size() || keys_->Removed(index)) {
    fetched_ = false;
    place_ = Place::After;
    return false;
  }
  return Land(index, true);
}

bool DynasetCursor::GoToPosition(std::int64_t position) {
  // A frozen walk is read until the keyset holds that many keys or the walk ends; LiveAt then maps
  // the position among live keys to an index.
  while (keys_->Size() <= position && ReadKey()) {
  }
  const std::optional<std::int64_t> index = keys_->LiveAt(position);
  return index && Land(index, true);
}

std::int64_t DynasetCursor::Count() const {
  // Example: 100 keys at open, visited_ 40, 3 removed before 40, and 2 live rows added since give
  // 37 + 2 = 39.
  const std::int64_t seen = std::min(visited_, openSize_);
  // Rows added through the dynaset count from the start.
  return keys_->LiveBefore(seen) + (keys_->Live() - keys_->LiveBefore(openSize_));
}

std::int64_t DynasetCursor::Append(std::int64_t rowid) { return keys_->Append(rowid); }

void DynasetCursor::Fetch() {
  if (place_ != Place::On) Throw(dao::errNoCurrentRecord);
  fetched_ = false;
  cachedRow_ = nullptr;
  if (failed_) throw *failed_;
  // fetchedVersion_ is stamped with the file's write version, so Column fetches again after a
  // write through this connection.
  if (cacheSize_ > 0 || materialized_) {
    const Value* cached = Cached(index_);
    if (!cached && !materialized_) {
      // Only a cache that is not materialized is refilled, from the current index for cacheSize_
      // rows.
      FillCache(index_, cacheSize_);
      cached = Cached(index_);
    }
    if (cached) {
      cachedRow_ = cached;
      fetched_ = true;
      fetchedVersion_ = file_.Version();
      return;
    }
  }
  inStream_ = nullptr;
  if (index_ == walkIndex_ && keysWalk_) {
    // Frozen, and just read with its key.
    inStream_ = &keysWalk_;
    fetched_ = true;
    fetchedVersion_ = file_.Version();
    return;
  }
  file_.ReadStillFresh();
  file_.BeginRead();
  const std::int64_t key = keys_->Key(index_);
  if (streams_[0].statement && keys_->Ascending()) {
    // Keys in rowid order: the row is reached by stepping a walk over the
    // table, as a SELECT would, rather than by a search per row.
    // The walk's direction is the last move's.
    Stream& stream = streams_[movedForward_ ? 0 : 1];
    if (!StreamTo(stream, key, !movedForward_)) Throw(dao::errRecordDeleted);
    inStream_ = &stream.statement;
  } else {
    row_.Reset();
    sqlite3_bind_int64(row_.get(), keySlot_, key);
    // Gone: deleted by another session or recordset since the keys were read.
    if (!row_.Step()) Throw(dao::errRecordDeleted);
  }
  fetched_ = true;
  fetchedVersion_ = file_.Version();
}

bool DynasetCursor::StreamTo(Stream& stream, std::int64_t key, bool back) {
  constexpr int kMostSteps = 32;
  // No more rows lie between two rowids than their difference: a key
  // further on is searched for at once.
  const bool usable = stream.active && stream.version == file_.Version() &&
                      (back ? stream.rowid >= key && stream.rowid - key <= kMostSteps
                            : stream.rowid <= key && key - stream.rowid <= kMostSteps);
  int steps = 0;
  if (usable) {
    while (back ? stream.rowid > key : stream.rowid < key) {
      if (++steps > kMostSteps) break;
      if (!stream.statement.Step()) {
        stream.active = false;
        return false;
      }
      stream.rowid = stream.statement.Int64(0);
    }
    // Stepping past the key (a gap in the rowids) returns false without a search.
    if (steps <= kMostSteps) return stream.rowid == key;
  }
  // From the key: one search, then steps.
  stream.statement.Reset();
  // The key fills the walk's >= or <= slot, so the first row is the key's row if it exists,
  // otherwise the next one in the walk's direction; the stream stays there for later steps.
  sqlite3_bind_int64(stream.statement.get(), stream.keySlot, key);
  stream.active = stream.statement.Step();
  if (!stream.active) return false;
  stream.version = file_.Version();
  stream.rowid = stream.statement.Int64(0);
  return stream.rowid == key;
}

void DynasetCursor::EnableStreams(Statement forward, Statement backward, std::vector<Value> parameters, int keySlot) {
  streams_[0].statement = std::move(forward);
  streams_[1].statement = std::move(backward);
  // Both walks share one key slot and one parameter list, which Clone uses to rebind them.
  streams_[0].keySlot = streams_[1].keySlot = keySlot;
  streamParameters_ = std::move(parameters);
}

DynasetCursor::BaseRow DynasetCursor::ReadBase() {
  if (place_ != Place::On) Throw(dao::errNoCurrentRecord);
  // Prepared on first use and reused. It reads the table row by rowid, bypassing the cache and
  // streams, so Edit sees the row as it is now.
  if (!base_) base_ = file_.Prepare(baseSql_);
  file_.BeginRead();
  base_.Reset();
  sqlite3_bind_int64(base_.get(), 1, keys_->Key(index_));
  if (!base_.Step()) Throw(dao::errRecordDeleted);
  // The BaseRow points into base_, which ReadBase, ReleaseRead and Close each reset or destroy.
  return BaseRow(&base_);
}

}  // namespace engine
