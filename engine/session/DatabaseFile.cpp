#include "engine/session/DatabaseFile.h"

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
  try {
    throw;
  } catch (const DaoException& e) {
    if (e.Number() == kErrRecordLocked) Throw(dao::errFileInUse, name);
    if (e.Number() == dao::errInvalidOperation || e.Number() == dao::errCannotOpenDatabase)
      Throw(dao::errUnrecognizedFormat, name);
    throw;
  }
}

}  // namespace

DatabaseFile::DatabaseFile(const std::string& name, OpenMode mode, bool exclusive, bool readOnly,
                           const std::function<void(Catalog&)>& initialize)
    : catalog_(nullptr), readOnly_(readOnly) {
  const bool create = mode == OpenMode::Create;
  const DatabasePath path = create ? NewDatabasePath(name) : ExistingDatabasePath(name);
  MadeFile made;
  if (create) {
    RefuseTakenName(path);
    made = WriteNewDatabaseFile(path);
  } else {
    RefuseUnrecognizedFormat(path);
    RefuseForeignCompanions(path);
  }
  const FileAccess access = create ? NewFileAccess(path) : ChooseFileAccess(path, readOnly);
  readOnly_ = access.readOnly;
  try {
    connection_ = Connection(access.name, access.flags | SQLITE_OPEN_NOMUTEX);
    batch_.Attach(connection_.get());
    catalog_ = Catalog(connection_.get());
    sqlite3_busy_timeout(connection_.get(), 1000);
    if (exclusive) connection_.Exec("PRAGMA locking_mode=EXCLUSIVE");
    // Reading the schema proves the file is a database. Another program's
    // file gets the engine's tables only when a definition changes (Catalog.h).
    catalog_.Exists();
    if (!readOnly_) {
      connection_.Exec("PRAGMA journal_mode=WAL");
      connection_.Exec("PRAGMA synchronous=NORMAL");
    }
    if (exclusive) connection_.Exec(readOnly_ ? "BEGIN; SELECT count(*) FROM sqlite_master; COMMIT"
                                             : "BEGIN EXCLUSIVE; COMMIT");
    begin_ = Statement(connection_.get(), "BEGIN");
    commit_ = Statement(connection_.get(), "COMMIT");
    if (create && initialize) ChangeSchema(initialize);
  } catch (...) {
    begin_ = Statement();
    commit_ = Statement();
    batch_.Finalize();
    connection_.Close();
    if (create) RemoveNewDatabaseFile(path, made);
    RethrowOpenFailure(name);
  }
}

DatabaseFile::~DatabaseFile() {
  try {
    Close();
  } catch (...) {
    // Closing never throws out of a destructor; the connection is gone anyway.
  }
}

void DatabaseFile::BeginImplicit() {
  if (readOnly_) Throw(dao::errReadOnly);
  if (depth_ == 0 && !implicitOpen_) {
    begin_.Reset();
    begin_.Run();
    implicitOpen_ = true;
    pendingRows_ = 0;
  }
}

void DatabaseFile::FlushImplicit() {
  Settle();
  if (!implicitOpen_) return;
  commit_.Reset();
  commit_.Run();
  commit_.Reset();
  implicitOpen_ = false;
  pendingRows_ = 0;
}

const TableSchema* DatabaseFile::Table(const std::string& name) {
  std::string key = name;
  for (char& c : key) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  auto found = tables_.find(key);
  if (found == tables_.end()) {
    Settle();
    auto schema = catalog_.LoadTable(name);
    if (!schema) return nullptr;
    found = tables_.emplace(std::move(key), std::move(*schema)).first;
  }
  return &found->second;
}

void DatabaseFile::ChangeSchema(const std::function<void(Catalog&)>& change) {
  if (readOnly_) Throw(dao::errReadOnly);
  tables_.clear();
  FlushImplicit();
  batch_.Finalize();
  connection_.Exec("SAVEPOINT dao_schema");
  try {
    change(catalog_);
  } catch (...) {
    sqlite3_exec(connection_.get(), "ROLLBACK TO dao_schema; RELEASE dao_schema", nullptr, nullptr, nullptr);
    ++version_;
    throw;
  }
  connection_.Exec("RELEASE dao_schema");
  ++version_;
}

void DatabaseFile::BeginLevel() {
  if (depth_ >= kMaxDepth) Throw(dao::errTooManyTransactions);
  FlushImplicit();
  connection_.Exec("SAVEPOINT dao_level" + std::to_string(depth_ + 1));
  ++depth_;
}

void DatabaseFile::CommitLevel() {
  if (depth_ == 0) Throw(dao::errNoTransaction);
  Settle();
  connection_.Exec("RELEASE dao_level" + std::to_string(depth_));
  --depth_;
}

void DatabaseFile::RollbackLevel() {
  if (depth_ == 0) Throw(dao::errNoTransaction);
  // Rows held back were all added at this level: they go with it.
  batch_.Discard();
  const std::string name = "dao_level" + std::to_string(depth_);
  connection_.Exec("ROLLBACK TO " + name + "; RELEASE " + name);
  --depth_;
  ++version_;
}

void DatabaseFile::Close() {
  if (!connection_) return;
  begin_ = Statement();
  try {
    FlushImplicit();
  } catch (...) {
    batch_.Finalize();
    commit_ = Statement();
    connection_.Close();
    throw;
  }
  batch_.Finalize();
  commit_ = Statement();
  if (depth_ > 0) {
    sqlite3_exec(connection_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    depth_ = 0;
  }
  connection_.Close();
}

}  // namespace engine
