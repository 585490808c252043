#include <thread>

#include "platform/ole/tests/OleTestSupport.h"

namespace {

using OleInitTest = LeakCheckedTest;

TEST_F(OleInitTest, CountsPerThreadAndAnswersSFalseWhenAlreadyInitialised) {
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  EXPECT_EQ(OleInitialize(nullptr), S_FALSE);

  HRESULT otherThread = E_FAIL;
  std::thread([&] {
    otherThread = OleInitialize(nullptr);
    OleUninitialize();
  }).join();
  EXPECT_EQ(otherThread, S_OK);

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
  EXPECT_EQ(OleInitialize(&reserved), E_INVALIDARG);
  EXPECT_EQ(OleInitialize(nullptr), S_OK);  // the rejected call counted nothing
  OleUninitialize();
}

}  // namespace
