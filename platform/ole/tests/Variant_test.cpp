/*
 * Checks the runtime's VARIANT basics under LeakCheckedTest: the 16-byte COM layout, and
 * VariantCopy making deep copies of BSTRs and arrays while adding references to interfaces. It
 * also checks that by-reference variants are neither copied nor freed through their pointers, and
 * that errors leave the destination untouched: an unknown VARTYPE and a locked SAFEARRAY.
 */
#include "platform/ole/tests/OleTestSupport.h"

namespace {

using VariantTest = LeakCheckedTest;

// Returns a VARIANT owning a new BSTR, which the caller must VariantClear.
VARIANT Text(const char16_t* text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(text);
  return v;
}

TEST_F(VariantTest, LayoutIsCom) {
  static_assert(sizeof(VARIANT) == 16);
  VARIANT v;
  // The value union starts at byte 8, after the 2-byte vt and three 2-byte reserved words.
  EXPECT_EQ(reinterpret_cast<char*>(&v.llVal) - reinterpret_cast<char*>(&v), 8);
}

TEST_F(VariantTest, CopyIsDeepAndClearFreesWhatTheVariantOwns) {
  VARIANT source = Text(u"abc");
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  EXPECT_NE(copy.bstrVal, source.bstrVal);
  EXPECT_EQ(Describe(copy), "BSTR:\"abc\"");
  EXPECT_EQ(VariantClear(&source), S_OK);
  EXPECT_EQ(source.vt, VT_EMPTY);
  EXPECT_EQ(Describe(copy), "BSTR:\"abc\"");  // independent of the source

  // Copying over a variant that holds a BSTR frees the old one.
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  number.lVal = 7;
  ASSERT_EQ(VariantCopy(&copy, &number), S_OK);
  EXPECT_EQ(Describe(copy), "I4:7");
  EXPECT_EQ(VariantCopy(&copy, &copy), S_OK);  // onto itself
  EXPECT_EQ(Describe(copy), "I4:7");
}

TEST_F(VariantTest, CopiesArraysAndAddRefsInterfaces) {
  VARIANT array;
  VariantInit(&array);
  array.vt = VT_ARRAY | VT_BSTR;
  // A vector of two BSTR slots; only index 1 gets a string.
  array.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
  LONG index = 1;
  BSTR element = SysAllocString(u"x");
  ASSERT_EQ(SafeArrayPutElement(array.parray, &index, element), S_OK);
  // SafeArrayPutElement stores its own copy of a BSTR, so the local string is freed at once.
  SysFreeString(element);

  VARIANT arrayCopy;
  VariantInit(&arrayCopy);
  ASSERT_EQ(VariantCopy(&arrayCopy, &array), S_OK);
  EXPECT_NE(arrayCopy.parray, array.parray);
  BSTR copied = nullptr;
  ASSERT_EQ(SafeArrayGetElement(arrayCopy.parray, &index, &copied), S_OK);
  EXPECT_EQ(Utf8FromBstr(copied), "x");
  SysFreeString(copied);
  VariantClear(&array);
  VariantClear(&arrayCopy);

  CountingUnknown object;
  VARIANT unknown;
  VariantInit(&unknown);
  unknown.vt = VT_UNKNOWN;
  unknown.punkVal = &object;  // takes over the initial reference
  VARIANT unknownCopy;
  VariantInit(&unknownCopy);
  ASSERT_EQ(VariantCopy(&unknownCopy, &unknown), S_OK);
  EXPECT_EQ(object.references, 2u);
  VariantClear(&unknownCopy);
  VariantClear(&unknown);
  // Each VariantClear releases one reference: the copy's, then the one unknown took over, so the
  // count ends at 0.
  EXPECT_EQ(object.references, 0u);
}

TEST_F(VariantTest, ByReferenceValuesAreNotOwned) {
  BSTR owned = SysAllocString(u"kept");
  VARIANT reference;
  VariantInit(&reference);
  reference.vt = VT_BYREF | VT_BSTR;
  reference.pbstrVal = &owned;
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &reference), S_OK);
  // A by-reference copy carries the same pointer, not a new string, and neither clear frees owned.
  EXPECT_EQ(copy.pbstrVal, &owned);
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(VariantClear(&reference), S_OK);
  EXPECT_EQ(Utf8FromBstr(owned), "kept");  // still alive
  SysFreeString(owned);
}

TEST_F(VariantTest, RejectsUnknownTypesAndLeavesDestinationAlone) {
  VARIANT bad;
  VariantInit(&bad);
  bad.vt = 0x0FFF;
  // VariantClear refuses a VARTYPE it does not know and reports DISP_E_BADVARTYPE.
  EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
  VARIANT dest = Text(u"stays");
  EXPECT_EQ(VariantCopy(&dest, &bad), DISP_E_BADVARTYPE);
  EXPECT_EQ(Describe(dest), "BSTR:\"stays\"");
  VariantClear(&dest);
}

TEST_F(VariantTest, ClearOfLockedArrayFailsAndKeepsIt) {
  VARIANT array;
  VariantInit(&array);
  array.vt = VT_ARRAY | VT_I4;
  array.parray = SafeArrayCreateVector(VT_I4, 0, 1);
  ASSERT_EQ(SafeArrayLock(array.parray), S_OK);
  // A locked array cannot be destroyed, so the clear fails and the variant keeps its type and
  // array. After the unlock the same clear succeeds.
  EXPECT_EQ(VariantClear(&array), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(array.vt, VT_ARRAY | VT_I4);
  ASSERT_EQ(SafeArrayUnlock(array.parray), S_OK);
  EXPECT_EQ(VariantClear(&array), S_OK);
}

}  // namespace
