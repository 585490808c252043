#include "com/Variant.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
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

// One Variant carrying text after text, as a fill carries its rows: the BSTR
// it lends must always hold the text it holds now.
TEST_F(VariantTest, SetTextKeepsItsBstrInStepWithTheText) {
  struct Case {
    const char* Text;
    const char16_t* Com;
    bool InPlace;  // the BSTR kept before is rewritten, not made again
  };
  // Each text follows the one above it in the same Variant.
  const Case Cases[] = {
      {"Entry #9", u"Entry #9", false},          {"Entry #8", u"Entry #8", true},
      {"Entry #10", u"Entry #10", false},        {"Entry #11", u"Entry #11", true},
      {"Entry #1", u"Entry #1", false},          {"Entry #\xC3\xA9", u"Entry #\u00E9", false},
      {"Entry #ab", u"Entry #ab", false},        {"Entry #\xC3\xA9", u"Entry #\u00E9", false},
      {"Entry #\xC3\xA9", u"Entry #\u00E9", false},
      // Not ASCII after the first eight characters: written in part, then whole.
      {"Xxxxx #1234567890", u"Xxxxx #1234567890", false},
      {"Entry #12345678\xC3\xA9", u"Entry #12345678\u00E9", false},
      {"Entry #1234567890", u"Entry #1234567890", false},
      {"Entry #1234567891", u"Entry #1234567891", true},
      {"", u"", false},
      {"", u"", true},                           {"Entry #12", u"Entry #12", false},
  };
  const long Before = OleLiveBstrCount();
  Variant Row(5);
  BSTR Previous = nullptr;
  for (const Case& C : Cases) {
    Row.SetText(C.Text);
    ASSERT_TRUE(Row.IsText()) << C.Text;
    EXPECT_EQ(Row.Text(), C.Text);
    const BSTR Com = Row.ComText();
    EXPECT_EQ(std::u16string(Com, SysStringLen(Com)), C.Com) << C.Text;
    if (C.InPlace) {
      EXPECT_EQ(Com, Previous) << C.Text;
    }
    EXPECT_EQ(OleLiveBstrCount(), Before + 1) << "one BSTR, kept by the Variant: " << C.Text;
    Previous = Com;
  }

  // A view of its own text, while it keeps a BSTR.
  Row.SetText(std::string_view(Row.Text()).substr(6));
  EXPECT_EQ(Row.Text(), "#12");
  EXPECT_EQ(std::u16string(Row.ComText(), SysStringLen(Row.ComText())), u"#12");

  // Text changed while no BSTR is kept: the next ComText makes the new one.
  Variant Fresh("abc");
  Fresh.SetText("xyz");
  EXPECT_EQ(std::u16string(Fresh.ComText(), SysStringLen(Fresh.ComText())), u"xyz");

  // A COM BSTR held before is released.
  Variant Com;
  VARIANT Bstr = TextToComVariant("old");
  Com.Adopt(Bstr);
  Com.SetText("new");
  EXPECT_EQ(Com.Text(), "new");
  EXPECT_EQ(OleLiveBstrCount(), Before + 2) << "the row's and Fresh's";
}

}  // namespace
