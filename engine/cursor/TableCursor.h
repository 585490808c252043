// TableCursor: walks one table in key order by stepping prepared statements.
//
// Rows: addressed by their rowid, named in SQL by RowidName (Schema.h), a
// name no field takes; a table with no such name throws 3251 here.
//
// Order: the current index's fields (each ascending or descending), then the
// rowid; with no index, the rowid alone. The order is total, so a position
// is a key: the rowid and, in index order, the key fields' values.
//
// Positions: the cursor is either on no row (HasPosition() false: before
// the first or after the last row, which the recordset tells apart) or at a
// saved key. The saved key outlives its row: after the row is deleted the
// next move goes to the row that follows the key, and a row added again with
// the same key takes the deleted row's place, so a walk visits each row
// once:
// - in the order of a unique index (the primary key among them) the key is
//   the index's values alone: a move goes to the first row whose values come
//   after (before) them. Only where the values hold a Null, which a unique
//   index lets repeat, does the rowid order rows of equal values.
// - in rowid order the key is the rowid; a new row gets a rowid after every
//   row's (after every rowid the table ever had, for a counter's table), so a
//   row added again lands at the end, where the walk meets it once, or on its
//   old place when it was the last of a table without a counter.
// - in the order of an index that allows equal values, rows of equal values
//   follow in rowid order: a row added with the current values comes after
//   the current row, and a walk forward meets it.
//
// Moves: First/Last need nothing; Next/Previous from no position act as
// First/Last. Each gives true when it landed on a row (the row is then
// current and its key saved) and false when no row is left in that
// direction (the cursor then has no position). A move steps the statement
// that brought the cursor to the current row when it walks in the same
// direction and the data did not change since (DatabaseFile::Version);
// otherwise it re-positions once with a keyed statement. No statement is
// prepared per row and no row is loaded but the current one.
//
// Values: Column(i) reads field i of the current row from the statement
// that stands on it, or fetches the row by rowid once when the data changed
// (3167 when it is gone). The returned view lives until the next call on
// the cursor. A walk selects only the key (rowid and index fields) until a
// value is first read: a cursor that only moves leaves its rows undecoded.
// From the first value on, its walks select every field.
//
// Long values: StoredValue(i) reads field i of the current row in pieces
// through SQLite's blob I/O (BlobReader.h) and never loads it whole. The
// cursor keeps the handle while it reads the same field of the same row and
// the data did not change: SQLite keeps the value's list of pages in the
// handle, so a walk through a long value by pieces reads each page once (a
// handle opened per piece would follow the list from the start each time).
// The handle holds a read, and goes with the cursor's statements (a write,
// a commit, Close), but when the read grows old it is kept as long as pieces
// are read (a piece since the last check): a walk through a long value reads
// one value, whatever other sessions commit meanwhile, and its pages once.
// Once pieces stop, the next check lets it go.
//
// Reads: the cursor is one of its connection's readers (OpenRead). The
// connection may reset its statement between two moves (before a write, at
// a commit, when its snapshot grew old); the next move then re-positions by
// the saved key, and a value is fetched by rowid, as after a change. Every
// move that starts a statement tells the connection (BeginRead); a step of
// a statement already walking asks whether its snapshot is still fresh.
//
// Errors: every failure throws DaoException; the cursor stays usable.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/session/DatabaseFile.h"
#include "engine/storage/BlobReader.h"
#include "engine/storage/FieldValue.h"
#include "engine/storage/Schema.h"
#include "engine/storage/Sqlite.h"

namespace engine {

class TableCursor final : public OpenRead {
 public:
  enum class SeekOp { Equal, GreaterEqual, Greater, LessEqual, Less };

  TableCursor(DatabaseFile& file, const TableSchema& table);
  TableCursor(const TableCursor&) = delete;
  TableCursor& operator=(const TableCursor&) = delete;
  ~TableCursor();

  // Walks in the order of index (null: rowid order); the position is lost.
  void SetOrder(const IndexDef* index);

  bool First() { return FromEnd(Direction::Forward); }
  bool Last() { return FromEnd(Direction::Backward); }
  bool Next() {
    return Streaming(Direction::Forward) && file_.ReadStillFresh() ? StepActive() : ByKey(Direction::Forward);
  }
  bool Previous() {
    return Streaming(Direction::Backward) && file_.ReadStillFresh() ? StepActive() : ByKey(Direction::Backward);
  }
  // Moves to the row with this rowid; false (and no position) when gone.
  bool GoTo(std::int64_t rowid);
  // The current row was rewritten and may have moved in the walk's order
  // (its key fields changed, or its rowid): the cursor stands on it again,
  // under the rowid it has now, and moves go on from its new place. False
  // when it is gone; the saved key then stays, as after a Delete.
  bool Rewritten(std::int64_t rowid) { return Refetch(rowid); }
  // Forgets the position.
  void Clear();
  // The current row was deleted: the key stays, the row is gone.
  void MarkDeleted();

