// Inside the runtime: a per-thread cache of small blocks, as OLE keeps one
// for BSTRs (SmallBlocks.cpp holds the thread's cache; Bstr.cpp and the
// objects of platform/ole/SmallBlocks.h take their blocks from it). A loop
// that makes and frees a short BSTR or a small object per row then reuses
// the same few blocks instead of going through malloc and free each time.
//
// Blocks come in size classes of kClassBytes; a cached block is always the
// full size of its class, so any request of the class fits it. Larger
// blocks are not cached. At most kDepth blocks per class are kept; the rest
// are freed at once. Under AddressSanitizer the cache is off, so that a use after
// SysFreeString is still caught.
#pragma once

#include <cstddef>
#include <cstdlib>

namespace ole_internal {

// Trivially destructible, so that it may live in thread-local storage and
// still answer after its thread's destructors began: Close() (run by the
// owner when the thread ends) frees what it holds, and from then on every
// block goes straight to malloc and free.
class BlockCache {
 public:
  static constexpr std::size_t kClassBytes = 32;
  static constexpr std::size_t kClasses = 4;  // blocks up to 128 bytes
  static constexpr std::size_t kDepth = 8;

  // A block of at least `bytes` bytes, or null when memory runs out.
  void* Take(std::size_t bytes) {
    if (!Enabled() || bytes > kClasses * kClassBytes) return std::malloc(bytes);
    const std::size_t c = ClassOf(bytes);
    if (count_[c] > 0) return blocks_[c][--count_[c]];
    return std::malloc((c + 1) * kClassBytes);
  }

  // Gives back a block that Take(bytes) returned.
  void Give(void* block, std::size_t bytes) {
    if (Enabled() && !closed_ && bytes <= kClasses * kClassBytes) {
      const std::size_t c = ClassOf(bytes);
      if (count_[c] < kDepth) {
        blocks_[c][count_[c]++] = block;
        return;
      }
    }
    std::free(block);
  }

  // Whether a block that Take(given) returned also holds `wanted` bytes and
  // may be given back as Give(block, wanted): both fall in one cached size
  // class, or the sizes are equal.
  static bool Serves(std::size_t given, std::size_t wanted) {
    if (given == wanted) return true;
    return Enabled() && given <= kClasses * kClassBytes && wanted <= kClasses * kClassBytes &&
           ClassOf(given) == ClassOf(wanted);
  }

  // False until the owner arranged for Close() at the thread's end.
  bool Armed() const { return armed_; }
  void Arm() { armed_ = true; }
  void Close() {
    closed_ = true;
    for (std::size_t c = 0; c < kClasses; ++c)
      while (count_[c] > 0) std::free(blocks_[c][--count_[c]]);
  }

 private:
  static constexpr bool Enabled() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
  }
  static std::size_t ClassOf(std::size_t bytes) { return (bytes - 1) / kClassBytes; }

  void* blocks_[kClasses][kDepth];
  unsigned char count_[kClasses];
  bool armed_;
  bool closed_;
};

}  // namespace ole_internal
