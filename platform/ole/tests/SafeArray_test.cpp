/*
 * Checks the SAFEARRAY runtime. It covers creation from bounds and an element type, and bounds
 * queries by dimension number counted from 1. It also covers element reads and writes with range
 * checks, locking through SafeArrayAccessData, and a layout in which the first dimension varies
 * fastest. For BSTR, VARIANT and IUnknown elements, the array owns its own copies or references.
 * The fixture checks that every array and BSTR made in a test was destroyed.
 */
#include "platform/ole/tests/OleTestSupport.h"

namespace {

using SafeArrayTest = LeakCheckedTest;

TEST_F(SafeArrayTest, VectorKeepsBoundsTypeAndElements) {
  // The arguments are the element type, the lower bound and the count, so three elements from 1
  // give bounds 1 to 3.
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 1, 3);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(SafeArrayGetDim(array), 1u);
  EXPECT_EQ(SafeArrayGetElemsize(array), 4u);
  VARTYPE vt = VT_EMPTY;
  EXPECT_EQ(SafeArrayGetVartype(array, &vt), S_OK);
  EXPECT_EQ(vt, VT_I4);
  LONG lower = 0, upper = 0;
  EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 3);
  // Dimensions are numbered from 1, so both 0 and 2 are out of range for a one-dimensional array.
  EXPECT_EQ(SafeArrayGetLBound(array, 2, &lower), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(array, 0, &upper), DISP_E_BADINDEX);

  for (LONG i = 1; i <= 3; ++i) {
    LONG value = i * 10;
    ASSERT_EQ(SafeArrayPutElement(array, &i, &value), S_OK);
  }
  // 0 and 4 lie just outside 1 to 3; a failed read must leave value at 99.
  for (LONG outside : {0, 4}) {
    LONG value = 99;
    EXPECT_EQ(SafeArrayPutElement(array, &outside, &value), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetElement(array, &outside, &value), DISP_E_BADINDEX);
    EXPECT_EQ(value, 99);
  }
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
  // Raw data is indexed from 0 whatever the lower bound, so [2] is element 3, holding 30.
  EXPECT_EQ(static_cast<LONG*>(data)[2], 30);
  // AccessData holds a lock, and a locked array cannot be destroyed.
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
  // UnaccessData released the only lock, so another unlock has nothing left to release.
  EXPECT_EQ(SafeArrayUnlock(array), E_UNEXPECTED);  // not locked any more
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST_F(SafeArrayTest, TwoDimensionsStoreLeftMostDimensionFastest) {
  // (field, row) as GetRows returns it: 3 fields from 0, 2 rows from 5.
  const SAFEARRAYBOUND bounds[] = {{3, 0}, {2, 5}};
  // Each SAFEARRAYBOUND is {count, lower bound}: {3, 0} gives fields 0 to 2 and {2, 5} gives rows
  // 5 to 6.
  SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 2, bounds);
  ASSERT_NE(array, nullptr);
  LONG lower = 0, upper = 0;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 2);
  SafeArrayGetLBound(array, 2, &lower);
  SafeArrayGetUBound(array, 2, &upper);
  EXPECT_EQ(lower, 5);
  EXPECT_EQ(upper, 6);

  for (LONG row = 5; row <= 6; ++row)
    for (LONG field = 0; field <= 2; ++field) {
      VARIANT value;
      VariantInit(&value);
      value.vt = VT_BSTR;
      value.bstrVal = BstrFromUtf8(std::to_string(field) + "/" + std::to_string(row));
      const LONG indices[] = {row, field};  // right-most dimension first
      ASSERT_EQ(SafeArrayPutElement(array, indices, &value), S_OK);
      // PutElement stored its own copy of the VARIANT, so the local one is cleared here.
      VariantClear(&value);
    }

  VARIANT* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array, reinterpret_cast<void**>(&data)), S_OK);
  // The offset is field + 3 * (row - 5); for example, field 1 of row 5 is at 1, and field 0 of row
  // 6 is at 0 + 3 * 1 = 3.
  EXPECT_EQ(Describe(data[1]), "BSTR:\"1/5\"");  // field 1 of the first row
  EXPECT_EQ(Describe(data[3]), "BSTR:\"0/6\"");  // field 0 of the second row
  SafeArrayUnaccessData(array);

  // Row 7 is beyond 5 to 6, so the whole index is rejected even though field 0 is valid.
  const LONG outside[] = {7, 0};
  VARIANT value;
  EXPECT_EQ(SafeArrayGetElement(array, outside, &value), DISP_E_BADINDEX);
  const LONG inside[] = {6, 2};
  // GetElement hands back a copy, which the caller clears.
  ASSERT_EQ(SafeArrayGetElement(array, inside, &value), S_OK);
  EXPECT_EQ(Describe(value), "BSTR:\"2/6\"");
  VariantClear(&value);

  // Destroying clears every VARIANT element (the fixture sees the BSTRs go).
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

