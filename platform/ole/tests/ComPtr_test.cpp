/*
 * Checks ComPtr's reference bookkeeping against CountingUnknown, whose count starts at 1 for the
 * test's own reference. Adopt takes over an existing reference, Retain adds one, Out releases the
 * held reference before a call fills the slot, Detach hands the reference to the caller, and a
 * move releases the reference it replaces. Each inner block ends a holder, so the count after its
 * brace shows the single Release made on destruction.
 */
#include "platform/ole/ComPtr.h"

#include <utility>

#include "platform/ole/tests/OleTestSupport.h"

namespace {

// Each way in leaves exactly the references it promises, and the holder
// gives back exactly one when it goes.
TEST(ComPtr, EachWayInTakesTheReferenceItSays) {
  CountingUnknown object;  // 1: the test's own
  {
    object.AddRef();  // a reference for the holder to take over
    const ComPtr<IUnknown> adopted = ComPtr<IUnknown>::Adopt(&object);
    EXPECT_EQ(object.references, 2u) << "Adopt adds nothing";
  }
  EXPECT_EQ(object.references, 1u) << "the adopted reference is given back";
  {
    const ComPtr<IUnknown> retained = ComPtr<IUnknown>::Retain(&object);
    EXPECT_EQ(object.references, 2u) << "Retain adds one";
  }
  EXPECT_EQ(object.references, 1u);
  {
    ComPtr<IUnknown> filled = ComPtr<IUnknown>::Retain(&object);
    // Out drops the held reference (2 to 1), then QueryInterface adds one back (1 to 2), so the
    // net count shows nothing leaked.
    ASSERT_EQ(object.QueryInterface(IID_IUnknown, reinterpret_cast<void**>(filled.Out())), S_OK);
    EXPECT_EQ(object.references, 2u) << "Out releases what was held before the call fills it";
    EXPECT_EQ(filled.get(), &object);
  }
  EXPECT_EQ(object.references, 1u);
  {
    // Retaining null gives an empty holder that tests false and releases nothing when it goes.
    const ComPtr<IUnknown> none = ComPtr<IUnknown>::Retain(nullptr);
    EXPECT_FALSE(none);
  }
}

TEST(ComPtr, DetachHandsTheReferenceOnAndMovesReleaseWhatTheyReplace) {
  CountingUnknown first, second;
  ComPtr<IUnknown> held = ComPtr<IUnknown>::Retain(&first);
  IUnknown* const handed = held.Detach();
  EXPECT_FALSE(held);
  EXPECT_EQ(first.references, 2u) << "the detached reference is the caller's now";
  // The detached reference is released by hand, bringing the count back to 1.
  handed->Release();

  ComPtr<IUnknown> target = ComPtr<IUnknown>::Retain(&first);
  ComPtr<IUnknown> source = ComPtr<IUnknown>::Retain(&second);
  target = std::move(source);
  EXPECT_EQ(first.references, 1u) << "the replaced reference is released";
  EXPECT_EQ(second.references, 2u) << "the moved reference is neither added nor released";
  EXPECT_FALSE(source);  // a moved-from holder is empty
  // Moving through a reference to the same holder exercises self-move assignment, which must
  // neither release nor drop the reference.
  ComPtr<IUnknown>& alias = target;
  target = std::move(alias);
  EXPECT_EQ(second.references, 2u) << "a move onto itself keeps the reference";
  target.Reset();
  EXPECT_EQ(second.references, 1u);
}

}  // namespace
