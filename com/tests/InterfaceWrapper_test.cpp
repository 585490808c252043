/*
 * Checks TInterfaceWrapper's reference counting against CountingUnknown. Its count starts at 1 for
 * the test itself, so any count above 1 belongs to the handle.
 */
#include "com/InterfaceWrapper.h"

#include <gtest/gtest.h>

#include "com/Exceptions.h"
#include "com/tests/CountingUnknown.h"

namespace {

TEST(InterfaceWrapper, OwningHandleHoldsExactlyOneReferenceUntilDestroyed) {
  CountingUnknown Object;
  {
    // With true, the handle adds one reference and releases it when destroyed.
    TInterfaceWrapper Handle(&Object, true);
    EXPECT_EQ(Object.Refs, 2u);
    EXPECT_EQ(Handle.Interface(), &Object);
    EXPECT_EQ(Object.Refs, 2u) << "Interface() lends; it adds no reference";
  }
  EXPECT_EQ(Object.Refs, 1u);
}

TEST(InterfaceWrapper, BorrowingHandleLeavesTheCountAsItFoundIt) {
  CountingUnknown Object;
  {
    TInterfaceWrapper Handle(&Object, false);
    EXPECT_EQ(Object.Refs, 1u);
  }
  EXPECT_EQ(Object.Refs, 1u);
}

TEST(InterfaceWrapper, NullRaisesBeforeAnythingIsHeld) {
  // Both ownership modes refuse null at construction, so no handle exists that could release
  // anything.
  for (bool Owns : {true, false}) {
    try {
      TInterfaceWrapper Handle(nullptr, Owns);
      ADD_FAILURE() << "a handle was made on null";
    } catch (const EInvalidInterface& E) {
      EXPECT_EQ(E.Message(), "Unassigned Interface Handle.");
    }
  }
  try {
    TInterfaceWrapper::FromOutPointer(nullptr);
    ADD_FAILURE() << "a handle was made on null";
  } catch (const EInvalidInterface& E) {
    EXPECT_EQ(E.Message(), "Unassigned Interface Handle.");
  }
}

TEST(InterfaceWrapper, WrappingAnOutPointerEndsWithTheHandlesReferenceOnly) {
  CountingUnknown Object;
  Object.AddRef();  // the reference a COM method handed out
  // FromOutPointer adds the handle's reference and gives back the out-pointer's, so the count
  // stays at 2.
  auto Handle = TInterfaceWrapper::FromOutPointer(&Object);
  EXPECT_EQ(Object.Refs, 2u) << "the test's and the handle's";
  Handle.reset();
  EXPECT_EQ(Object.Refs, 1u);
}

}  // namespace
