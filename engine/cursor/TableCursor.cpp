/*
 * Builds, caches and steps the SQL statements that move a cursor through one table in key order.
 * SetOrder turns an index into key parts, and from them OrderBy and Condition build the ORDER BY
 * and the "rows past this key" WHERE text that the walks, counts and seeks share. Each move lands
 * through Land, which saves the rowid and copies of the index values as the key. Next and Previous
 * keep stepping the same statement, and once it was reset or the data changed they fall back to
 * ByKey, which binds that key through BindKey. Column and StoredValue read the current row,
 * fetching it again by rowid when the walk's statement cannot serve it.
 */
#include "engine/cursor/TableCursor.h"

#include <limits>

#include "engine/storage/Errors.h"

namespace engine {

TableCursor::TableCursor(DatabaseFile& file, const TableSchema& table)
    : file_(file), table_(table), rowidName_(engine::RowidName(table)) {
  // A table with no usable name for its rowid cannot be walked, so the cursor refuses it before
  // preparing anything.
  if (rowidName_.empty())
    Throw(dao::errNotSupported, "the rows of table " + table.name + " cannot be addressed: " +
                                    (table.hasRowid ? "its fields take _rowid_, rowid and oid, and none is its rowid"
                                                    : "it is a table WITHOUT ROWID"));
  from_ = " FROM " + QuoteName(table.name);
  // fieldList_ starts with a comma so it can follow the key columns directly in a SELECT.
  for (const auto& field : table.fields) fieldList_ += ", " + QuoteName(field.name);
  // Starts in rowid order, which also builds keyList_.
  SetOrder(nullptr);
  file_.AddReader(this);
}

TableCursor::~TableCursor() { Close(); }

void TableCursor::Close() {
  Finalize();
  // reading_ limits the removal to one, since the destructor calls Close again after an explicit
  // Close.
  if (reading_) file_.RemoveReader(this);
  reading_ = false;
}

// Emptying a slot makes Prepared build its SQL again on the next walk.
void TableCursor::DropWalks() {
  first_ = Statement();
  last_ = Statement();
  after_ = Statement();
  before_ = Statement();
}

void TableCursor::Finalize() {
  // Clear comes first: it resets the active statement, which is one of the statements released
  // below.
  Clear();
  DropWalks();
  byRowid_ = Statement();
  count_ = Statement();
  rowsBefore_ = Statement();
  atPosition_ = Statement();
  seeks_.clear();
}

void TableCursor::SetOrder(const IndexDef* index) {
  // Every prepared statement embeds the old order, so all of them go, and the position goes with
  // them.
  Finalize();
  key_.clear();
  rowidOnly_ = true;
  uniqueKey_ = index && (index->unique || index->primary);
  if (index) {
    const int counter = table_.CounterField();
    // An index on the counter field alone orders rows as the rowid does, so the key is the rowid
    // alone, taking the index's direction.
    const bool onCounter = index->fields.size() == 1 && counter >= 0 &&
                           SameName(index->fields[0].name, table_.fields[static_cast<std::size_t>(counter)].name);
    if (onCounter) {
      key_.push_back({-1, index->fields[0].descending});
    } else {
      rowidOnly_ = false;
      for (const auto& field : index->fields) {
        const int position = table_.FieldIndex(field.name);
        if (position < 0) Throw(dao::errFieldNotFound, field.name);
        key_.push_back({position, field.descending});
      }
      // The rowid always ends the key, ascending, so rows with equal index values still have one
      // order and a key names one row.
      key_.push_back({-1, false});
    }
  } else {
    key_.push_back({-1, false});
  }
  // The rowid comes first, then every key part but the trailing rowid: for an index on (a, b) the
  // columns are rowid, a, b, so index values sit at columns 1 and 2 and the fields start at 3.
  keyList_ = rowidName_;
  for (std::size_t i = 0; i + 1 < key_.size(); ++i) keyList_ += ", " + KeyExpression(key_[i]);
}

std::string TableCursor::WalkSelect() const { return "SELECT " + keyList_ + (walkReadsFields_ ? fieldList_ : ""); }

void TableCursor::ReadFieldsFromNowOn() {
  // The active statement lacks the fields, so it is reset, and the walks are dropped so that they
  // are prepared again with the fields.
  ResetStatements();
  walkReadsFields_ = true;
  DropWalks();
}

std::string TableCursor::KeyExpression(const KeyPart& part) const {
  return part.field < 0 ? rowidName_ : QuoteName(table_.fields[static_cast<std::size_t>(part.field)].name);
}

std::string TableCursor::OrderBy(bool reverse) const {
  std::string sql = " ORDER BY ";
  for (std::size_t i = 0; i < key_.size(); ++i) {
    if (i) sql += ", ";
    // A part is DESC when its own direction and reverse differ: for an index on a descending, a
    // reverse walk orders by a ASC, then rowid DESC.
    sql += KeyExpression(key_[i]) + ((key_[i].descending != reverse) ? " DESC" : " ASC");
  }
  return sql;
}

std::string TableCursor::Condition(std::size_t parts, bool reverse, bool orEqual) const {
  auto param = [](std::size_t i) { return Parameter(i + 1); };
  if (rowidOnly_) {
    // In rowid order the key is one comparison: forward over an ascending rowid gives rowid > ?1,
    // backward gives rowid < ?1, and orEqual turns these into >= and <=.
    const bool up = key_[0].descending == reverse;
    return rowidName_ + (up ? " >" : " <") + (orEqual ? "= " : " ") + param(0);
  }
  std::string sql = "(";
  // Term i requires the parts before i to be equal (IS, so Nulls match Nulls) and part i strictly
  // past the key; for (a, rowid) forward ascending: (a > ?1 ...) OR (a IS ?1 AND (rowid > ?2
  // ...)).
  for (std::size_t i = 0; i < parts; ++i) {
    if (i) sql += " OR ";
    sql += "(";
    for (std::size_t j = 0; j < i; ++j) sql += KeyExpression(key_[j]) + " IS " + param(j) + " AND ";
    const std::string k = KeyExpression(key_[i]);
    const std::string p = param(i);
    // Nulls sort before every value, so walking upward a non-Null row is past a Null key, and
    // walking downward a Null row is past a non-Null key.
    if (key_[i].descending == reverse) {
      sql += "(" + k + " > " + p + " OR (" + p + " IS NULL AND " + k + " IS NOT NULL))";
    } else {
      sql += "(" + k + " < " + p + " OR (" + k + " IS NULL AND " + p + " IS NOT NULL))";
    }
    sql += ")";
  }
  if (orEqual) {
    sql += " OR (";
    for (std::size_t j = 0; j < parts; ++j) sql += (j ? " AND " : "") + KeyExpression(key_[j]) + " IS " + param(j);
    sql += ")";
  }
  return sql + ")";
}

void TableCursor::BindKey(Statement& statement, bool reverse) {
  // rowid_ may still sit unread in the active statement's column 0, so it is read before being
  // bound.
  SettleRowid();
  if (rowidOnly_) {
    statement.Bind(1, rowid_);
    return;
  }
  bool keyHasNull = false;
  // Index values go to ?1 through ?n-1 in key order, matching Condition's parameters; the rowid
  // takes ?n, where n is key_.size().
  for (std::size_t i = 0; i + 1 < key_.size(); ++i) {
    statement.BindValue(static_cast<int>(i + 1), keyValues_[i]);
    keyHasNull = keyHasNull || sqlite3_value_type(keyValues_[i]) == SQLITE_NULL;
  }
  // A unique key without Nulls is the place alone: bound past every rowid,
  // the rowid puts no row of that key after (or before) the position, so a
  // row added again with the key is not visited again.
  std::int64_t rowid = rowid_;
  // With a unique index on a and a forward walk, the rowid binds INT64_MAX, so rowid > ?2 never
  // holds and only rows with a greater a qualify.
  if (uniqueKey_ && !keyHasNull)
    rowid = reverse ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  statement.Bind(static_cast<int>(key_.size()), rowid);
}

void TableCursor::ResetStatements() {
  // The pending rowid is read before the reset below drops the statement's row.
  SettleRowid();
  blob_.reset();
  if (active_) sqlite3_reset(active_);
  active_ = nullptr;
  // With no direction Streaming fails, so the next Next or Previous goes through ByKey.
  direction_ = Direction::None;
}

void TableCursor::Clear() {
  ResetStatements();
  hasKey_ = false;
  // The key values are copies owned by the cursor, so they are freed here.
  for (auto* value : keyValues_) sqlite3_value_free(value);
  keyValues_.clear();
}

// hasKey_ and the key values stay, so the next move re-positions past the deleted row's key.
void TableCursor::MarkDeleted() { ResetStatements(); }

bool TableCursor::Land(Statement& statement, Direction direction, bool hasFields) {
  // With no row the cursor loses its position, so a failed move leaves HasPosition false.
  if (!statement.Step()) {
    statement.Reset();
    Clear();
    return false;
  }
  // Only one statement walks at a time: the previous one is reset when another lands.
  if (active_ && active_ != statement.get()) sqlite3_reset(active_);
  rowidPending_ = false;
  active_ = statement.get();
  activeHasFields_ = hasFields;
  direction_ = direction;
  // Streaming compares this version with the file's to tell whether the data changed under the
  // walk.
  activeVersion_ = file_.Version();
  hasKey_ = true;
  rowid_ = statement.Int64(0);
  if (!rowidOnly_) {
    for (auto* value : keyValues_) sqlite3_value_free(value);
    keyValues_.clear();
    for (std::size_t i = 0; i + 1 < key_.size(); ++i) {
      // Column values die with the next step or reset, so the key keeps duplicates of the index
      // values, which are columns 1 onward.
      sqlite3_value* copy = sqlite3_value_dup(sqlite3_column_value(active_, static_cast<int>(i) + 1));
      if (!copy) throw std::bad_alloc();
      keyValues_.push_back(copy);
    }
  }
  return true;
}

bool TableCursor::FromEnd(Direction direction) {
  file_.BeginRead();
  const bool reverse = direction == Direction::Backward;
  Statement& statement =
      Prepared(reverse ? last_ : first_, [&] { return WalkSelect() + from_ + OrderBy(reverse); });
  // This runs before statement.Reset because the slot may be the active statement, whose pending
  // rowid must be read first.
  ResetStatements();
  statement.Reset();
  return Land(statement, direction, walkReadsFields_);
}

bool TableCursor::ByKey(Direction direction) {
  const bool reverse = direction == Direction::Backward;
  if (!hasKey_) return FromEnd(direction);
  file_.BeginRead();
  Statement& statement = Prepared(reverse ? before_ : after_, [&] {
    return WalkSelect() + from_ + " WHERE " + Condition(key_.size(), reverse, false) + OrderBy(reverse);
  });
  // As in FromEnd; BindKey then binds the key using the same reverse value the condition was built
  // with.
  ResetStatements();
  statement.Reset();
  BindKey(statement, reverse);
  return Land(statement, direction, walkReadsFields_);
}

bool TableCursor::Stepped(int rc) {
  rowidPending_ = false;
  if (rc == SQLITE_ROW) {
    if (rowidOnly_) {
      rowidPending_ = true;
    } else {
      rowid_ = sqlite3_column_int64(active_, 0);
      // Land already filled one slot per index field; each new copy is made before the old one is
      // freed.
      for (std::size_t i = 0; i + 1 < key_.size(); ++i) {
        sqlite3_value* copy = sqlite3_value_dup(sqlite3_column_value(active_, static_cast<int>(i) + 1));
        if (!copy) throw std::bad_alloc();
        sqlite3_value_free(keyValues_[i]);
        keyValues_[i] = copy;
      }
    }
    return true;
  }
  if (rc == SQLITE_DONE) {
    // End of the walk: no position, as after a failed Land.
    Clear();
    return false;
  }
  // The failure is read from the statement before Clear resets it.
  const DaoException failure = StepFailure(active_);
  Clear();
  throw failure;
}

bool TableCursor::GoTo(std::int64_t rowid) {
  file_.BeginRead();
  // Selects every field, so the landed row serves Column at once; Direction::None makes the next
  // Next or Previous re-position by key.
  Statement& statement =
      Prepared(byRowid_, [&] { return "SELECT " + keyList_ + fieldList_ + from_ + " WHERE " + rowidName_ + " = ?1"; });
  ResetStatements();
  statement.Reset();
  statement.Bind(1, rowid);
  return Land(statement, Direction::None, true);
}

ValueView TableCursor::Column(int field) {
  if (!hasKey_) Throw(dao::errNoCurrentRecord);
  // The walk's statement serves values only while it stands on the row over unchanged data and
  // selects the fields; otherwise field reads are turned on for later walks and the row is fetched
  // by rowid.
  if (!active_ || activeVersion_ != file_.Version() || !activeHasFields_) {
    if (!walkReadsFields_) ReadFieldsFromNowOn();
    SettleRowid();
    if (!Refetch(rowid_)) Throw(dao::errRecordDeleted);
  }
  // Fields follow the key columns: with an index on one field key_ has two parts, so field 0 is
  // column 2.
  return ViewOfColumn(active_, static_cast<int>(key_.size()) + field);
}

const BlobReader& TableCursor::StoredValue(int field) {
  if (!hasKey_) Throw(dao::errNoCurrentRecord);
  SettleRowid();
  // The handle is reused only for the same field and rowid over unchanged data; any difference
  // opens a new one.
  if (!blob_ || blobField_ != field || blobRowid_ != rowid_ || blobVersion_ != file_.Version()) {
    blob_.reset();
    file_.BeginRead();
    const std::string& column = table_.fields[static_cast<std::size_t>(field)].name;
    blob_.emplace(file_.OpenBlob({table_.name, column, rowidName_, rowid_}));
    blobField_ = field;
    blobRowid_ = rowid_;
    blobVersion_ = file_.Version();
  }
  // Marks that a piece was read since the last age check; ReadGrewOld consumes the mark.
  blobUsed_ = true;
  return *blob_;
}

void TableCursor::ReadGrewOld() {
  if (blob_ && blobUsed_) {
    blobUsed_ = false;
    file_.KeepRead();
    return;
  }
  ReleaseRead();
}

bool TableCursor::Refetch(std::int64_t rowid) {
  SettleRowid();
  const std::int64_t savedRowid = rowid_;
  std::vector<sqlite3_value*> saved;
  // Swapping the key out keeps GoTo's Clear on failure from freeing it; keyValues_ stays empty
  // during the call.
  saved.swap(keyValues_);
  // Puts the saved key back: moves go on from it.
  auto restore = [&] {
    for (auto* value : keyValues_) sqlite3_value_free(value);
    keyValues_.swap(saved);
    saved.clear();
    hasKey_ = true;
    rowid_ = savedRowid;
  };
  bool found = false;
  try {
    found = GoTo(rowid);
  } catch (...) {
    restore();
    throw;
  }
  if (!found) {
    // restore puts back the old key and hasKey_, both of which Land's failure path cleared.
    restore();
    return false;
  }
  // The row's new key replaced the saved one, so the saved copies are freed.
  for (auto* value : saved) sqlite3_value_free(value);
  return true;
}

std::int64_t TableCursor::Count() {
  file_.BeginRead();
  Statement& statement = Prepared(count_, [&] { return "SELECT count(*)" + from_; });
  statement.Reset();
  // count(*) yields exactly one row, so the step's result goes unchecked.
  statement.Step();
  const std::int64_t count = statement.Int64(0);
  statement.Reset();
  return count;
}

std::int64_t TableCursor::RowsBefore() {
  if (!hasKey_) Throw(dao::errNoCurrentRecord);
  file_.BeginRead();
  // Rows before the position are those after the key in the reverse walk, so BindKey gets the same
  // reverse; the count is the current row's 0-based position.
  Statement& statement = Prepared(rowsBefore_, [&] {
    return "SELECT count(*)" + from_ + " WHERE " + Condition(key_.size(), true, false);
  });
  statement.Reset();
  BindKey(statement, true);
  statement.Step();
  const std::int64_t count = statement.Int64(0);
  statement.Reset();
  return count;
}

bool TableCursor::GoToPosition(std::int64_t position) {
  file_.BeginRead();
  // Only the rowid at that offset in the forward walk is read, and GoTo then lands on it with
  // every field; past the end the current position stays.
  Statement& statement =
      Prepared(atPosition_, [&] { return "SELECT " + rowidName_ + from_ + OrderBy(false) + " LIMIT 1 OFFSET ?1"; });
  statement.Reset();
  statement.Bind(1, position);
  const bool found = statement.Step();
  const std::int64_t rowid = found ? statement.Int64(0) : 0;
  statement.Reset();
  return found && GoTo(rowid);
}

bool TableCursor::Seek(SeekOp op, const std::vector<Value>& keys) {
  // A prefix holds one to key_.size()-1 values (the index fields), or exactly one in rowid order.
  if (keys.empty() || keys.size() > (rowidOnly_ ? 1 : key_.size() - 1)) Throw(dao::errInvalidArgument, "Seek keys");
  file_.BeginRead();
  // One statement is kept per operator and prefix length: GreaterEqual (1) with two keys uses slot
  // 18.
  const int slot = static_cast<int>(op) * 16 + static_cast<int>(keys.size());
  auto found = seeks_.find(slot);
  if (found == seeks_.end()) {
    // <= and < search the reverse walk, so LIMIT 1 gives the nearest row below the keys.
    const bool backward = op == SeekOp::LessEqual || op == SeekOp::Less;
    std::string where;
    // Equal compares each part with IS, so a Null key finds Null values.
    if (op == SeekOp::Equal) {
      for (std::size_t i = 0; i < keys.size(); ++i)
        where += (i ? " AND " : "") + KeyExpression(key_[i]) + " IS " + Parameter(i + 1);
    } else {
      where = Condition(keys.size(), backward, op == SeekOp::GreaterEqual || op == SeekOp::LessEqual);
    }
    found = seeks_.emplace(slot, file_.Prepare("SELECT " + rowidName_ + from_ + " WHERE " + where +
                                                               OrderBy(backward) + " LIMIT 1"))
                .first;
  }
  Statement& statement = found->second;
  statement.Reset();
  for (std::size_t i = 0; i < keys.size(); ++i) BindValue(statement.get(), static_cast<int>(i + 1), keys[i]);
  const bool hit = statement.Step();
  const std::int64_t rowid = hit ? statement.Int64(0) : 0;
  statement.Reset();
  // A miss returns before GoTo, so the position is kept.
  return hit && GoTo(rowid);
}

}  // namespace engine
