// InsertBatch: writes the rows that AddNew/Update add to a table, several
// rows per INSERT.
//
// Starting and finishing a statement costs SQLite about as much as writing
// a short row, so one INSERT of kRows rows writes them nearly twice as fast
// as kRows one-row INSERTs. A new row is therefore held here when its INSERT
// cannot fail on anything but the disk: the engine defined the table (its
// SQL has no constraint the engine does not check before Update), it has no
// unique index but the counter's, and no trigger. Held rows are written when
// kRows of them are held, and before any other statement of the connection
// steps (HeldWrites: the statements that DatabaseFile prepares settle them
// first; DatabaseFile settles them before its own work). No reader can
// miss a held row, and no commit leaves one behind.
//
// Rowids: a row added without a rowid gets one more than the table's
// largest rowid, or, in a table whose counter is AUTOINCREMENT (the
// engine's), one more than the largest it ever gave (its high-water mark in
// sqlite_sequence), whichever is more. The first row after any other
// statement is inserted at once: it takes the write lock, which the open
// transaction keeps, and its rowid tells the number the next row gets either
// way (after it, it is both the largest rowid and the high-water mark). Rows
// held after it get the following numbers, which Insert gives back at once
// (the recordset's LastModified). Any other statement ends that knowledge,
// as a DELETE or a COMMIT may change it. Writing held rows checks that
// SQLite numbered them so.
//
// Failures: held rows can only fail on I/O (a full disk), which is then
// reported by the Update or the statement that made them be written; the
// transaction's pages wait in SQLite's cache until the commit anyway, so such
// failures could come after the Update before too.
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
  static constexpr int kRows = 32;

  InsertBatch() = default;
  InsertBatch(const InsertBatch&) = delete;
  InsertBatch& operator=(const InsertBatch&) = delete;
  ~InsertBatch() = default;

  void Attach(sqlite3* db) { db_ = db; }
  // Adds row (a value per field of table; the counter's is not written) and
  // gives its rowid. The row's values may be exchanged for others of the
  // same size; on failure row is left as it came.
  std::int64_t Insert(const TableSchema& table, std::vector<Value>& row);
  // Writes the held rows and forgets the next rowid.
  void Settle() override;
  // Drops the held rows unwritten (their transaction is being rolled back)
  // and forgets the next rowid.
  void Discard();
  // Drops the prepared statements (the schema changed, or the connection
  // closes); held rows must be settled first.
  void Finalize();

 private:
  void Prepare(const TableSchema& table);
  void BindRow(sqlite3_stmt* statement, int first, const std::vector<Value>& row) const;
  void WriteHeld();

  sqlite3* db_ = nullptr;
  std::string table_;           // the table the statements write; empty: none
  std::size_t fieldCount_ = 0;  // values per row
  int counter_ = -1;            // the counter's position, not written
  int columns_ = 0;             // parameters per row
  bool batchable_ = false;
  Statement one_, many_;  // INSERT of one row, of kRows rows (prepared when first used)
  std::string manySql_;
  std::vector<std::vector<Value>> heldRows_;
  int count_ = 0;          // rows held
  std::int64_t next_ = 0;  // the rowid of the next row added, while held_
};

}  // namespace engine
