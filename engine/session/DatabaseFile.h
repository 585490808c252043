// One open database file: the SQLite connection, its durability settings,
// its transactions and its change counter.
//
// Durability: journal_mode=WAL with synchronous=NORMAL. A committed
// transaction survives a crash of the process and the file is never left
// corrupt; a loss of power can lose the last transactions committed before
// it (never part of one), and a new file before its first commit, but never
// corrupts the file.
//
// Transactions: outside BeginTrans, writes join one implicit transaction,
// committed by FlushImplicit (recordset or database close, Idle, BeginTrans,
// schema changes) and after kImplicitCommitRows written rows. A crash of the
// process loses at most the rows of the open implicit transaction.
// Explicit levels (BeginLevel/CommitLevel/RollbackLevel) are savepoints,
// nested up to kMaxDepth.
//
// Rows added by AddNew/Update go through InsertRow, which may hold them
// back to write several at once (InsertBatch). Statements made by Prepare,
// and every function here, write held rows before they run.
//
// Version() changes whenever data may have changed under a cursor (a write,
// a rollback, a schema change); cursors re-position when it moved.
//
// Opening: the name becomes a path (DatabasePath.h); a file that is no
// database is refused untouched (DatabaseFormat.h) and the companions of
// the file are looked at first (Companions.h). Creating: the new file is
// written whole under its name (NewDatabaseFile.h), then opened and given
// what differs from a new file's defaults; when any of that fails, what the
// create made is removed again and nothing else.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/storage/Catalog.h"
#include "engine/storage/FieldValue.h"
#include "engine/session/ImplicitCommit.h"
#include "engine/session/InsertBatch.h"
#include "engine/storage/Sqlite.h"

namespace engine {

class DatabaseFile {
 public:
  static constexpr int kImplicitCommitRows = engine::kImplicitCommitRows;
  static constexpr int kMaxDepth = 5;

  enum class OpenMode { Create, Open };
  // initialize, for a new file, writes what differs from the image's
  // catalog; it runs as a schema change.
  DatabaseFile(const std::string& name, OpenMode mode, bool exclusive, bool readOnly,
               const std::function<void(Catalog&)>& initialize = {});
  DatabaseFile(const DatabaseFile&) = delete;
  DatabaseFile& operator=(const DatabaseFile&) = delete;
  ~DatabaseFile();

  sqlite3* Handle() const { return connection_.get(); }
  // A statement on the connection that writes held rows before it steps.
  Statement Prepare(std::string_view sql) { return Statement(connection_.get(), sql, &batch_); }
  // Writes held rows (before SQL that does not go through Prepare).
  void Settle() {
    if (batch_.Held()) batch_.Settle();
  }
  Catalog& GetCatalog() {
    Settle();
    return catalog_;
  }
  // The schema of a user table, read once per schema change; null when
  // there is no such table.
  const TableSchema* Table(const std::string& name);
  bool ReadOnly() const { return readOnly_; }
  std::uint64_t Version() const { return version_; }
  void Invalidate() { ++version_; }

  // Brackets one row written: BeforeWrite throws 3027 on a read-only file and
  // opens the implicit transaction when needed; AfterWrite counts the row.
  void BeforeWrite() {
    if (readOnly_ || (depth_ == 0 && !implicitOpen_)) BeginImplicit();
  }
  void AfterWrite() {
    ++version_;
    if (implicitOpen_ && ++pendingRows_ >= kImplicitCommitRows) FlushImplicit();
  }
  void FlushImplicit();
  // Adds a row to table (a value per field; the counter's is not written)
  // and gives its rowid; see InsertBatch for when it reaches SQLite. Call
  // between BeforeWrite and AfterWrite.
  std::int64_t InsertRow(const TableSchema& table, std::vector<Value>& row) { return batch_.Insert(table, row); }
  // Runs a schema change in a transaction of its own (a savepoint inside an
  // explicit transaction), committed at once outside one.
  void ChangeSchema(const std::function<void(Catalog&)>& change);

  int Depth() const { return depth_; }
  void BeginLevel();
  void CommitLevel();
  void RollbackLevel();

  // Flushes implicit work, rolls back explicit levels, closes the file.
  void Close();

 private:
  // Throws 3027 on a read-only file; opens the implicit transaction.
  void BeginImplicit();

  Connection connection_;
  InsertBatch batch_;
  Catalog catalog_;
  bool readOnly_;
  bool implicitOpen_ = false;
  int pendingRows_ = 0;
  int depth_ = 0;
  std::uint64_t version_ = 1;
  Statement begin_, commit_;
  std::map<std::string, TableSchema> tables_;  // by folded name
};

}  // namespace engine
