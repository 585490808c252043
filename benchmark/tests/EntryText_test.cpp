// The row texts of the fill: counted up from the row before, or written
// anew for any other row.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "benchmark/TimedRun.h"

namespace {

TEST(EntryText, WritesEachRowCountedUpOrJumpedTo) {
  std::vector<int32_t> Rows;
  for (int32_t Row = 1; Row <= 1100; ++Row)  // through 9, 99 and 999
    Rows.push_back(Row);
  for (const int32_t Row : {5, 6, 99999, 100000, 100001, -3, -2, 0, 1, 2, 2147483646, 2147483647, -2147483647 - 1})
    Rows.push_back(Row);
  timed_run::TEntryText Entry;
  for (const int32_t Row : Rows)
    ASSERT_EQ(Entry.For(Row), "Entry #" + std::to_string(Row));
}

}  // namespace
