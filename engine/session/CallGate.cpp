#include "engine/session/CallGate.h"

#include <linux/membarrier.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace engine {
namespace callgate_internal {

[[gnu::tls_model("initial-exec")]] constinit thread_local std::atomic<int> depth{kUnlisted};
std::atomic<bool> engineTurn{false};
bool asymmetric = false;

namespace {

std::mutex turnMutex;  // held by the engine for its turn
std::mutex listMutex;  // guards threads
std::vector<std::atomic<int>*> threads;  // the depth of every thread that called

bool RegisterMembarrier() {
  const long commands = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
  if (commands < 0 || (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0) return false;
  return syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
}

// Every thread of the process passes a full barrier.
void ProcessBarrier() {
  if (asymmetric) syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
}

// Takes the thread off the list when it ends. Touched only by a thread's
// first call.
struct ThreadEnd {
  bool listed = false;
  ~ThreadEnd() {
    if (!listed) return;
    std::lock_guard lock(listMutex);
    std::erase(threads, &depth);
    depth.store(kUnlisted, std::memory_order_relaxed);
  }
};
thread_local ThreadEnd threadEnd;

bool AnyCallInProgress() {
  std::lock_guard lock(listMutex);
  for (const std::atomic<int>* calls : threads)
    if (calls->load(std::memory_order_seq_cst) > 0) return true;
  return false;
}

// The child of fork() has one thread, which makes no call now: the gate
// opens, and that thread alone stays on the list.
void ResetInChild() {
  new (&turnMutex) std::mutex;
  new (&listMutex) std::mutex;
  engineTurn.store(false, std::memory_order_relaxed);
  const bool listed = depth.load(std::memory_order_relaxed) != kUnlisted;
  // The vector's memory stays the parent's, which the child owns as well.
  threads.clear();
  if (listed) threads.push_back(&depth);
  asymmetric = RegisterMembarrier();
}

struct Setup {
  Setup() {
    asymmetric = RegisterMembarrier();
    pthread_atfork(nullptr, nullptr, ResetInChild);
  }
} setup;

}  // namespace

void ListThread() {
  ThreadEnd& end = threadEnd;
  std::lock_guard lock(listMutex);
  threads.push_back(&depth);
  end.listed = true;
  depth.store(0, std::memory_order_relaxed);
}

void WaitForEngine(int calls) {
  do {
    depth.store(0, std::memory_order_release);
    { std::lock_guard turn(turnMutex); }
    if (asymmetric) {
      depth.store(calls, std::memory_order_relaxed);
      std::atomic_signal_fence(std::memory_order_seq_cst);
    } else {
      depth.store(calls, std::memory_order_seq_cst);
    }
  } while (engineTurn.load(asymmetric ? std::memory_order_relaxed : std::memory_order_seq_cst));
}

}  // namespace callgate_internal

using namespace callgate_internal;

CallGate::Pause::Pause(bool* busy) : busy_(busy), calls_(depth.load(std::memory_order_relaxed)) {
  if (calls_ <= 0) {
    busy_ = nullptr;
    return;
  }
  *busy_ = true;
  depth.store(0, std::memory_order_release);
}

CallGate::Pause::~Pause() {
  if (!busy_) return;
  Begin(calls_);
  *busy_ = false;
}

bool CallGate::EngineTurn::Acquire(const std::atomic<bool>& cancel) {
  if (held_) return true;
  turnMutex.lock();
  engineTurn.store(true, std::memory_order_seq_cst);
  ProcessBarrier();
  auto pause = std::chrono::microseconds(50);
  while (AnyCallInProgress()) {
    if (cancel.load(std::memory_order_acquire)) {
      engineTurn.store(false, std::memory_order_release);
      turnMutex.unlock();
      return false;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(2000));
  }
  std::atomic_thread_fence(std::memory_order_acquire);
  held_ = true;
  return true;
}

void CallGate::EngineTurn::Release() {
  if (!held_) return;
  held_ = false;
  engineTurn.store(false, std::memory_order_release);
  turnMutex.unlock();
}

}  // namespace engine
