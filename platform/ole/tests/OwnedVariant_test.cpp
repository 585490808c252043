/*
 * Checks OwnedVariant, which owns one VARIANT. Its factories set the type and value they name, and
 * Out clears the old content before exposing the slot. Adopt takes content over without adding
 * references, and moving or Detach leaves the source VT_EMPTY. The fixture's BSTR count catches
 * content that is cleared twice or never.
 */
#include "platform/ole/OwnedVariant.h"

#include <utility>

#include "platform/ole/tests/OleTestSupport.h"

namespace {

// Every test ends with the live BSTR count where it started: content cleared
// twice or never shows there.
using OwnedVariantTest = LeakCheckedTest;

TEST_F(OwnedVariantTest, FactoriesMakeTheTypeTheyName) {
  EXPECT_EQ(Describe(OwnedVariant().get()), "EMPTY");
  EXPECT_EQ(Describe(OwnedVariant::Text("x").get()), "BSTR:\"x\"");
  EXPECT_EQ(Describe(OwnedVariant::I2(-2).get()), "I2:-2");
  EXPECT_EQ(Describe(OwnedVariant::I4(70000).get()), "I4:70000");
  EXPECT_EQ(Describe(OwnedVariant::R8(2.5).get()), "R8:2.5");
  // A true VT_BOOL is stored as -1 (VARIANT_TRUE), and false as 0.
  EXPECT_EQ(Describe(OwnedVariant::Bool(true).get()), "BOOL:-1");
  EXPECT_EQ(Describe(OwnedVariant::Bool(false).get()), "BOOL:0");
  EXPECT_EQ(Describe(OwnedVariant::Null().get()), "NULL");
  // An omitted argument is a VT_ERROR carrying DISP_E_PARAMNOTFOUND, the automation form for a
  // missing optional parameter.
  const OwnedVariant omitted = OwnedVariant::Omitted();
  EXPECT_EQ(omitted.get().vt, VT_ERROR);
  EXPECT_EQ(omitted.get().scode, DISP_E_PARAMNOTFOUND);
}

TEST_F(OwnedVariantTest, OutClearsWhatWasHeldAndKeepsWhatTheCallGives) {
  const long before = OleLiveBstrCount();
  OwnedVariant received = OwnedVariant::Text("previous");
  VARIANT* slot = received.Out();
  EXPECT_EQ(OleLiveBstrCount(), before) << "the previous content is cleared before the call";
  EXPECT_EQ(slot->vt, VT_EMPTY);
  const OwnedVariant source = OwnedVariant::Text("given");
  // VariantCopy gives the slot its own BSTR, so source and received each free their own copy.
  ASSERT_EQ(VariantCopy(slot, &source.get()), S_OK);  // what a getter does
  EXPECT_EQ(Describe(received.get()), "BSTR:\"given\"");
}

TEST_F(OwnedVariantTest, AdoptDetachAndMoveKeepOneOwner) {
  CountingUnknown object;
  // The VARIANT is built by hand around one added reference (count 2), which Adopt must take over
  // rather than duplicate.
  VARIANT held;
  VariantInit(&held);
  held.vt = VT_UNKNOWN;
  held.punkVal = &object;
  object.AddRef();  // the VARIANT's reference
  {
    OwnedVariant adopted = OwnedVariant::Adopt(held);
    EXPECT_EQ(object.references, 2u) << "Adopt adds nothing";
    // Assigning new content clears the held VT_UNKNOWN, releasing the adopted reference (2 to 1).
    adopted = OwnedVariant::Text("replacement");
    EXPECT_EQ(object.references, 1u) << "the replaced content is cleared";
    OwnedVariant moved(std::move(adopted));
    EXPECT_EQ(adopted.get().vt, VT_EMPTY);  // a moved-from holder is empty
    // After Detach the holder is empty, so clearing the handed VARIANT by hand is the only clear.
    VARIANT handed = moved.Detach();
    EXPECT_EQ(moved.get().vt, VT_EMPTY);
    EXPECT_EQ(Describe(handed), "BSTR:\"replacement\"");
    VariantClear(&handed);  // the caller's now: cleared once, here
  }
  EXPECT_EQ(object.references, 1u);
}

}  // namespace
