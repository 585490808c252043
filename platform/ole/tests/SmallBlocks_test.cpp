#include "platform/ole/SmallBlocks.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <array>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCaching = false;
#else
constexpr bool kCaching = true;
#endif

// A block given back serves the thread's next request of its size class,
// whatever the size within the class; the whole requested size is usable.
TEST(SmallBlocks, AGivenBackBlockServesTheNextRequestOfItsClass) {
  if (!kCaching) GTEST_SKIP() << "under AddressSanitizer every block goes to malloc and free";
  void* first = ole::TakeSmallBlock(24);
  ASSERT_NE(first, nullptr);
  std::memset(first, 0xAB, 24);
  ole::GiveSmallBlock(first, 24);
  void* again = ole::TakeSmallBlock(30);
  EXPECT_EQ(again, first);
  std::memset(again, 0xCD, 30);
  void* other = ole::TakeSmallBlock(60);  // the next class: a block of its own
  EXPECT_NE(other, first);
  ole::GiveSmallBlock(other, 60);
  ole::GiveSmallBlock(again, 30);
  ole::GiveSmallBlock(nullptr, 8);  // ignored
}

struct Base : ole::SmallBlockObject {
  virtual ~Base() = default;
  int value = 1;
};
struct Larger final : Base {
  char text[90] = "a row's worth of text";
};

// delete through the base gives back the block of the object's own class.
TEST(SmallBlocks, AnObjectGoesBackToTheClassOfItsOwnSize) {
  if (!kCaching) GTEST_SKIP() << "under AddressSanitizer every block goes to malloc and free";
  std::unique_ptr<Base> object = std::make_unique<Larger>();
  const void* const at = object.get();
  object.reset();
  void* next = ole::TakeSmallBlock(sizeof(Larger));
  EXPECT_EQ(next, at);
  ole::GiveSmallBlock(next, sizeof(Larger));
  const auto big = std::make_unique<std::array<char, 4096>>();  // beyond the cache: plain malloc
  EXPECT_NE(big.get(), nullptr);
}

// Blocks taken on one thread and given back on another, and threads that
// end with full caches: what a thread kept is freed when it ends.
TEST(SmallBlocks, BlocksCrossThreadsAndAThreadsCacheIsFreedAtItsEnd) {
  const auto heapInUse = [] { return mallinfo2().uordblks; };
  std::vector<void*> taken;
  std::thread([&] {
    for (std::size_t bytes = 1; bytes <= 128; bytes += 7) taken.push_back(ole::TakeSmallBlock(bytes));
  }).join();
  const std::size_t before = heapInUse();
  for (int round = 0; round < 3; ++round)
    std::thread([&] {
      // New blocks first, then the old ones back: the thread ends with them
      // in its cache.
      std::vector<void*> fresh;
      for (std::size_t more = 1; more <= 128; more += 7) fresh.push_back(ole::TakeSmallBlock(more));
      std::size_t bytes = 1;
      for (void* block : taken) {
        ole::GiveSmallBlock(block, bytes);
        bytes += 7;
      }
      taken = std::move(fresh);
    }).join();
  // Kept blocks would be three rounds of 19, several kilobytes; the margin
  // is for what the rest of the process frees or makes meanwhile.
  EXPECT_LT(heapInUse(), before + 512) << "a thread's cache outlived it";
  std::size_t bytes = 1;
  for (void* block : taken) {
    ole::GiveSmallBlock(block, bytes);
    bytes += 7;
  }
}

}  // namespace
