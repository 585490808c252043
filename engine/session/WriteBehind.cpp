/*
 * Runs one background thread per engine that completes its sessions' due work when the program
 * makes no calls. Sessions register with Add and Remove. WakeBy records the earliest due time and
 * starts the thread on first use. Run sleeps until that time, takes the engine's turn, then asks
 * each session for its work and its next due time.
 */
#include "engine/session/WriteBehind.h"

#include <algorithm>
#include <exception>

#include "engine/session/CallGate.h"
#include "engine/session/Session.h"

namespace engine {

WriteBehind::~WriteBehind() {
  stopping_.store(true, std::memory_order_release);
  { std::lock_guard lock(mutex_); }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void WriteBehind::Add(Session* session) {
  std::lock_guard lock(mutex_);
  sessions_.push_back(session);
}

void WriteBehind::Remove(Session* session) {
  std::lock_guard lock(mutex_);
  std::erase(sessions_, session);
}

void WriteBehind::WakeBy(SteadyClock::time_point due) {
  std::lock_guard lock(mutex_);
  // Only an earlier deadline replaces the one already pending.
  if (due_ && *due_ <= due) return;
  due_ = due;
  if (!thread_.joinable()) {
    thread_ = std::thread([this] { Run(); });
  } else {
    wake_.notify_one();
  }
}

void WriteBehind::FlushAll() {
  std::vector<Session*> sessions;
  {
    std::lock_guard lock(mutex_);
    // The copy lets each session flush without mutex_ held, so a session may Add or Remove during
    // its flush.
    sessions = sessions_;
  }
  std::exception_ptr first;
  for (Session* session : sessions) {
    try {
      session->FlushImplicit();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

void WriteBehind::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_.load(std::memory_order_acquire)) {
    if (!due_) {
      wake_.wait(lock);
      continue;
    }
    if (SteadyClock::now() < *due_) {
      wake_.wait_until(lock, *due_);
      continue;
    }
    due_.reset();
    // The mutex is released while waiting for the engine's turn, so WakeBy and Add do not block on
    // it. Acquire returning false stops the loop.
    lock.unlock();
    CallGate::EngineTurn turn;
    const bool mine = turn.Acquire(stopping_);
    lock.lock();
    if (!mine) break;
    const SteadyClock::time_point now = SteadyClock::now();
    for (Session* session : sessions_) {
      if (const auto next = session->RunDue(now)) due_ = due_ ? std::min(*due_, *next) : *next;
    }
  }
}

}  // namespace engine
