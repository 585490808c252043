/*
 * Checks that OleInitialize counts start-ups per thread. The first call on a thread returns S_OK,
 * later ones return S_FALSE, and each needs a matching OleUninitialize. Extra OleUninitialize
 * calls are ignored, and OleSession wraps exactly one start-up and its matching end.
 */
#include <thread>

#include "platform/ole/OleSession.h"
#include "platform/ole/tests/OleTestSupport.h"

namespace {

using OleInitTest = LeakCheckedTest;

TEST_F(OleInitTest, CountsPerThreadAndAnswersSFalseWhenAlreadyInitialised) {
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  EXPECT_EQ(OleInitialize(nullptr), S_FALSE);

  HRESULT otherThread = E_FAIL;
  // Another thread has its own count, so it gets S_OK even while this thread holds two start-ups.
  std::thread([&] {
    otherThread = OleInitialize(nullptr);
    OleUninitialize();
  }).join();
  EXPECT_EQ(otherThread, S_OK);

  // The count goes from 2 to 1, so the next start-up answers S_FALSE and raises it to 2 again. Of
  // the three calls that follow, two bring it to 0 and the third is ignored.
  OleUninitialize();
  EXPECT_EQ(OleInitialize(nullptr), S_FALSE);  // one start-up still open
  OleUninitialize();
  OleUninitialize();
  OleUninitialize();  // unbalanced: ignored
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  OleUninitialize();
}

TEST_F(OleInitTest, RejectsReservedArgument) {
  int reserved = 0;
  // A non-null reserved argument is refused before anything is counted.
  EXPECT_EQ(OleInitialize(&reserved), E_INVALIDARG);
  EXPECT_EQ(OleInitialize(nullptr), S_OK);  // the rejected call counted nothing
  OleUninitialize();
}

// A session balances its own start-up, S_FALSE included, and only that.
TEST_F(OleInitTest, SessionBalancesWhatItStarted) {
  {
    const OleSession outer;
    EXPECT_EQ(outer.Result(), S_OK);
    {
      // Inside the outer session the start-up answers S_FALSE, yet Started() is true, so the inner
      // session still ends its own start-up once when it goes.
      const OleSession inner;
      EXPECT_EQ(inner.Result(), S_FALSE);
      EXPECT_TRUE(inner.Started());
    }
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE) << "the inner session ended only its own start-up";
    OleUninitialize();
  }
  EXPECT_EQ(OleInitialize(nullptr), S_OK) << "a session was left open";
  OleUninitialize();
}

}  // namespace
