#include "com/Variant.h"

#include <gtest/gtest.h>

#include <utility>

#include "com/Exceptions.h"
#include "com/Marshal.h"
#include "com/tests/NoLeakFixture.h"

namespace {

using VariantTest = NoLeakTest;

TEST_F(VariantTest, MakersSetTypeAndValue) {
  EXPECT_EQ(Variant().VarType(), VT_EMPTY);
  EXPECT_EQ(Variant(5).Raw().lVal, 5);
  EXPECT_EQ(Variant(5).VarType(), VT_I4);
  EXPECT_EQ(Variant::FromBool(true).Raw().boolVal, VARIANT_TRUE);
  EXPECT_EQ(Variant::FromBool(false).Raw().boolVal, VARIANT_FALSE);
  EXPECT_EQ(Variant::FromInt16(-3).VarType(), VT_I2);
  EXPECT_EQ(Variant::FromDouble(1.5).Raw().dblVal, 1.5);
  EXPECT_EQ(Variant::FromNull().VarType(), VT_NULL);
  EXPECT_EQ(Variant("abc").VarType(), varString);
  EXPECT_THROW(Variant(5).Text(), Exception);
}

TEST_F(VariantTest, CopiesAreDeepAndMovesLeaveTheSourceEmpty) {
  Variant Text("abc");
  Variant Copy = Text;
  EXPECT_NE(&Copy.Text(), &Text.Text());
  EXPECT_EQ(Copy.Text(), "abc");

  Variant Com;
  VARIANT Bstr = TextToComVariant("xyz");
  Com.Adopt(Bstr);
  const long Before = OleLiveBstrCount();
  Variant ComCopy = Com;
  EXPECT_EQ(OleLiveBstrCount(), Before + 1) << "a COM BSTR is copied, not shared";
  EXPECT_NE(ComCopy.Raw().bstrVal, Com.Raw().bstrVal);

  Variant Moved = std::move(Text);
  EXPECT_EQ(Moved.Text(), "abc");
  EXPECT_TRUE(Text.IsEmpty());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
  Moved = Copy;
  Moved = std::move(ComCopy);
  EXPECT_EQ(Moved.VarType(), VT_BSTR);
}

}  // namespace
