// One session's connection to one database file: the SQLite connection,
// its durability settings, its write transaction, the explicit levels, the
// schema it caches, the cursors' reads and the one owner of its writes.
//
// Durability: journal_mode=WAL with synchronous=NORMAL. A committed
// transaction survives a crash of the process and the file is never left
// corrupt; a loss of power can lose the last transactions committed before
// it (never part of one), and a new file before its first commit, but never
// corrupts the file.
//
// Writes take the file's write lock with BEGIN IMMEDIATE before the first
// one (EnsureWriting), after the cursors gave up their read snapshots: a
// write never meets a stale snapshot (SQLite's SQLITE_BUSY_SNAPSHOT), and
// another session's lock is waited for (LockRetry x LockDelay, WriteBehind.h)
// before 3260. The lock is held until the transaction ends:
// - outside BeginTrans, writes join one implicit transaction, committed by
//   FlushImplicit (recordset or database close, Idle, BeginTrans, schema
//   changes), after kImplicitCommitRows rows, and when its delay is over
//   (SharedAsyncDelay, or ExclusiveAsyncDelay for a file opened
//   exclusively), by the program's next call or by the engine's own thread
//   when the program makes none. A crash of the process loses at most the
//   rows of the implicit transaction still open: rows younger than the delay,
//   at most kImplicitCommitRows of them.
// - the levels of BeginTrans cost nothing until the first write; that write
//   opens the transaction and a savepoint per level; levels begun later are
//   savepoints at once. CommitTrans of the outermost level commits.
//
// Reads hold nothing between calls for long: a cursor keeps its statement
// stepping during a burst of moves, and gives its snapshot up (OpenRead)
// before the session writes, at every commit, and once the snapshot is
// older than SharedAsyncDelay (the clock is read every kMovesPerClockCheck
// moves, or by the engine's thread when the program makes no call); it then
// re-positions by its key at its next move and sees other sessions' commits.
// A file opened exclusively has no other writer, and its reads are kept.
//
// Version() changes whenever data may have changed under a cursor (a write,
// a rollback, a schema change); cursors re-position when it moved.
//
// The schema: table definitions are read once per schema generation. The
// generation moves with every schema change of this connection, with a
// rollback that undid one, and when SQLite's schema cookie (PRAGMA
// schema_version) shows another connection's: the cookie is read when the
// write lock is taken, when a table's definition is asked for and after
// rollbacks. While this connection holds the write lock no other connection
// can change the schema, so the definitions that writes rely on are the
// file's own for the whole transaction (RowWriter.h).
//
// Opening: the name became a path (DatabasePath.h); a file that is no
// database is refused untouched (DatabaseFormat.h) and the companions of
// the file are looked at first (Companions.h). Creating: the new file is
// written whole under its name (NewDatabaseFile.h), then opened and given
// what differs from a new file's defaults; when any of that fails, what the
// create made is removed again and nothing else.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/session/ImplicitCommit.h"
#include "engine/session/RowLocks.h"
#include "engine/session/FileLinkModule.h"
#include "engine/session/RowWriter.h"
#include "engine/session/WriteBehind.h"
#include "engine/storage/BlobReader.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/DatabasePath.h"
#include "engine/storage/Sqlite.h"

namespace engine {

class Session;

// A cursor's statement, which may hold a read snapshot of the connection.
class OpenRead {
 public:
  // Resets the statement; the cursor re-positions by its key when it moves.
  virtual void ReleaseRead() = 0;
  // The connection's read grew old (SharedAsyncDelay), so that its session
  // may see other sessions' commits: a cursor that must go on seeing the
  // rows of its start (a snapshot) keeps its read.
  virtual void ReadGrewOld() { ReleaseRead(); }

 protected:
  OpenRead() = default;
  ~OpenRead() = default;
};

class DatabaseFile : public std::enable_shared_from_this<DatabaseFile>, public LinkingConnection {
 public:
  static constexpr int kImplicitCommitRows = engine::kImplicitCommitRows;
  static constexpr int kMovesPerClockCheck = 256;

  enum class OpenMode { Create, Open };
  // initialize, for a new file, writes what differs from the image's
  // catalog; it runs as a schema change.
  DatabaseFile(Session& session, const DatabasePath& path, OpenMode mode, bool exclusive, bool readOnly,
               const std::function<void(Catalog&)>& initialize);
  DatabaseFile(const DatabaseFile&) = delete;
  DatabaseFile& operator=(const DatabaseFile&) = delete;
  ~DatabaseFile();

  Session& Owner() const { return session_; }
  bool ReadOnly() const { return readOnly_; }
  // This connection serves a Database of its session opened on the file
  // (device, inode) with readOnly asked.
  bool Serves(dev_t device, ino_t inode, bool readOnly) const {
    return !exclusive_ && device == device_ && inode == inode_ && (readOnly || !readOnly_);
  }

  // The name RowLocks knows a row of table by.
  RowLocks::Row RowName(const std::string& table, std::int64_t rowid) const;

  // A statement on the connection that writes held rows before it steps.
  Statement Prepare(std::string_view sql) { return Statement(connection_.get(), sql, writer_.Held()); }
  // Writes held rows (before SQL that does not go through Prepare).
  void Settle() { writer_.Settle(); }
  // The catalog, read at the latest commit (held rows written first).
  Catalog& GetCatalog();
  // The schema of a user table at the latest commit; null when there is no
  // such table.
  const TableSchema* Table(const std::string& name);
  std::int64_t RowCount(const std::string& table);
  // How many different keys index has among table's rows (an index that
  // ignores Nulls counts no key of a Null).
  std::int64_t DistinctCount(const std::string& table, const IndexDef& index);
  // A stored text or blob read in pieces (BlobReader.h), held rows written
  // first; the reader must go before the call that opened it returns.
  BlobReader OpenBlob(const BlobAddress& at);
  // The file stores text as UTF-8 (its encoding, read once), so a text's
  // stored bytes are its UTF-8; another program's file may store UTF-16.
  bool StoresUtf8();
  // Moves whenever the cached definitions were dropped; Current... first
  // looks whether another connection changed the schema.
  std::uint64_t SchemaGeneration() const { return schemaGeneration_; }
  std::uint64_t CurrentSchemaGeneration() {
    RefreshSchema();
    return schemaGeneration_;
  }

