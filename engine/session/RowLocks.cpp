/*
 * Keeps one process-wide record of row locks and table denials under one mutex. Take, Release and
 * CheckFree work on held_, which has one holder per row. DenyTable, ReleaseTable and the table
 * checks work on denials_, keyed by the same Row with its rowid set to 0, where one session may
 * stack several denials. A session never conflicts with itself in either map. denied_ counts the
 * denials so that the table checks can skip the mutex while nothing is denied.
 */
#include "engine/session/RowLocks.h"

#include "engine/storage/Errors.h"

namespace engine {
namespace {

[[noreturn]] void ThrowLocked(const RowLocks::Row& row) {
  Throw(kErrRecordLocked, "a row of table " + row.table + " is being edited in another session");
}

}  // namespace

RowLocks& RowLocks::OfProcess() {
  // Never destroyed: a recordset released while the process exits may
  // still give its locks back.
  static RowLocks* const locks = new RowLocks;
  return *locks;
}

void RowLocks::Take(const Row& row, const void* session, const void* owner) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // try_emplace leaves an existing entry untouched, so a held row only changes owner when the
  // session matches; another session's entry throws before anything changes.
  const auto [at, added] = held_.try_emplace(row, Holder{session, owner});
  if (added) return;
  if (at->second.session != session) ThrowLocked(row);
  // The session's own: the newest editor holds it.
  at->second.owner = owner;
}

void RowLocks::Release(const Row& row, const void* owner) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto at = held_.find(row);
  // Only the current owner frees the row: an earlier recordset of the same session, replaced by a
  // newer editor, releases nothing.
  if (at != held_.end() && at->second.owner == owner) held_.erase(at);
}

void RowLocks::CheckFree(const Row& row, const void* session) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto at = held_.find(row);
  if (at != held_.end() && at->second.session != session) ThrowLocked(row);
}

namespace {

RowLocks::Row TableOf(RowLocks::Row row) {
  // With the rowid zeroed, every row of a table gives the same key, so denials are found by table
  // whatever row the caller passed.
  row.rowid = 0;
  return row;
}

[[noreturn]] void ThrowTableLocked(const RowLocks::Row& table) {
  Throw(kErrTableLocked, "table " + table.table + " is locked by another session");
}

}  // namespace

void RowLocks::DenyTable(const Row& table, bool read, const void* session, const void* owner) {
  const Row key = TableOf(table);
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto [first, last] = denials_.equal_range(key);
  for (auto at = first; at != last; ++at)
    if (at->second.session != session) ThrowTableLocked(key);
  denials_.emplace(key, Denial{read, session, owner});
  denied_.fetch_add(1, std::memory_order_relaxed);
}

void RowLocks::ReleaseTable(const Row& table, const void* owner) {
  const Row key = TableOf(table);
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto [first, last] = denials_.equal_range(key);
  for (auto at = first; at != last; ++at) {
    if (at->second.owner != owner) continue;
    // Returns right after erasing, so the erased iterator is never advanced and each call gives
    // back one denial.
    denials_.erase(at);
    denied_.fetch_sub(1, std::memory_order_relaxed);
    return;
  }
}

void RowLocks::CheckTableReadable(const Row& table, const void* session) {
  // denied_ changes only under the mutex, together with denials_; while it reads 0 the check
  // returns without taking the lock.
  if (denied_.load(std::memory_order_relaxed) == 0) return;
  const Row key = TableOf(table);
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto [first, last] = denials_.equal_range(key);
  for (auto at = first; at != last; ++at)
    if (at->second.read && at->second.session != session) ThrowTableLocked(key);
}

void RowLocks::CheckTableWritableLocked(const Row& table, const void* session) {
  const Row key = TableOf(table);
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto [first, last] = denials_.equal_range(key);
  for (auto at = first; at != last; ++at)
    if (at->second.session != session) ThrowLocked(table);
}

}  // namespace engine
