// The runtime's per-thread cache of small memory blocks (up to 128 bytes),
// the one that BSTRs come from: a block given back is kept for the thread's
// next request of its size class instead of going back to malloc, so that a
// loop that makes and frees a few small things per row reaches the heap only
// on its first rows.
//
// A block may be given back on any thread; each thread's cache is freed
// when the thread ends. Under AddressSanitizer every block goes straight to
// malloc and free, so that a use after the give-back is still caught.
#pragma once

#include <cstddef>
#include <new>

#include "platform/ole/Export.h"

namespace ole {

// A block of at least `bytes` bytes, aligned as malloc aligns; null when
// memory runs out.
OLE_API void* TakeSmallBlock(std::size_t bytes) noexcept;

// Gives back a block that TakeSmallBlock returned, with the size it was
// asked for. Null is ignored.
OLE_API void GiveSmallBlock(void* block, std::size_t bytes) noexcept;

// A base whose classes are allocated from the cache: `new` and `delete` of
// them (make_unique, unique_ptr) take and give back small blocks. A class
// with a virtual destructor gives back the size of the object's own class.
// Larger classes pass through to malloc and free.
class SmallBlockObject {
 public:
  static void* operator new(std::size_t bytes) {
    if (void* block = TakeSmallBlock(bytes)) return block;
    throw std::bad_alloc();
  }
  static void operator delete(void* block, std::size_t bytes) noexcept { GiveSmallBlock(block, bytes); }

 protected:
  SmallBlockObject() = default;
  ~SmallBlockObject() = default;
};

}  // namespace ole
