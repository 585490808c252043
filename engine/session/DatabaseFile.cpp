/*
 * Holds one session's SQLite connection to a database file, and runs that session's reads, writes
 * and schema changes on it. Writes take the file's lock with BEGIN IMMEDIATE, and nested
 * BeginTrans levels become savepoints named by LevelName. A change outside any level commits as
 * its own transaction, while an implicit transaction stays open until RunDue finds it due. Cursors
 * listed in readers_ give up their read snapshots before a write and when a read grows old. After
 * transaction edges the schema cookie is compared, and a change drops cached table definitions and
 * recycled statements.
 */
#include "engine/session/DatabaseFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <thread>

#include "engine/replication/Replica.h"
#include "engine/session/CallGate.h"
#include "engine/session/Session.h"
#include "engine/sql/FieldRules.h"
#include "engine/sql/Functions.h"
#include "engine/storage/Companions.h"
#include "engine/storage/DatabaseFormat.h"
#include "engine/storage/DatabasePath.h"
#include "engine/storage/Errors.h"
#include "engine/storage/FileAccess.h"
#include "engine/storage/NewDatabaseFile.h"

namespace engine {
namespace {

// The failure being handled, in the words of an open: a lock is a file in
// use, SQLite's failure to read a file an unrecognized format.
[[noreturn]] void RethrowOpenFailure(const std::string& name) {
  // Rethrows the exception in flight, so this may only be called inside a catch block. An
  // exception that is not a DaoException passes through untouched.
  try {
    throw;
  } catch (const DaoException& e) {
    if (e.Number() == kErrRecordLocked) Throw(dao::errFileInUse, name);
    if (e.Number() == dao::errInvalidOperation || e.Number() == dao::errCannotOpenDatabase)
      Throw(dao::errUnrecognizedFormat, name);
    // Any other DaoException keeps its number and text.
    throw;
  }
}

// LevelName(2) is "dao_level2", the savepoint for the second nested BeginTrans level.
std::string LevelName(int level) { return "dao_level" + std::to_string(level); }

// Lowercases ASCII A to Z only, so "Orders" and "ORDERS" share one key in tables_ and in row-lock
// names; other bytes, including UTF-8 sequences, stay as they are.
std::string Folded(const std::string& name) {
  std::string key = name;
  for (char& c : key) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return key;
}

}  // namespace

DatabaseFile::DatabaseFile(Session& session, const DatabasePath& path, OpenMode mode, bool exclusive, bool readOnly,
                           const std::function<void(Catalog&)>& initialize)
    : session_(session), writer_(*this), catalog_(nullptr), readOnly_(readOnly), exclusive_(exclusive) {
  const bool create = mode == OpenMode::Create;
  MadeFile made;
  if (create) {
    // A new file refuses a taken name before writing an empty database file. made records what was
    // written, so the catch can remove it again.
    RefuseTakenName(path);
    made = WriteNewDatabaseFile(path);
  } else {
    RefuseUnrecognizedFormat(path);
    RefuseForeignCompanions(path);
  }
  const FileAccess access = create ? NewFileAccess(path) : ChooseFileAccess(path, readOnly);
  // The access chosen may differ from what was asked, and readOnly_ follows the access.
  readOnly_ = access.readOnly;
  try {
    // SQLite's connection mutex is left out because each call runs on the session's objects alone
    // under CallGate.
    connection_ = Connection(access.name, access.flags | SQLITE_OPEN_NOMUTEX);
    sqlite3* db = connection_.get();
    writer_.Attach(db);
    catalog_ = Catalog(db);
    // WaitForLock, not a fixed busy timeout, decides how long a locked file is waited for, and it
    // pauses the call gate while it sleeps.
    sqlite3_busy_handler(db, &DatabaseFile::WaitForLock, this);
    sql::SetUpConnection(db);
    sql::RegisterFieldRules(db);
    sqlite3_set_authorizer(db, &DatabaseFile::Authorize, this);
    // In exclusive locking mode SQLite keeps the locks it takes. The transaction below takes the
    // lock at once: a read takes the shared lock on a read-only file, and BEGIN EXCLUSIVE takes
    // the write lock otherwise.
    if (exclusive) connection_.Exec("PRAGMA locking_mode=EXCLUSIVE");
    // Reading the schema proves the file is a database. Another program's
    // file gets the engine's tables only when a definition changes (Catalog.h).
    catalog_.Exists();
    if (!readOnly_) {
      // Switching to WAL writes to the file, so a read-only connection keeps the file's journal
      // mode.
      connection_.Exec("PRAGMA journal_mode=WAL");
      connection_.Exec("PRAGMA synchronous=NORMAL");
    }
    if (exclusive) connection_.Exec(readOnly_ ? "BEGIN; SELECT count(*) FROM sqlite_master; COMMIT"
                                             : "BEGIN EXCLUSIVE; COMMIT");
    // Prepared once, then reset before and after each use so that none keeps a read open.
    begin_ = Statement(db, "BEGIN IMMEDIATE");
    commit_ = Statement(db, "COMMIT");
    rollback_ = Statement(db, "ROLLBACK");
    cookie_ = Statement(db, "PRAGMA schema_version");
    schemaCookie_ = ReadCookie();
    struct stat status {};
    // Device and inode name the file for row locks whatever path opened it. When stat fails they
    // keep their initial values.
    if (::stat(path.file.c_str(), &status) == 0) {
      device_ = status.st_dev;
      inode_ = status.st_ino;
    }
    if (create && initialize) ChangeSchema(initialize);
  } catch (...) {
    // Statements and the writer are dropped before the connection they were prepared on is closed.
    begin_ = Statement();
    commit_ = Statement();
    rollback_ = Statement();
    cookie_ = Statement();
    writer_.Discard();
    writer_.Finalize();
    connection_.Close();
    // Only a file this constructor made is removed.
    if (create) RemoveNewDatabaseFile(path, made);
    RethrowOpenFailure(path.file);
  }
}

DatabaseFile::~DatabaseFile() {
  try {
    Close();
  } catch (const DaoException& failure) {
    // No call is left to report it to: the session's next call does.
    session_.Defer(failure);
  } catch (...) {
    session_.Defer(DaoException(dao::errInvalidOperation, "closing the file failed"));
  }
  // Runs whether or not Close failed, so the session never keeps a pointer to this object.
  session_.Forget(this);
}

void DatabaseFile::RemoveReader(OpenRead* reader) { std::erase(readers_, reader); }

// ---------------------------------------------------------------- schema

int DatabaseFile::ReadCookie() {
  // The first Reset restarts the statement however it was left; the second ends its read on the
  // file.
  cookie_.Reset();
  cookie_.Step();
  const int cookie = static_cast<int>(cookie_.Int64(0));
  cookie_.Reset();
  return cookie;
}

// CachedTable's pointers point into tables_ and are invalid after the clear. schemaGeneration_ and
// version_ each rise by one.
void DatabaseFile::ForgetSchema(int cookie) {
  writer_.Forget();
  tables_.clear();
  // Their columns were read from the old schema (SELECT * among them).
  recycled_.clear();
  ++schemaGeneration_;
  schemaCookie_ = cookie;
  ++version_;
}

void DatabaseFile::RefreshSchema() {
  Settle();
  // Outside a write the cursors give up their snapshots first, so the cookie read sees the latest
  // commit.
  if (!writing_) ReleaseReads();
  const int cookie = ReadCookie();
  if (cookie != schemaCookie_) ForgetSchema(cookie);
}

Catalog& DatabaseFile::GetCatalog() {
  RefreshSchema();
  return catalog_;
}

const TableSchema* DatabaseFile::Table(const std::string& name) {
  RefreshSchema();
  return CachedTable(name);
}

RowLocks::Row DatabaseFile::RowName(const std::string& table, std::int64_t rowid) const {
  return RowLocks::Row{device_, inode_, Folded(table), rowid};
}

const TableSchema* DatabaseFile::CachedTable(const std::string& name) {
  // Lookups in any case share one entry. A table the catalogue lacks returns nullptr and is not
  // cached, so each miss loads again.
  std::string key = Folded(name);
  auto found = tables_.find(key);
  if (found == tables_.end()) {
    Settle();
    auto schema = catalog_.LoadTable(name);
    if (!schema) return nullptr;
    found = tables_.emplace(std::move(key), std::move(*schema)).first;
  }
  return &found->second;
}

std::int64_t DatabaseFile::RowCount(const std::string& table) {
  Settle();
  if (!writing_) ReleaseReads();
  Statement count(connection_.get(), "SELECT count(*) FROM " + QuoteName(table));
  count.Step();
  return count.Int64(0);
}

std::int64_t DatabaseFile::DistinctCount(const std::string& table, const IndexDef& index) {
  Settle();
  if (!writing_) ReleaseReads();
  std::string fields, present;
  // For an index on A and B with ignoreNulls, this builds SELECT count(*) FROM (SELECT DISTINCT A,
  // B FROM T WHERE A IS NOT NULL AND B IS NOT NULL), with names quoted by QuoteName. Without
  // ignoreNulls, combinations holding nulls count as well.
  for (const auto& field : index.fields) {
    fields += (fields.empty() ? "" : ", ") + QuoteName(field.name);
    present += (present.empty() ? " WHERE " : " AND ") + QuoteName(field.name) + " IS NOT NULL";
  }
  Statement count(connection_.get(), "SELECT count(*) FROM (SELECT DISTINCT " + fields + " FROM " + QuoteName(table) +
                                          (index.ignoreNulls ? present : std::string()) + ")");
  count.Step();
  return count.Int64(0);
}

BlobReader DatabaseFile::OpenBlob(const BlobAddress& at) {
  session_.ThrowDeferred();
  Settle();
  return BlobReader(connection_.get(), at);
}

bool DatabaseFile::StoresUtf8() {
  // The encoding is read once and cached in utf8_.
  if (!utf8_) {
    Statement encoding(connection_.get(), "PRAGMA encoding");
    utf8_ = encoding.Step() && encoding.TextAt(0) == "UTF-8";
  }
  return *utf8_;
}

void DatabaseFile::ChangeSchema(const std::function<void(Catalog&)>& change) {
  RunChange(
      [&] {
        change(catalog_);
        // A replicable file's new tables are tracked by the change that
        // made them, so their first rows already get random counters.
        replication::TrackNewTables(catalog_.Db());
      },
      true);
}

void DatabaseFile::ChangeRows(const std::function<void()>& change) { RunChange(change, false); }

void DatabaseFile::RunChange(const std::function<void()>& change, bool schema) {
  if (readOnly_) Throw(dao::errReadOnly);
  // A pending implicit transaction is committed first, so the change never joins rows written
  // implicitly.
  if (implicit_) {
    FlushImplicit();
  } else {
    Settle();
  }
  // Outside BeginTrans the change is a transaction of its own.
  const bool own = !writing_ && depth_ == 0;
  if (!writing_) StartWriting(false);
  if (schema) writer_.Forget();
  // The savepoint lets a failing change be undone alone, leaving the enclosing level's work in
  // place.
  connection_.Exec("SAVEPOINT dao_change");
  ++version_;
  try {
    change();
  } catch (...) {
    sqlite3_exec(connection_.get(), "ROLLBACK TO dao_change; RELEASE dao_change", nullptr, nullptr, nullptr);
    // In its own transaction the whole transaction is rolled back. TransactionEnded resets the
    // state and rereads the cookie.
    if (own) {
      rollback_.Reset();
      sqlite3_step(rollback_.get());
      rollback_.Reset();
      TransactionEnded();
    } else if (schema) {
      // Inside a level, the savepoint rollback may have restored the old schema, so the cached
      // definitions are rebuilt.
      ForgetSchema(ReadCookie());
    }
    throw;
  }
  connection_.Exec("RELEASE dao_change");
  if (own) {
    try {
      commit_.Reset();
      commit_.Run();
      commit_.Reset();
    } catch (...) {
      commit_.Reset();
      // WriteFailed resets the state only when SQLite has already left the transaction.
      WriteFailed();
      throw;
    }
    writing_ = false;
    ReleaseReads();
  }
  if (schema) ForgetSchema(ReadCookie());
}

// ---------------------------------------------------------------- user SQL

Statement DatabaseFile::PrepareUserSql(std::string_view sql) {
  // Searches newest first for a recycled statement with identical text. A match leaves recycled_
  // and is returned unprepared; std::next(it).base() is the forward iterator to the same element.
  for (auto it = recycled_.rbegin(); it != recycled_.rend(); ++it) {
    const char* text = sqlite3_sql(it->get());
    if (!text || sql != text) continue;
    Statement statement = std::move(*it);
    recycled_.erase(std::next(it).base());
    return statement;
  }
  refused_.clear();
  // The authorizer is consulted while the statement is prepared, so it refuses only during this
  // window.
  userSql_ = true;
  try {
    Statement statement(connection_.get(), sql, writer_.Held());
    userSql_ = false;
    return statement;
  } catch (const DaoException&) {
    userSql_ = false;
    // A failure the authorizer caused is reported as a read-permission error naming the table.
    if (!refused_.empty()) Throw(kErrNoReadPermission, "no permission on '" + refused_ + "': the engine's own table");
    throw;
  }
}

void DatabaseFile::RecycleUserSql(Statement statement) {
  constexpr std::size_t kKept = 8;
  // A statement stays with at most eight others; the oldest is evicted from the front.
  if (!statement || !connection_) return;
  statement.Reset();
  // Reset and cleared bindings leave the kept statement holding no read and no old values.
  sqlite3_clear_bindings(statement.get());
  if (recycled_.size() >= kKept) recycled_.erase(recycled_.begin());
  recycled_.push_back(std::move(statement));
}

int DatabaseFile::Authorize(void* file, int action, const char* first, const char*, const char*,
                            const char* trigger) {
  auto* self = static_cast<DatabaseFile*>(file);
  if (!self->userSql_) return SQLITE_OK;
  // The engine's own triggers (a replica's tracking) keep its tables.
  if (trigger && std::string_view(trigger).substr(0, 7) == Catalog::kPrefix) return SQLITE_OK;
  // The table named by each action that names one (SQLite's authorizer
  // arguments): the engine's own tables are not the caller's to use.
  switch (action) {
    case SQLITE_READ:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_DROP_TABLE:
      break;
    default:
      return SQLITE_OK;
  }
  const std::string_view table = first ? first : "";
  // Tables whose first seven characters match Catalog::kPrefix under SameName are refused. Every
  // other table and every unlisted action passes.
  if (table.size() < 7 || !SameName(table.substr(0, 7), Catalog::kPrefix)) return SQLITE_OK;
  // The name is kept for PrepareUserSql's message; SQLITE_DENY makes the prepare fail.
  self->refused_ = table;
  return SQLITE_DENY;
}

// ---------------------------------------------------------------- writes

void DatabaseFile::StartWriting(bool implicit) {
  session_.ThrowDeferred();
  if (readOnly_) Throw(dao::errReadOnly);
  // A snapshot older than another session's commit could not be written
  // on: the cursors give theirs up, and the lock is waited for from none.
  ReleaseReads();
  try {
    // BEGIN IMMEDIATE takes the write lock now, waiting through WaitForLock. A timeout is rethrown
    // with the wait's length.
    begin_.Reset();
    begin_.Run();
    begin_.Reset();
  } catch (const DaoException& e) {
    begin_.Reset();
    if (e.Number() != kErrRecordLocked) throw;
    Throw(kErrRecordLocked, "another session is writing the file (" + e.Detail() + "; waited " +
                                std::to_string(session_.Settings().LockWait().count()) + " ms)");
  }
  writing_ = true;
  try {
    const int cookie = ReadCookie();
    if (cookie != schemaCookie_) ForgetSchema(cookie);
    // BeginLevel makes savepoints only while writing, so levels opened earlier get theirs here:
    // depth_ 2 makes dao_level1, then dao_level2.
    for (int level = 1; level <= depth_; ++level) connection_.Exec("SAVEPOINT " + LevelName(level));
  } catch (...) {
    // A failure after BEGIN undoes the fresh transaction and resets the state.
    sqlite3_exec(connection_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    TransactionEnded();
    throw;
  }
  savepoints_ = depth_;
  implicit_ = implicit;
  if (implicit) {
    pendingRows_ = 0;
    // An implicit transaction falls due AsyncDelay from now, and the engine is woken by then to
    // commit it.
    implicitDue_ = SteadyClock::now() + session_.Settings().AsyncDelay(exclusive_);
    session_.Engine().WakeBy(implicitDue_);
  }
}

void DatabaseFile::WriteFailed() {
  // Autocommit being on means SQLite already rolled the transaction back. Otherwise the
  // transaction stays open.
  if (writing_ && sqlite3_get_autocommit(connection_.get())) TransactionEnded();
}

void DatabaseFile::TransactionEnded() {
  writer_.Discard();
  writing_ = false;
  implicit_ = false;
  pendingRows_ = 0;
  savepoints_ = 0;
  ++version_;
  ReleaseReads();
  // A rollback may have undone a schema change.
  const int cookie = ReadCookie();
  if (cookie != schemaCookie_) ForgetSchema(cookie);
}

void DatabaseFile::CommitImplicit() {
  if (!implicit_) {
    Settle();
    return;
  }
  // Rows that could be written are committed even when one was refused.
  std::optional<DaoException> refused;
  try {
    Settle();
  } catch (const DaoException& e) {
    // Inside a transaction, Settle's error is held and the commit goes ahead; the error is
    // rethrown after the commit.
    if (!writing_) throw;
    refused = e;
  }
  try {
    commit_.Reset();
    commit_.Run();
    commit_.Reset();
  } catch (...) {
    commit_.Reset();
    // The transaction is rolled back only if SQLite has not already ended it.
    if (!sqlite3_get_autocommit(connection_.get())) {
      rollback_.Reset();
      sqlite3_step(rollback_.get());
      rollback_.Reset();
    }
    TransactionEnded();
    throw;
  }
  writing_ = false;
  implicit_ = false;
  pendingRows_ = 0;
  ReleaseReads();
  if (refused) throw *refused;
}

void DatabaseFile::FlushImplicit() {
  CommitImplicit();
  // A failure deferred by the engine's background work is raised with this call too.
  session_.ThrowDeferred();
}

// ---------------------------------------------------------------- levels

void DatabaseFile::BeginLevel() {
  if (implicit_) {
    CommitImplicit();
  } else {
    Settle();
  }
  // Outside a write only depth_ rises; StartWriting makes the savepoint later.
  if (writing_) {
    connection_.Exec("SAVEPOINT " + LevelName(depth_ + 1));
    ++savepoints_;
  }
  ++depth_;
}

void DatabaseFile::CommitLevel() {
  std::optional<DaoException> refused;
  try {
    Settle();
  } catch (const DaoException& e) {
    // Outside a write, a Settle failure still closes the level before it propagates.
    if (!writing_) {
      --depth_;
      throw;
    }
    refused = e;
  }
  if (writing_) {
    try {
      connection_.Exec("RELEASE " + LevelName(depth_));
      --savepoints_;
      // Releasing the outermost level commits the whole transaction.
      if (depth_ == 1) {
        commit_.Reset();
        commit_.Run();
        commit_.Reset();
        writing_ = false;
        ReleaseReads();
      }
    } catch (...) {
      commit_.Reset();
      --depth_;
      // Any failure here rolls back the whole transaction, not only this level.
      sqlite3_exec(connection_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      TransactionEnded();
      throw;
    }
  }
  --depth_;
  if (refused) throw *refused;
}

void DatabaseFile::RollbackLevel() {
  // Rows held back were all added at this level: they go with it.
  writer_.Discard();
  ReleaseReads();
  if (writing_) {
    try {
      const std::string name = LevelName(depth_);
      connection_.Exec("ROLLBACK TO " + name + "; RELEASE " + name);
      --savepoints_;
      // Rolling back the outermost level ends the transaction, and TransactionEnded rereads the
      // cookie.
      if (depth_ == 1) {
        rollback_.Reset();
        rollback_.Run();
        rollback_.Reset();
        --depth_;
        TransactionEnded();
        return;
      }
    } catch (...) {
      --depth_;
      sqlite3_exec(connection_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      TransactionEnded();
      throw;
    }
  }
  --depth_;
  ++version_;
  // The level may have held a schema change.
  const int cookie = ReadCookie();
  if (cookie != schemaCookie_) ForgetSchema(cookie);
}

// ---------------------------------------------------------------- reads

void DatabaseFile::BeginRead() {
  session_.ThrowDeferred();
  // Reads are not timed during a write or on an exclusive file.
  if (reading_ || writing_ || exclusive_) return;
  reading_ = true;
  movesBeforeClock_ = kMovesPerClockCheck;
  readDue_ = SteadyClock::now() + session_.Settings().AsyncDelay(false);
  session_.Engine().WakeBy(readDue_);
}

bool DatabaseFile::CheckReadAge() {
  movesBeforeClock_ = kMovesPerClockCheck;
  // True while the read is younger than readDue_; false once old reads have been released.
  if (!reading_ || writing_ || SteadyClock::now() < readDue_) return true;
  ReleaseOldReads();
  // A reader may have renewed its read during ReadGrewOld, so the engine is woken for the new due
  // time.
  if (reading_) session_.Engine().WakeBy(readDue_);
  return false;
}

void DatabaseFile::ReleaseReads() {
  for (OpenRead* reader : readers_) reader->ReleaseRead();
  reading_ = false;
}

void DatabaseFile::ReleaseOldReads() {
  reading_ = false;
  for (OpenRead* reader : readers_) reader->ReadGrewOld();
}

void DatabaseFile::KeepRead() {
  reading_ = true;
  movesBeforeClock_ = kMovesPerClockCheck;
  readDue_ = SteadyClock::now() + session_.Settings().AsyncDelay(false);
}

int DatabaseFile::WaitForLock(void* context, int tries) {
  auto* file = static_cast<DatabaseFile*>(context);
  const SteadyClock::time_point now = SteadyClock::now();
  if (tries == 0) file->waitingSince_ = now;
  // Returning 0 makes SQLite give up with a busy error. tries starts at 0 for each wait, which
  // marks the wait's start.
  if (now - file->waitingSince_ >= file->session_.Settings().LockWait()) return 0;
  // The engine may commit another session meanwhile (the one whose lock
  // this waits for, when it is of this process); this session stays as it
  // is.
  const CallGate::Pause pause(file->session_.BusyMark());
  // The first 20 tries sleep 1 ms each and later ones 5 ms, so a 100 ms LockWait takes about 20 +
  // 16 tries.
  std::this_thread::sleep_for(std::chrono::milliseconds(tries < 20 ? 1 : 5));
  return 1;
}

// ---------------------------------------------------------------- ends

std::optional<SteadyClock::time_point> DatabaseFile::RunDue(SteadyClock::time_point now) {
  std::optional<SteadyClock::time_point> next;
  if (implicit_) {
    if (now >= implicitDue_) {
      try {
        CommitImplicit();
      } catch (const DaoException& failure) {
        // The engine has no caller to report to, so the failure waits for the session's next call.
        session_.Defer(failure);
      } catch (...) {
        session_.Defer(DaoException(dao::errInvalidOperation, "the delayed commit failed"));
      }
    } else {
      next = implicitDue_;
    }
  }
  // Returns the earliest time this file needs the engine again, or nullopt when nothing is
  // pending.
  if (reading_ && !writing_ && now >= readDue_) ReleaseOldReads();
  // A reader may have kept its read (KeepRead).
  if (reading_ && !writing_) next = next ? std::min(*next, readDue_) : readDue_;
  return next;
}

void DatabaseFile::Close() {
  if (!connection_) return;
  // A commit failure is kept so that the rest of Close still runs. It is rethrown once the
  // connection has closed, ahead of any deferred failure.
  std::exception_ptr failure;
  try {
    CommitImplicit();
  } catch (...) {
    failure = std::current_exception();
  }
  writer_.Discard();
  if (writing_) {
    // Explicit levels still open: their work is rolled back.
    sqlite3_exec(connection_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    writing_ = false;
  }
  depth_ = 0;
  savepoints_ = 0;
  ReleaseReads();
  writer_.Finalize();
  recycled_.clear();
  begin_ = Statement();
  commit_ = Statement();
  rollback_ = Statement();
  cookie_ = Statement();
  connection_.Close();
  if (failure) std::rethrow_exception(failure);
  session_.ThrowDeferred();
}

}  // namespace engine
