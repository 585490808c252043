// CallGate: the program's calls into the engine and the engine's own
// background work (WriteBehind) take turns.
//
// The engine's objects belong to the thread that calls them: a session's
// connection, cursors and held rows are never locked, and every call runs
// on them alone. Work the engine does by itself (committing an idle
// session's overdue implicit transaction, giving up an old read snapshot)
// therefore runs only while no program thread is inside a call: the engine
// waits for the calls in progress to end, and a call that begins meanwhile
// waits for that work to end.
//
// The program's side is the hot one (every COM call enters and leaves), so
// it is asymmetric: a call stores its thread's depth and loads one flag;
// the engine's side pays for the ordering with membarrier(2), which makes
// every thread of the process pass a full barrier. Where the kernel does
// not offer it, the program's store is sequentially consistent instead.
//
// A call that waits for another session's lock (SQLite's busy handler)
// pauses its turn (Pause), so that the engine can commit the other
// session meanwhile; the waiting session is marked busy and left alone.
//
// After fork() the child, which has one thread, starts with the gate open.
#pragma once

#include <atomic>

namespace engine {

namespace callgate_internal {

// The calls of this thread in progress (nested calls count too); a thread
// that never called is not on the engine's list yet.
inline constexpr int kUnlisted = -1;
[[gnu::tls_model("initial-exec")]] extern constinit thread_local std::atomic<int> depth;
extern std::atomic<bool> engineTurn;  // the engine works or waits to
extern bool asymmetric;               // membarrier(2) is in use

// Puts this thread on the engine's list (its depth becomes 0).
void ListThread();
// The engine holds or wants its turn: gives the depth back and waits.
void WaitForEngine(int calls);

inline void Begin(int calls) {
  if (asymmetric) {
    depth.store(calls, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
  } else {
    depth.store(calls, std::memory_order_seq_cst);
  }
  if (engineTurn.load(asymmetric ? std::memory_order_relaxed : std::memory_order_seq_cst)) [[unlikely]]
    WaitForEngine(calls);
}

}  // namespace callgate_internal

class CallGate {
 public:
  // One call of the program into the engine, for its scope.
  class Call {
   public:
    Call() {
      using namespace callgate_internal;
      const int calls = depth.load(std::memory_order_relaxed);
      if (calls > 0) {
        depth.store(calls + 1, std::memory_order_relaxed);
        return;
      }
      if (calls == kUnlisted) [[unlikely]]
        ListThread();
      Begin(1);
    }
    ~Call() {
      using namespace callgate_internal;
      depth.store(depth.load(std::memory_order_relaxed) - 1, std::memory_order_release);
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
  };

  // Inside a call that waits (for a lock), lets the engine take its turn;
  // *busy is true meanwhile, and the engine leaves alone what it marks.
  // Outside a call it does nothing.
  class Pause {
   public:
    explicit Pause(bool* busy);
    ~Pause();
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

   private:
    bool* busy_;
    int calls_;
  };

  // The engine's turn: Acquire waits until no call is in progress (false,
  // and no turn, when cancel became true first); calls that begin wait
  // until Release.
  class EngineTurn {
   public:
    EngineTurn() = default;
    ~EngineTurn() { Release(); }
    EngineTurn(const EngineTurn&) = delete;
    EngineTurn& operator=(const EngineTurn&) = delete;
    bool Acquire(const std::atomic<bool>& cancel);
    void Release();

   private:
    bool held_ = false;
  };
};

}  // namespace engine