// BSTR elements are copied: PutElement stores its own copy and frees the copy it replaces, and
// GetElement returns a fresh copy for the caller to free. SafeArrayCopy copies deeply enough that
// its elements outlive the original.
TEST_F(SafeArrayTest, BstrElementsAreCopiedInAndOutAndFreedWithTheArray) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 2);
  LONG index = 0;
  BSTR text = SysAllocString(u"first");
  ASSERT_EQ(SafeArrayPutElement(array, &index, text), S_OK);
  BSTR replacement = SysAllocString(u"second");
  ASSERT_EQ(SafeArrayPutElement(array, &index, replacement), S_OK);  // frees "first"'s copy
  // The strings passed in still belong to the caller, since the array took copies.
  SysFreeString(text);
  SysFreeString(replacement);

  BSTR out = nullptr;
  ASSERT_EQ(SafeArrayGetElement(array, &index, &out), S_OK);
  EXPECT_EQ(Utf8FromBstr(out), "second");
  SysFreeString(out);
  index = 1;
  ASSERT_EQ(SafeArrayGetElement(array, &index, &out), S_OK);
  // A BSTR element that was never written reads back as null.
  EXPECT_EQ(out, nullptr);  // never set

  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(array, &copy), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
  index = 0;
  ASSERT_EQ(SafeArrayGetElement(copy, &index, &out), S_OK);
  EXPECT_EQ(Utf8FromBstr(out), "second");
  SysFreeString(out);
  VARTYPE vt = VT_EMPTY;
  EXPECT_EQ(SafeArrayGetVartype(copy, &vt), S_OK);
  EXPECT_EQ(vt, VT_BSTR);
  EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
}

// Bytes written through the raw data pointer can be read by index, and the element size of VT_UI1
// is 1.
TEST_F(SafeArrayTest, ByteVectorCarriesABookmark) {
  SAFEARRAY* bookmark = SafeArrayCreateVector(VT_UI1, 0, 4);
  ASSERT_NE(bookmark, nullptr);
  BYTE* bytes = nullptr;
  ASSERT_EQ(SafeArrayAccessData(bookmark, reinterpret_cast<void**>(&bytes)), S_OK);
  const BYTE pattern[] = {1, 2, 3, 4};
  std::copy(pattern, pattern + 4, bytes);
  SafeArrayUnaccessData(bookmark);
  LONG index = 3;
  BYTE last = 0;
  ASSERT_EQ(SafeArrayGetElement(bookmark, &index, &last), S_OK);
  EXPECT_EQ(last, 4);
  EXPECT_EQ(SafeArrayGetElemsize(bookmark), 1u);
  EXPECT_EQ(SafeArrayDestroy(bookmark), S_OK);
}

// IUnknown elements are counted references: the array holds one (2), each GetElement adds one for
// the caller (3), and destroying the array releases its own (back to 1).
TEST_F(SafeArrayTest, InterfaceElementsAreReferenced) {
  CountingUnknown object;
  SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
  LONG index = 0;
  ASSERT_EQ(SafeArrayPutElement(array, &index, static_cast<IUnknown*>(&object)), S_OK);
  EXPECT_EQ(object.references, 2u);
  IUnknown* out = nullptr;
  ASSERT_EQ(SafeArrayGetElement(array, &index, &out), S_OK);
  EXPECT_EQ(out, &object);
  EXPECT_EQ(object.references, 3u);
  out->Release();
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
  EXPECT_EQ(object.references, 1u);
}

// Creation fails with null for an element type with no storage, zero dimensions, missing bounds,
// or an upper bound that does not fit a LONG. Destroying null is accepted as a no-op.
TEST_F(SafeArrayTest, RejectsUnsupportedCreation) {
  const SAFEARRAYBOUND bound{1, 0};
  EXPECT_EQ(SafeArrayCreate(VT_EMPTY, 1, &bound), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &bound), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 1, nullptr), nullptr);
  const SAFEARRAYBOUND huge{0xFFFFFFFFu, 0x7FFFFFF0};  // upper bound beyond LONG
  EXPECT_EQ(SafeArrayCreate(VT_I4, 1, &huge), nullptr);
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

}  // namespace
