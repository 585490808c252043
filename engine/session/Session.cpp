/*
 * Keeps a workspace's connections and its stack of transaction levels in step. Open finds or makes
 * the DatabaseFile for a request and records it in files_. The level calls apply each change to
 * every recorded file. A failure that no call could report waits in deferred_ until ThrowDeferred
 * throws it. depth_ counts the session's open levels.
 */
#include "engine/session/Session.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>

#include "engine/session/DatabaseFile.h"
#include "engine/storage/DatabasePath.h"

namespace engine {
namespace {

// Runs step on every file; the first failure is thrown once all ran.
template <class Step>
void OnEach(const std::vector<DatabaseFile*>& files, Step&& step) {
  std::exception_ptr first;
  // Loops over a copy, so a step that changes files_ cannot break the iteration; a failing step
  // does not stop the steps after it.
  for (DatabaseFile* file : std::vector<DatabaseFile*>(files)) {
    try {
      step(*file);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

}  // namespace

Session::Session(std::shared_ptr<WriteBehind> engine) : engine_(std::move(engine)) { engine_->Add(this); }

Session::~Session() { engine_->Remove(this); }

std::shared_ptr<DatabaseFile> Session::Open(const OpenRequest& request) {
  ThrowDeferred();
  std::shared_ptr<DatabaseFile> file;
  if (request.create) {
    file = std::make_shared<DatabaseFile>(*this, NewDatabasePath(request.name), DatabaseFile::OpenMode::Create,
                                          request.exclusive, request.readOnly, request.initialize);
  } else {
    const DatabasePath path = ExistingDatabasePath(request.name);
    struct stat status {};
    // An exclusive request never shares. Otherwise any open connection on the same device and
    // inode that Serves the request is reused. When stat fails, a new connection is made.
    if (!request.exclusive && ::stat(path.file.c_str(), &status) == 0) {
      for (DatabaseFile* open : files_)
        if (open->Serves(status.st_dev, status.st_ino, request.readOnly)) return open->shared_from_this();
    }
    file = std::make_shared<DatabaseFile>(*this, path, DatabaseFile::OpenMode::Open, request.exclusive,
                                          request.readOnly, nullptr);
  }
  file->JoinLevels(depth_);
  files_.push_back(file.get());
  return file;
}

void Session::Forget(DatabaseFile* file) { std::erase(files_, file); }

void Session::BeginLevel() {
  if (depth_ >= kMaxDepth) Throw(dao::errTooManyTransactions);
  ThrowDeferred();
  std::size_t begun = 0;
  try {
    // begun counts the files whose level started, so a failure rolls back exactly those, and
    // depth_ rises only when every file took the level.
    for (; begun < files_.size(); ++begun) files_[begun]->BeginLevel();
  } catch (...) {
    for (std::size_t i = 0; i < begun; ++i) {
      try {
        files_[i]->RollbackLevel();
      } catch (...) {
        // The level held nothing yet; the failure that matters is the first.
      }
    }
    throw;
  }
  ++depth_;
}

void Session::CommitLevel() {
  if (depth_ == 0) Throw(dao::errNoTransaction);
  // depth_ drops before the files commit, so a file that fails to commit still leaves the session
  // one level lower.
  --depth_;
  OnEach(files_, [](DatabaseFile& file) { file.CommitLevel(); });
  ThrowDeferred();
}

void Session::RollbackLevel() {
  if (depth_ == 0) Throw(dao::errNoTransaction);
  --depth_;
  OnEach(files_, [](DatabaseFile& file) { file.RollbackLevel(); });
}

void Session::FlushImplicit() {
  OnEach(files_, [](DatabaseFile& file) { file.FlushImplicit(); });
  ThrowDeferred();
}

void Session::Defer(const DaoException& failure) {
  if (!deferred_) deferred_ = failure;
}

void Session::ReportDeferred() {
  // Cleared before the throw, so each deferred failure is reported once.
  const DaoException failure = *deferred_;
  deferred_.reset();
  throw failure;
}

std::optional<SteadyClock::time_point> Session::RunDue(SteadyClock::time_point now) {
  // A busy session is looked at again 1 ms later. Otherwise the result is the earliest due time
  // among the files, or nothing when none has one.
  if (busy_) return now + std::chrono::milliseconds(1);
  std::optional<SteadyClock::time_point> next;
  for (DatabaseFile* file : files_) {
    if (const auto due = file->RunDue(now)) next = next ? std::min(*next, *due) : *due;
  }
  return next;
}

}  // namespace engine
