// A fixture that fails a test which leaves a BSTR or SAFEARRAY alive.
#pragma once

#include <gtest/gtest.h>

#include "platform/ole/Bstr.h"
#include "platform/ole/SafeArray.h"

class NoLeakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FBstrs = OleLiveBstrCount();
    FArrays = OleLiveSafeArrayCount();
  }
  void TearDown() override {
    EXPECT_EQ(OleLiveBstrCount(), FBstrs) << "a BSTR outlived the test";
    EXPECT_EQ(OleLiveSafeArrayCount(), FArrays) << "a SAFEARRAY outlived the test";
  }

 private:
  long FBstrs = 0;
  long FArrays = 0;
};