  bool HasPosition() const { return hasKey_; }
  // The rowid's name in SQL for this table.
  const std::string& RowidName() const { return rowidName_; }
  std::int64_t Rowid() {
    SettleRowid();
    return rowid_;
  }
  ValueView Column(int field);
  // Field field of the current row as stored (3021 on no row, 3167 when the
  // row is gone); it lives until the next call on the cursor.
  const BlobReader& StoredValue(int field);

  std::int64_t Count();
  // Rows before the current position in the walk order.
  std::int64_t RowsBefore();
  // Moves to the row at a 0-based position in the walk order.
  bool GoToPosition(std::int64_t position);
  // Seeks the current index with keys (a prefix of its fields), as DAO's
  // Seek: "=", ">=", ">" search forward, "<=", "<" backward. Lands on the
  // row found and gives true, or gives false and keeps the position.
  bool Seek(SeekOp op, const std::vector<Value>& keys);

  // Releases every statement.
  void Finalize();
  // Releases every statement and leaves the connection's readers: the
  // cursor's last use of its file (the file may go before the cursor does).
  void Close();
  // The connection gives up its read snapshot.
  void ReleaseRead() override { ResetStatements(); }
  // ... because it grew old: kept while a walk through a long value goes on.
  void ReadGrewOld() override;

 private:
  enum class Direction { None, Forward, Backward };
  struct KeyPart {
    int field;  // -1: rowid
    bool descending;
  };

  // GoTo(rowid), but when the row is gone the saved key stays (moves go on
  // from it) and false.
  bool Refetch(std::int64_t rowid);
  // hasFields: the statement selects the fields after the key.
  bool Land(Statement& statement, Direction direction, bool hasFields);
  // "SELECT" and the walks' columns: the key, then the fields once read.
  std::string WalkSelect() const;
  void ReadFieldsFromNowOn();
  // Drops the statements of the walks (their columns or order changed).
  void DropWalks();
  // The active statement walks in this direction over unchanged data (a
  // cursor with an active statement always has a saved key).
  bool Streaming(Direction direction) const {
    return active_ && direction_ == direction && activeVersion_ == file_.Version();
  }
  // The first row in direction's walk.
  bool FromEnd(Direction direction);
  // The row after the saved key in direction's walk (FromEnd without one).
  bool ByKey(Direction direction);
  // The per-row move: one step of the active statement; a row in rowid
  // order is done here, the rest (index keys, the end, errors) in Stepped.
  bool StepActive() {
    file_.Settle();
    const int rc = sqlite3_step(active_);
    if (rc == SQLITE_ROW && rowidOnly_) {
      rowidPending_ = true;
      return true;
    }
    return Stepped(rc);
  }
  bool Stepped(int rc);
  // slot, prepared from makeSql() the first time.
  template <class MakeSql>
  Statement& Prepared(Statement& slot, MakeSql&& makeSql) {
    if (!slot) slot = file_.Prepare(makeSql());
    return slot;
  }
  // Binds the saved key to a condition built with the same `reverse`.
  void BindKey(Statement& statement, bool reverse);
  std::string KeyExpression(const KeyPart& part) const;
  std::string OrderBy(bool reverse) const;
  // Rows that come after (or before, reverse) the saved key, over the first
  // `parts` key parts, parameters from ?1; orEqual adds equality.
  std::string Condition(std::size_t parts, bool reverse, bool orEqual) const;
  void ResetStatements();
  // A step of the active statement leaves the rowid where it stands (the
  // walks never ask for it); it is read from there when wanted, and before
  // the statement moves on.
  void SettleRowid() {
    if (rowidPending_) {
      rowid_ = sqlite3_column_int64(active_, 0);
      rowidPending_ = false;
    }
  }

  DatabaseFile& file_;
  bool reading_ = true;  // listed among file_'s readers until Close
  const TableSchema& table_;
  std::string rowidName_;   // "_rowid_", "rowid", "oid" or the quoted integer key
  std::string from_;        // " FROM \"table\""
  std::string keyList_;    // the rowid and the index fields: columns 0..key_.size()-1
  std::string fieldList_;  // ", \"f1\", ...": the fields, from column key_.size()
  bool walkReadsFields_ = false;
  std::vector<KeyPart> key_;
  bool rowidOnly_ = true;
  bool uniqueKey_ = false;  // the order's index is unique

  Statement first_, last_, after_, before_, byRowid_, count_, rowsBefore_, atPosition_;
  std::map<int, Statement> seeks_;

  bool hasKey_ = false;
  std::int64_t rowid_ = 0;
  bool rowidPending_ = false;  // rowid_ is column 0 of active_, not read yet
  std::vector<sqlite3_value*> keyValues_;  // index fields of the saved key
  sqlite3_stmt* active_ = nullptr;
  bool activeHasFields_ = false;
  Direction direction_ = Direction::None;
  std::uint64_t activeVersion_ = 0;
  // StoredValue's handle, of field blobField_ at rowid blobRowid_, opened
  // at version blobVersion_.
  std::optional<BlobReader> blob_;
  int blobField_ = -1;
  std::int64_t blobRowid_ = 0;
  std::uint64_t blobVersion_ = 0;
  bool blobUsed_ = false;  // read since the read's last age check
};

}  // namespace engine
