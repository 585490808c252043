// InsertBatch: writes the rows that AddNew/Update add to a table, several
// rows per INSERT when its owner (RowWriter.h) has proved that nothing but
// the disk can refuse them.
//
// Starting and finishing a statement costs SQLite about as much as writing
// a short row (more with an AUTOINCREMENT counter, whose high-water mark
// each INSERT reads and writes), so one INSERT of many rows writes them
// about twice as fast as one-row INSERTs. Up to kMaxRows rows are held
// (fewer when the table has so many fields that their parameters would pass
// SQLite's limit); they are written when that many are held, and before any
// other statement of the connection steps
// (HeldWrites: the statements that DatabaseFile prepares settle them
// first; DatabaseFile settles them before its own work). No reader can
// miss a held row, and no commit leaves one behind. Fewer held rows are
// written by INSERTs of 128, 64, ... 1 rows as they add up, so that a
// commit's last rows cost a few statements, not one per row.
//
// Rowids: a row added without a rowid gets one more than the table's
// largest rowid, or, in a table whose counter is AUTOINCREMENT (the
// engine's), one more than the largest it ever gave (its high-water mark in
// sqlite_sequence), whichever is more. The first row after any other
// statement is inserted at once, and its rowid tells the number the next row
// gets either way (after it, it is both the largest rowid and the high-water
// mark). Rows held after it get the following numbers, which Insert gives
// back at once (the recordset's LastModified). Any other statement ends that
// knowledge, as a DELETE or a COMMIT may change it. Writing held rows checks
// that SQLite numbered them so.
//
// Failures: should held rows fail (the disk), each is written alone under
// the rowid it was given; the rows that can be written are, and the first
// refused row's error is thrown (to the call that made them be written).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/storage/FieldValue.h"
#include "engine/storage/Schema.h"
#include "engine/storage/Sqlite.h"

namespace engine {

class InsertBatch final : public HeldWrites {
 public:
  static constexpr int kMaxRows = 256;

  InsertBatch() = default;
  InsertBatch(const InsertBatch&) = delete;
  InsertBatch& operator=(const InsertBatch&) = delete;
  ~InsertBatch() = default;

  void Attach(sqlite3* db) { db_ = db; }
  // Writes rows of table's fields from now on (held rows are written
  // first); batchable: rows may be held.
  // randomCounter: a replicated table's counter gets a random value.
  void Use(const TableSchema& table, bool batchable, bool randomCounter = false);
  // Adds row (a value per field; the counter's is not written) and gives
  // its rowid. The row's values may be exchanged for others of the same
  // size; on failure row is left as it came.
  // Inline: a row held while the batch has room takes no call.
  std::int64_t Insert(std::vector<Value>& row) {
    if (held_ && count_ + 1 < rows_) [[likely]] {
      heldRows_[static_cast<std::size_t>(count_++)].swap(row);
      return next_++;
    }
    return InsertOther(row);
  }
  // Writes the held rows and forgets the next rowid.
  void Settle() override;
  // Drops the held rows unwritten (their transaction is being rolled back)
  // and forgets the next rowid.
  void Discard();
  // Drops the prepared statements; held rows must be settled first.
  void Finalize();

 private:
  // Binds row's written fields from parameter first on; the next parameter.
  int BindRow(sqlite3_stmt* statement, int first, const std::vector<Value>& row) const {
    for (const int field : written_) BindValue(statement, first++, row[static_cast<std::size_t>(field)]);
    return first;
  }
  // Insert for the first row, a row not held, and the row that fills the batch.
  std::int64_t InsertOther(std::vector<Value>& row);
  void WriteHeld();
  // Writes held rows [from, from + rows) with one INSERT of that many rows
  // (rows is a power of two).
  void WriteChunk(int from, int rows);
  // After a failure of held rows: writes rows [from, rows) one at a time,
  // each under the rowid it was given; throws the first refusal.
  void WriteAlone(int from, int rows, const DaoException& failure);

  sqlite3* db_ = nullptr;
  std::string table_;  // the table the statements write; empty: none
  int counter_ = -1;   // the counter's position, not written
  int columns_ = 0;    // parameters per row
  std::vector<int> written_;  // the fields written, in order: all but the counter
  bool batchable_ = false;
  int rows_ = 0;       // rows held at most: a power of two, up to kMaxRows
  Statement one_, alone_;  // one row; one row with its rowid
  // chunks_[k]: the INSERT of 2^k rows, prepared at its first use.
  std::vector<Statement> chunks_;
  std::string prefix_, tuple_;  // "INSERT INTO t(fields) VALUES", "(?, ?)"
  std::string aloneSql_;
  std::vector<std::vector<Value>> heldRows_;
  int count_ = 0;          // rows held
  std::int64_t next_ = 0;  // the rowid of the next row added, while held_
};

}  // namespace engine
