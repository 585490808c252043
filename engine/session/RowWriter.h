// RowWriter: the one owner of a connection's inserts, updates and deletes.
//
// It owns their statements, the rows held back for several-row INSERTs
// (InsertBatch.h) and what a write does to the rest: it opens the
// transaction (taking the write lock, DatabaseFile.h), counts the row
// toward the implicit transaction's bound, and moves the connection's
// version, so that every cursor re-positions.
//
// A caller names what it writes with a WriteTarget: a table and the fields
// it knows (a recordset's, which may be fewer than the table has now when
// fields were appended since). The plan of a target (its statements, and
// whether its rows may be held) is made against the table's CURRENT
// definition and made again whenever the schema generation moves.
//
// When a row may be held: its INSERT can be refused by nothing but the
// disk. That holds when the engine defined the table (its SQL has no
// constraint but its indexes, and the engine checks Required and zero
// lengths before Update), no unique index but the counter's exists, and no
// trigger. Those are facts of the schema, which the plan read when the
// write lock was already held (writes take the lock before they plan) and
// after the schema cookie was compared with the one the definitions were
// read at: no other connection can change the schema while this one holds
// the lock, and this one's own changes move the generation (settling held
// rows first). So the facts hold for every row held in that transaction.
// A build with assertions compares the cookie again at every insert.
//
// Failures: an insert, update or delete that SQLite refuses throws to its
// caller (a unique index gives 3022 at that row's Update). Should held rows
// fail anyway (the disk), each row is written alone, the rows that can be
// are kept, and the first refused row's error goes to the call that made
// them be written. When SQLite rolled the whole transaction back, the
// connection knows (DatabaseFile::WriteFailed).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/session/InsertBatch.h"
#include "engine/storage/FieldValue.h"
#include "engine/storage/Schema.h"
#include "engine/storage/Sqlite.h"

namespace engine {

class DatabaseFile;

// The statements and facts of one table written with one set of fields.
struct WritePlan {
  std::string table;
  std::size_t fields = 0;
  bool batchable = false;  // rows may be held
  bool randomCounter = false;  // a replicated table's counter (replication/ReplicaTables.h)
  std::string rowidName;
  Statement update, remove;  // prepared when first used
};

// What a caller writes: a table and its fields (schema must outlive it).
class WriteTarget {
 public:
  explicit WriteTarget(const TableSchema& schema) : schema_(&schema) {}

 private:
  friend class RowWriter;
  const TableSchema* schema_;
  WritePlan* plan_ = nullptr;
  std::uint64_t generation_ = 0;
};

class RowWriter {
 public:
  explicit RowWriter(DatabaseFile& file) : file_(file) {}
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  void Attach(sqlite3* db) {
    db_ = db;
    batch_.Attach(db);
  }
  HeldWrites* Held() { return &batch_; }

  // Adds row (a value per field of the target; the counter's is not
  // written) and gives its rowid. The row's values may be exchanged for
  // others of the same size; on failure row is left as it came.
  std::int64_t Insert(WriteTarget& target, std::vector<Value>& row);
  // Takes the write lock (opening the session's transaction) ahead of a
  // write that first reads what it will change: from now until the write
  // no other connection can change the file, and every read of this one
  // is fresh.
  void Begin();
  // Rewrites the row with rowid; false when there is none.
  bool Update(WriteTarget& target, std::int64_t rowid, const std::vector<Value>& row);
  // Deletes the row with rowid; false when there is none.
  bool Delete(WriteTarget& target, std::int64_t rowid);

  // Writes the held rows.
  void Settle() {
    if (batch_.Held()) SettleHeld();
  }
  // Drops the held rows unwritten (their transaction is rolled back).
  void Discard() { batch_.Discard(); }
  // The schema changed: plans and statements go (held rows settled first).
  void Forget();
  // Before the connection closes.
  void Finalize() { Forget(); }

 private:
  WritePlan& Resolve(WriteTarget& target) {
    if (target.generation_ == generation_) return *target.plan_;
    return Plan(target);
  }
  WritePlan& Plan(WriteTarget& target);
  void SettleHeld();

  DatabaseFile& file_;
  sqlite3* db_ = nullptr;
  InsertBatch batch_;
  const WritePlan* batchPlan_ = nullptr;  // the plan batch_ inserts for
  std::vector<std::unique_ptr<WritePlan>> plans_;
  std::uint64_t generation_ = 1;  // plans_ belong to this generation
};

}  // namespace engine
