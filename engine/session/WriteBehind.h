// WriteBehind: one engine's settings and the thread that finishes its
// sessions' work when the program makes no call.
//
// Outside BeginTrans a session's writes join an implicit transaction
// (DatabaseFile.h), which is committed at the latest when its delay is
// over: SharedAsyncDelay for a file opened shared (50 ms, as DAO), so that
// other sessions see the rows soon, ExclusiveAsyncDelay for one opened
// exclusively (2000 ms). A read snapshot that a shared file's cursors hold
// is given up after SharedAsyncDelay, so that the session sees other
// sessions' commits. The program's own calls do this at the call after the
// delay; when it makes none, this object's thread does, in the engine's
// turn (CallGate.h): a call that begins meanwhile waits for that work.
//
// Another session's write lock is waited for LockRetry times LockDelay
// milliseconds (20 x 100 ms) before the write gives 3260.
//
// The settings are DBEngine's (SetDataAccessOption with DAO's SetOption
// numbers, EngineObject.h); they hold for the engine's sessions from their
// next use on.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace engine {

class Session;

using SteadyClock = std::chrono::steady_clock;

struct EngineSettings {
  std::atomic<int> sharedAsyncDelay{50};       // milliseconds
  std::atomic<int> exclusiveAsyncDelay{2000};  // milliseconds
  std::atomic<int> lockRetry{20};              // tries
  std::atomic<int> lockDelay{100};             // milliseconds per try
  // The cost of a password's hash (Secrets.h): libsodium's INTERACTIVE.
  std::atomic<int> hashOperations{2};
  std::atomic<int> hashMemoryKiB{65536};
  // The delay after a failed login, times the failures in a row of its
  // user name (Logins.h).
  std::atomic<int> loginDelay{200};  // milliseconds

  std::chrono::milliseconds AsyncDelay(bool exclusive) const {
    return std::chrono::milliseconds((exclusive ? exclusiveAsyncDelay : sharedAsyncDelay).load(std::memory_order_relaxed));
  }
  std::chrono::milliseconds LockWait() const {
    return std::chrono::milliseconds(static_cast<long long>(lockRetry.load(std::memory_order_relaxed)) *
                                     lockDelay.load(std::memory_order_relaxed));
  }
};

class WriteBehind {
 public:
  WriteBehind() = default;
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;
  // Stops the thread (any call may be in progress).
  ~WriteBehind();

  EngineSettings& Settings() { return settings_; }

  void Add(Session* session);
  void Remove(Session* session);
  // Something of a session falls due at `due`: the thread wakes by then.
  void WakeBy(SteadyClock::time_point due);
  // Idle: every session commits its implicit transaction now. The first
  // failure is thrown once all were tried.
  void FlushAll();

 private:
  void Run();

  EngineSettings settings_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Session*> sessions_;  // not owned; each removes itself
  std::optional<SteadyClock::time_point> due_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;  // started by the first WakeBy
};

}  // namespace engine
