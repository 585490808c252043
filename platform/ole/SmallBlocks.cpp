#include "platform/ole/SmallBlocks.h"

#include "platform/ole/BlockCache_internal.h"

namespace {

// The calling thread's cache of small blocks: zero-initialised, reached
// with no call (initial-exec), closed by the thread's CacheCloser once the
// thread has cached a block.
[[gnu::tls_model("initial-exec")]] thread_local ole_internal::BlockCache blockCache;

struct CacheCloser {
  CacheCloser() { blockCache.Arm(); }
  CacheCloser(const CacheCloser&) = delete;
  CacheCloser& operator=(const CacheCloser&) = delete;
  ~CacheCloser() { blockCache.Close(); }
};
thread_local CacheCloser cacheCloser;

}  // namespace

namespace ole {

void* TakeSmallBlock(std::size_t bytes) noexcept { return blockCache.Take(bytes); }

namespace {

// The thread's first give-back: arranges the cache's close, then gives.
[[gnu::noinline, gnu::cold]] void ArmThenGive(void* block, std::size_t bytes) noexcept {
  static_cast<void>(&cacheCloser);
  blockCache.Give(block, bytes);
}

}  // namespace

// The arming apart, so that a give-back once armed (every one but the
// thread's first) is a few instructions with nothing to save and restore.
void GiveSmallBlock(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (!blockCache.Armed()) [[unlikely]] {
    ArmThenGive(block, bytes);
    return;
  }
  blockCache.Give(block, bytes);
}

}  // namespace ole
