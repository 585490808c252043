#include "direct/Timer.h"

#include <gtest/gtest.h>

namespace rapalo {
namespace {

struct StageCase {
  float start;
  float end;
  double seconds;
  friend void PrintTo(const StageCase& c, std::ostream* os) { *os << c.start << " to " << c.end; }
};

class SecondsBetweenTest : public testing::TestWithParam<StageCase> {};

TEST_P(SecondsBetweenTest, IsTheEndMinusTheStartInDoublePrecision) {
  EXPECT_DOUBLE_EQ(SecondsBetween(GetParam().start, GetParam().end), GetParam().seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, SecondsBetweenTest,
    testing::Values(
        // 45000.4 is the single 45000.3984375: the stage took .1484375 s (rounding the
        // end first would give -.25)
        StageCase{45000.25f, 45000.4f, 0.1484375},
        // exact, not rounded to single precision (.1210938)
        StageCase{45000.12109375f, 45001.5f, 1.37890625}, StageCase{45000.0f, 45002.44921875f, 2.44921875},
        StageCase{100.0f, 100.0f, 0},
        // across midnight: the clock started again at 0
        StageCase{86399.5f, 0.25f, 0.75}, StageCase{86000.0f, 400.0f, 800}));

TEST(Timer, ReadsSecondsSinceMidnight) {
  const float now = Timer();
  EXPECT_GE(now, 0.0f);
  EXPECT_LE(now, 86400.0f);
}

}  // namespace
}  // namespace rapalo
