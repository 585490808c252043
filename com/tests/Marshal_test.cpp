/*
 * Checks the conversions between Variant, program text and COM VARIANTs. Each test runs under
 * NoLeakTest. Deltas of OleLiveBstrCount show which conversions allocate a BSTR, who keeps it and
 * when it is freed.
 */
#include "com/Marshal.h"

#include <gtest/gtest.h>

#include <cstring>

#include "com/tests/NoLeakFixture.h"
#include "com/Exceptions.h"
#include "platform/ole/Bstr.h"

namespace {

using Marshal = NoLeakTest;

TEST_F(Marshal, TextBecomesABstrOfItsUtf16Characters) {
  struct Case {
    const char* Text;
    const char16_t* Expected;
  };
  // The last case is two-byte UTF-8: its five bytes become three UTF-16 characters.
  const Case Cases[] = {{"", u""}, {"abc", u"abc"}, {"Entry #1", u"Entry #1"}, {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"}};
  for (const Case& C : Cases) {
    // Adopt gives the OwnedBstr ownership, so the BSTR is freed at the end of each pass and the
    // fixture sees no leak.
    const OwnedBstr Bstr = OwnedBstr::Adopt(TextToBstr(C.Text));
    ASSERT_NE(Bstr.get(), nullptr) << "empty text gives a valid empty BSTR, not null";
    EXPECT_EQ(std::u16string(Bstr.get(), SysStringLen(Bstr.get())), C.Expected);
    EXPECT_EQ(Bstr.Text(), C.Text);
  }
}

TEST_F(Marshal, ToComVariantAllocatesOnlyForText) {
  const Variant Number(30);
  const long Before = OleLiveBstrCount();
  // A non-text Variant is passed as its own 16 bytes, so Borrowed owns nothing and needs no
  // clearing.
  VARIANT Borrowed = ToComVariant(Number);
  EXPECT_EQ(OleLiveBstrCount(), Before);
  EXPECT_EQ(std::memcmp(&Borrowed, &Number.Raw(), sizeof(VARIANT)), 0) << "the same 16 bytes";

  const Variant Text("abc");
  VARIANT Made = ToComVariant(Text);
  ASSERT_EQ(Made.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(Made.bstrVal, SysStringLen(Made.bstrVal)), u"abc");
  EXPECT_EQ(Text.Text(), "abc") << "the caller's Variant is unchanged";
  // Made owns a new BSTR; without this clear, the fixture's count would fail the test.
  VariantClear(&Made);
}

TEST_F(Marshal, ComArgFreesOnlyWhatItMade) {
  const long Before = OleLiveBstrCount();
  {
    const Variant Number(7);
    ComArg FromInt(int32_t{30}), FromBool(true), FromVariant(Number), Omitted = ComArg::Omitted();
    EXPECT_EQ(OleLiveBstrCount(), Before) << "no allocation for non-text arguments";
    EXPECT_EQ(FromInt.get().vt, VT_I4);
    EXPECT_EQ(FromInt.get().lVal, 30);
    EXPECT_EQ(FromBool.get().vt, VT_BOOL);
    EXPECT_EQ(FromBool.get().boolVal, VARIANT_TRUE);
    EXPECT_EQ(FromVariant.get().lVal, 7);
    EXPECT_EQ(Omitted.get().vt, VT_ERROR);
    // VT_ERROR with DISP_E_PARAMNOTFOUND is COM's marker for an omitted optional argument.
    EXPECT_EQ(Omitted.get().scode, DISP_E_PARAMNOTFOUND);

    ComArg FromText("TextField"), FromTextVariant(Variant("x"));
    // One new BSTR is made for each text argument, the Variant's included; all of them are freed
    // when the ComArgs leave the scope.
    EXPECT_EQ(OleLiveBstrCount(), Before + 2);
    EXPECT_EQ(FromText.get().vt, VT_BSTR);
  }
  EXPECT_EQ(OleLiveBstrCount(), Before);
}

TEST_F(Marshal, BorrowedArgPassesTheBstrThatItsVariantKeeps) {
  const long Before = OleLiveBstrCount();
  {
    Variant Name("Text\xC3\xA9");
    const Variant Number(7);
    BSTR First = nullptr;
    {
      // Building A makes Name's BSTR through ComText; B and FromNumber add none.
      const BorrowedArg A(Name), B(Name), FromNumber(Number);
      ASSERT_EQ(A.get().vt, VT_BSTR);
      First = A.get().bstrVal;
      EXPECT_EQ(std::u16string(First, SysStringLen(First)), u"Text\u00E9");
      EXPECT_EQ(B.get().bstrVal, First) << "made once, then the same";
      const VARIANT Borrowed = FromNumber.get();
      EXPECT_EQ(std::memcmp(&Borrowed, &Number.Raw(), sizeof(VARIANT)), 0) << "the same 16 bytes";
      EXPECT_EQ(OleLiveBstrCount(), Before + 1);
    }
    EXPECT_EQ(OleLiveBstrCount(), Before + 1) << "kept by the Variant, not by the arguments";
    EXPECT_EQ(Name.ComText(), First);
    EXPECT_EQ(Name.Text(), "Text\xC3\xA9") << "the text is unchanged";

    // A copy makes its own; a move takes the original's along.
    const Variant Copy(Name);
    EXPECT_NE(Copy.ComText(), First);
    Variant Moved(std::move(Name));
    EXPECT_EQ(Moved.ComText(), First);
    // This is Moved's BSTR, taken over from Name, plus the one that Copy made.
    EXPECT_EQ(OleLiveBstrCount(), Before + 2);
    EXPECT_THROW(static_cast<void>(Number.ComText()), Exception);
  }
  EXPECT_EQ(OleLiveBstrCount(), Before) << "freed with the Variants";
}

TEST_F(Marshal, FromComVariantConvertsAndFreesABstrAndTakesOtherValuesAsTheyAre) {
  Variant Dest("previous content, released first");
  VARIANT Source = TextToComVariant("abc");
  // Dest's earlier text is released, the BSTR is read as text and freed, and Source is left empty.
  FromComVariant(Source, Dest);
  EXPECT_EQ(Source.vt, VT_EMPTY);
  ASSERT_TRUE(Dest.IsText());
  EXPECT_EQ(Dest.Text(), "abc");

  VARIANT Number{};
  Number.vt = VT_I2;
  Number.iVal = -5;
  FromComVariant(Number, Dest);
  EXPECT_EQ(Dest.VarType(), VT_I2);
  EXPECT_EQ(Dest.Raw().iVal, -5);
}

TEST_F(Marshal, VariantBoolIsTrueExactlyWhenItsLowByteIsFF) {
  struct Case {
    VARIANT_BOOL Value;
    bool Expected;
  };
  // Only the low byte counts: 0x00FF is true, while 0x7F00 and 1 are false.
  const Case Cases[] = {{-1, true}, {0x00FF, true}, {0, false}, {1, false}, {0x7F00, false}};
  for (const Case& C : Cases) EXPECT_EQ(FromVariantBool(C.Value), C.Expected) << C.Value;
  EXPECT_EQ(ToVariantBool(true), -1);
  EXPECT_EQ(ToVariantBool(false), 0);
}

TEST_F(Marshal, SetOmittedReleasesThePreviousContent) {
  Variant Program("text");
  SetOmitted(Program);
  VARIANT Com = TextToComVariant("text");
  // Works on a raw VARIANT as it does on a Variant; the fixture confirms that the text's BSTR was
  // freed.
  SetOmitted(Com);
  for (const VARIANT* V : {&Program.Raw(), &Com}) {
    EXPECT_EQ(V->vt, VT_ERROR);
    EXPECT_EQ(V->scode, DISP_E_PARAMNOTFOUND);
  }
}

}  // namespace