  // Inserts, updates and deletes: the one owner of writes.
  RowWriter& Writer() { return writer_; }

  // Cursors: register while they live; BeginRead before a statement that
  // starts a read; ReadStillFresh before each step of a statement already
  // reading (false: the snapshot was given up, re-position).
  std::uint64_t Version() const { return version_; }
  void AddReader(OpenRead* reader) { readers_.push_back(reader); }
  void RemoveReader(OpenRead* reader);
  void BeginRead();
  bool ReadStillFresh() { return --movesBeforeClock_ > 0 || CheckReadAge(); }
  // From ReadGrewOld: the reader keeps its read (a walk through a long
  // value by pieces, TableCursor.h), which is aged again from now.
  void KeepRead();

  // Commits the implicit transaction (reports a failure kept for the
  // session first).
  void FlushImplicit();
  // Runs a schema change in a transaction of its own (a savepoint inside an
  // explicit transaction), committed at once outside one.
  void ChangeSchema(const std::function<void(Catalog&)>& change);
  // Runs a change of rows by SQL (Execute) the same way: implicit work is
  // committed first, the change is undone whole when it throws, and it is
  // committed at once outside an explicit transaction.
  void ChangeRows(const std::function<void()>& change);

  // SQL a caller handed over, prepared with the engine's own tables
  // (MSysDao...) out of its reach: naming one gives 3112. SQLite's other
  // failures throw as Statement's do.
  Statement PrepareUserSql(std::string_view sql);
  // A statement of PrepareUserSql's that its user is done with: kept (a
  // few, the latest) for the next PrepareUserSql of the same text, which a
  // query run again asks for.
  void RecycleUserSql(Statement statement);

  // Links to other files (FileLinkModule.h) join the workspace's transaction.
  bool InExplicitTransaction() const override { return depth_ > 0; }

  // Levels of the workspace's transaction (Session.h calls them).
  void JoinLevels(int depth) { depth_ = depth; }
  void BeginLevel();
  void CommitLevel();
  void RollbackLevel();

  // Flushes implicit work, rolls back explicit levels, closes the file.
  void Close();

  // The engine's thread, in its turn: commits an overdue implicit
  // transaction, gives up an old snapshot; when the next thing falls due.
  std::optional<SteadyClock::time_point> RunDue(SteadyClock::time_point now);

 private:
  friend class RowWriter;

  // Takes the write lock and opens the transaction, unless open.
  void EnsureWriting() {
    if (!writing_) StartWriting(depth_ == 0);
  }
  void StartWriting(bool implicit);
  // A row was written.
  void Wrote() {
    ++version_;
    if (implicit_ && ++pendingRows_ >= kImplicitCommitRows) CommitImplicit();
  }
  // A write statement failed: SQLite may have rolled the transaction back.
  void WriteFailed();
  void CommitImplicit();
  // The transaction is gone (rolled back by SQLite or here).
  void TransactionEnded();
  void ReleaseReads();
  void ReleaseOldReads();
  bool CheckReadAge();
  int ReadCookie();
  // Sees other connections' schema changes.
  void RefreshSchema();
  // The definition of a table as cached (read when missing); null when
  // there is no such table.
  const TableSchema* CachedTable(const std::string& name);
  bool SchemaCookieHolds() { return ReadCookie() == schemaCookie_; }
  void ForgetSchema(int cookie);
  // change in a transaction of its own; schema: it may change definitions.
  void RunChange(const std::function<void()>& change, bool schema);
  static int WaitForLock(void* file, int tries);
  static int Authorize(void* file, int action, const char* first, const char* second, const char* database,
                       const char* trigger);

  Session& session_;
  Connection connection_;
  RowWriter writer_;
  Catalog catalog_;
  bool readOnly_;
  bool exclusive_;
  dev_t device_ = 0;
  ino_t inode_ = 0;

  bool writing_ = false;   // the write lock is held: a transaction is open
  bool implicit_ = false;  // ... the implicit one
  int pendingRows_ = 0;
  SteadyClock::time_point implicitDue_{};
  int depth_ = 0;       // levels of the workspace's transaction
  int savepoints_ = 0;  // of them, those with a savepoint

  std::vector<OpenRead*> readers_;
  bool reading_ = false;  // a snapshot may be held since readSince_
  SteadyClock::time_point readDue_{};
  int movesBeforeClock_ = kMovesPerClockCheck;
  SteadyClock::time_point waitingSince_{};  // of the lock wait in progress

  std::uint64_t version_ = 1;
  int schemaCookie_ = 0;
  std::uint64_t schemaGeneration_ = 1;
  Statement begin_, commit_, rollback_, cookie_;
  std::map<std::string, TableSchema> tables_;  // by folded name
  bool userSql_ = false;    // PrepareUserSql is preparing
  std::vector<Statement> recycled_;  // RecycleUserSql's, newest last
  std::string refused_;     // the engine's table it refused to name
  std::optional<bool> utf8_;  // StoresUtf8, once read
};

}  // namespace engine
