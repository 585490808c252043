// Test fixture: wrappers over the recording fake DAO, with the checks that
// every wrapper test ends with (no BSTR left alive, every fake released).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "com/InterfaceWrapper.h"
#include "dao/DDWrapper.h"
#include "platform/dao/testing/FakeWorld.h"
#include "platform/ole/Bstr.h"

namespace ddtest {

using dao::testing::FakeWorld;

// A new fake of W's interface, wrapped as DAO's results are: the wrapper's
// handle holds the one reference.
template <class W>
std::unique_ptr<W> Adopt(FakeWorld& World) {
  auto* Fake = World.New<typename W::Interface>();
  return std::make_unique<W>(TInterfaceWrapper::FromOutPointer(Fake));
}

// A wrapper with no handle at all.
template <class W>
std::unique_ptr<W> Unwrapped() {
  return std::make_unique<W>(std::unique_ptr<TInterfaceWrapper>());
}

class WrapperTest : public ::testing::Test {
 protected:
  void SetUp() override { FBstrs = OleLiveBstrCount(); }
  // Every test frees its wrappers before it ends; then nothing may stay
  // referenced and no BSTR may stay alive.
  void TearDown() override {
    EXPECT_EQ(World.LiveObjects(), 0u) << "fakes still referenced";
    EXPECT_EQ(OleLiveBstrCount(), FBstrs) << "BSTRs still alive";
  }

  FakeWorld World;

 private:
  long FBstrs = 0;
};

// Runs Call and expects exactly E with exactly Message.
template <class E, class F>
void ExpectRaises(F&& Call, const std::string& Message) {
  try {
    Call();
    ADD_FAILURE() << "nothing raised; expected " << Message;
  } catch (const E& Error) {
    EXPECT_EQ(typeid(Error), typeid(E));
    EXPECT_EQ(Error.Message(), Message);
  } catch (const std::exception& Other) {
    ADD_FAILURE() << "raised " << typeid(Other).name() << ": " << Other.what() << "; expected " << Message;
  }
}

}  // namespace ddtest
