#include "engine/session/RowLocks.h"

#include "engine/storage/Errors.h"

namespace engine {
namespace {

[[noreturn]] void ThrowLocked(const RowLocks::Row& row) {
  Throw(kErrRecordLocked, "a row of table " + row.table + " is being edited in another session");
}

}  // namespace

RowLocks& RowLocks::OfProcess() {
  static RowLocks locks;
  return locks;
}

void RowLocks::Take(const Row& row, const void* session, const void* owner) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto [at, added] = held_.try_emplace(row, Holder{session, owner});
  if (added) return;
  if (at->second.session != session) ThrowLocked(row);
  // The session's own: the newest editor holds it.
  at->second.owner = owner;
}

void RowLocks::Release(const Row& row, const void* owner) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto at = held_.find(row);
  if (at != held_.end() && at->second.owner == owner) held_.erase(at);
}

void RowLocks::CheckFree(const Row& row, const void* session) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto at = held_.find(row);
  if (at != held_.end() && at->second.session != session) ThrowLocked(row);
}

}  // namespace engine
