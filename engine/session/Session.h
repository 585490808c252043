// Session: what a workspace is to the engine. Its transactions span every
// file it has open, and the Databases it opens on one file share one
// connection (DatabaseFile), so each sees the other's uncommitted work and
// one BeginTrans ... CommitTrans writes through both. Different sessions
// (other workspaces, other processes) have connections of their own and
// see what was committed.
//
// Files are told apart by device and inode, whatever name opened them. A
// Database opened exclusively has a connection of its own, which no other
// Database shares; a Database that asks to write does not join a connection
// opened only for reading.
//
// Failures that no call could report when they happened (the engine's own
// commit of an idle session, the last Release of an object whose close
// failed) are kept here and reported by the session's next call that
// reads, writes or ends a transaction (ThrowDeferred), once.
//
// A session, and everything opened in it, is used by one thread at a time.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/session/WriteBehind.h"
#include "engine/storage/Errors.h"

namespace engine {

class Catalog;
class DatabaseFile;

class Session {
 public:
  explicit Session(std::shared_ptr<WriteBehind> engine);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  struct OpenRequest {
    std::string name;
    bool create = false;
    bool exclusive = false;
    bool readOnly = false;
    // A new file: writes what differs from a new file's catalog.
    std::function<void(Catalog&)> initialize;
  };
  // The connection that serves a Database opened with request: the one this
  // session has open on that file when it may serve it, else a new one.
  std::shared_ptr<DatabaseFile> Open(const OpenRequest& request);

  // Transactions of the workspace, on every connection (3003 past the fifth
  // level, 3034 for a commit or rollback without one).
  static constexpr int kMaxDepth = 5;
  int Depth() const { return depth_; }
  void BeginLevel();
  void CommitLevel();
  void RollbackLevel();
  // Commits the implicit transaction of every connection.
  void FlushImplicit();

  WriteBehind& Engine() { return *engine_; }
  EngineSettings& Settings() { return engine_->Settings(); }

  void Defer(const DaoException& failure);
  void ThrowDeferred() {
    if (deferred_) ReportDeferred();
  }

  // The engine's thread, in its turn: what is due on the connections now,
  // and when the next thing falls due. A session that waits for a lock
  // (busy) is left alone and looked at again soon.
  std::optional<SteadyClock::time_point> RunDue(SteadyClock::time_point now);
  bool* BusyMark() { return &busy_; }

 private:
  friend class DatabaseFile;
  void Forget(DatabaseFile* file);
  [[noreturn]] void ReportDeferred();

  std::shared_ptr<WriteBehind> engine_;
  std::vector<DatabaseFile*> files_;  // open connections, not owned
  int depth_ = 0;
  bool busy_ = false;
  std::optional<DaoException> deferred_;
};

}  // namespace engine
