/*
 * Checks VariantChangeType against a table of conversions and a few focused scenarios, each run
 * under LeakCheckedTest. Each table row builds its source afresh through In::Make and converts it
 * into a separate destination with Convert. The result is compared as one string: Describe of the
 * result on success, or the HRESULT's name on failure, so values and errors share one column. The
 * other tests cover in-place conversion, a destination left untouched on failure, deep copies of
 * same-type BSTRs, by-reference sources, and IDispatch objects read through their value property
 * (DISPID 0).
 */
#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/ole/VariantBool.h"
#include "platform/ole/tests/OleTestSupport.h"

namespace {

using VariantChangeTypeTest = LeakCheckedTest;

// A source value, made afresh for each use.
struct In {
  // Selects which union member Make fills, and the other fields are read only when vt calls for
  // them. An In whose vt the switch does not handle, such as VT_NULL or 0x0FFF, yields a VARIANT
  // carrying just that tag.
  VARTYPE vt = VT_EMPTY;
  // Feeds the signed integer kinds through a narrowing cast, VT_CY as the raw scaled int64 (15000
  // is 1.5), and VT_BOOL, where only nonzero matters.
  long long integer = 0;
  unsigned long long unsignedInteger = 0;
  double real = 0;
  // UTF-8 text that Make turns into a new BSTR for VT_BSTR; whoever holds the resulting VARIANT
  // must VariantClear it.
  const char* text = nullptr;

  // Each call allocates anew, so one In can feed several conversions, and every VARIANT it returns
  // owns its own BSTR.
  VARIANT Make() const {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    switch (vt) {
      case VT_I1: v.cVal = static_cast<CHAR>(integer); break;
      case VT_UI1: v.bVal = static_cast<BYTE>(integer); break;
      case VT_I2: v.iVal = static_cast<SHORT>(integer); break;
      case VT_I4: v.lVal = static_cast<LONG>(integer); break;
      case VT_I8: v.llVal = integer; break;
      case VT_UI8: v.ullVal = unsignedInteger; break;
      case VT_R4: v.fltVal = static_cast<float>(real); break;
      case VT_R8: v.dblVal = real; break;
      case VT_DATE: v.date = real; break;
      case VT_CY: v.cyVal.int64 = integer; break;
      // Any nonzero integer goes in as the VARIANT_BOOL true value through ToVariantBool, not as
      // the raw number.
      case VT_BOOL: v.boolVal = ole::ToVariantBool(integer != 0); break;
      case VT_BSTR: v.bstrVal = BstrFromUtf8(text); break;
      default: break;
    }
    return v;
  }
};

// Aggregate initialisation fills fields in declaration order (vt, integer, unsignedInteger, real,
// text), which is why the helpers below pad with zeros to reach the field they set.
In Empty() { return {VT_EMPTY}; }
In Null() { return {VT_NULL}; }
In I1(long long v) { return {VT_I1, v}; }
In I4(long long v) { return {VT_I4, v}; }
In I8(long long v) { return {VT_I8, v}; }
In UI8(unsigned long long v) { return {VT_UI8, 0, v}; }
In R4(double v) { return {VT_R4, 0, 0, v}; }
In R8(double v) { return {VT_R8, 0, 0, v}; }
In Date(double v) { return {VT_DATE, 0, 0, v}; }
// scaled counts ten-thousandths of a unit, so Cy(25000) is 2.5 and Cy(1) is 0.0001.
In Cy(long long scaled) { return {VT_CY, scaled}; }
// Stores -1 or 0 in integer; Make only asks whether it is nonzero.
In Bool(bool v) { return {VT_BOOL, v ? -1 : 0}; }
In Str(const char* v) { return {VT_BSTR, 0, 0, 0, v}; }

// One table row. flags go to VariantChangeType unchanged and default to none; only the
// VARIANT_ALPHABOOL rows set them.
struct Case {
  In from;
  VARTYPE to;
  std::string expected;  // Describe() of the result, or the error's name
  USHORT flags = 0;
};

// Converts into a separate, freshly initialised destination so the source stays intact. It renders
// before clearing, then clears both. On failure dest is still the VT_EMPTY set by VariantInit, as
// the in-place test checks, so clearing it has nothing to free.
std::string Convert(const In& from, VARTYPE to, USHORT flags) {
  VARIANT source = from.Make();
  VARIANT dest;
  VariantInit(&dest);
  const HRESULT hr = VariantChangeType(&dest, &source, flags, to);
  // Success renders as Describe's type:value text and failure as the HRESULT's name, letting one
  // string column hold both kinds of expectation.
  std::string result = SUCCEEDED(hr) ? Describe(dest) : HResultName(hr);
  VariantClear(&dest);
  VariantClear(&source);
  return result;
}

// Worked examples of the rounding rule: R8(2.5) to I4 gives 2 and R8(3.5) gives 4 (half to even).
// Cy(25000) is 2.5 and rounds the same way. R8(127.5) rounds to 128, which overflows I1, while
// -128.4 rounds to -128 and fits.
TEST_F(VariantChangeTypeTest, ConvertsByComRules) {
  // Date rows use a scale where 36526 is 2000-01-01 and the fraction is the time of day, so
  // 36526.5 is noon. A negative value keeps its fraction as a forward time of day, so -1.25 is
  // 06:00 on 1899-12-29.
  const Case cases[] = {
      // Reals to integers round half to even.
      {R8(2.5), VT_I4, "I4:2"},
      {R8(3.5), VT_I4, "I4:4"},
      {R8(-2.5), VT_I4, "I4:-2"},
      {R8(2.6), VT_I2, "I2:3"},
      {R4(0.5), VT_UI1, "UI1:0"},
      {R8(127.5), VT_I1, "OVERFLOW"},
      {R8(-128.4), VT_I1, "I1:-128"},
      {R8(1e20), VT_I8, "OVERFLOW"},
      {R8(std::nan("")), VT_I4, "OVERFLOW"},
      {Cy(25000), VT_I4, "I4:2"},
      {Cy(35000), VT_I4, "I4:4"},
      {Cy(-25000), VT_I4, "I4:-2"},
      {Date(36526.5), VT_I4, "I4:36526"},
      // Integer ranges.
      {I4(255), VT_UI1, "UI1:255"},
      {I4(256), VT_UI1, "OVERFLOW"},
      {I4(-1), VT_UI1, "OVERFLOW"},
      {I4(-1), VT_UI4, "OVERFLOW"},
      {I4(-1), VT_INT, "INT:-1"},
      {I8(4294967295), VT_UINT, "UINT:4294967295"},
      {I8(2147483648), VT_I4, "OVERFLOW"},
      {UI8(18446744073709551615ull), VT_I8, "OVERFLOW"},
      {I8(-1), VT_UI8, "OVERFLOW"},
      {I1(-5), VT_I2, "I2:-5"},
      // Text to numbers: invariant '.', exact, spaces around allowed.
      {Str("2.5"), VT_I4, "I4:2"},
      {Str(" 42 "), VT_I4, "I4:42"},
      {Str("-0.5"), VT_I4, "I4:0"},
      {Str("1e3"), VT_I2, "I2:1000"},
      {Str("99999999999"), VT_I4, "OVERFLOW"},
      {Str("18446744073709551615"), VT_UI8, "UI8:18446744073709551615"},
      {Str("9223372036854775808"), VT_I8, "OVERFLOW"},
      {Str("abc"), VT_I4, "TYPEMISMATCH"},
      {Str(""), VT_I4, "TYPEMISMATCH"},
      {Str("1,5"), VT_R8, "TYPEMISMATCH"},
      {Str("1.5x"), VT_R8, "TYPEMISMATCH"},
      {Str("True"), VT_I4, "TYPEMISMATCH"},
      {Str("2.5"), VT_R8, "R8:2.5"},
      {Str(".5"), VT_R8, "R8:0.5"},
      {Str("1e400"), VT_R8, "OVERFLOW"},
      {Str("1e39"), VT_R4, "OVERFLOW"},
      {R8(1e300), VT_R4, "OVERFLOW"},
      // Currency: four decimals, half to even.
      {R8(1.23456), VT_CY, "CY:12346"},
      {Str("0.00005"), VT_CY, "CY:0"},
      {Str("0.00015"), VT_CY, "CY:2"},
      {Str("922337203685477.5807"), VT_CY, "CY:9223372036854775807"},
      {Str("922337203685477.5808"), VT_CY, "OVERFLOW"},
      {I8(922337203685478), VT_CY, "OVERFLOW"},
      {Cy(15000), VT_R8, "R8:1.5"},
      // Numbers to text: the shortest form that reads back.
      {R8(2.5), VT_BSTR, "BSTR:\"2.5\""},
      {R8(3), VT_BSTR, "BSTR:\"3\""},
      {R8(0.1), VT_BSTR, "BSTR:\"0.1\""},
      {R4(0.1), VT_BSTR, "BSTR:\"0.1\""},
      {R8(-0.0001), VT_BSTR, "BSTR:\"-0.0001\""},
      {R8(123456789012345), VT_BSTR, "BSTR:\"123456789012345\""},
      {R8(1e20), VT_BSTR, "BSTR:\"1E+20\""},
      {R8(1.5e-7), VT_BSTR, "BSTR:\"1.5E-07\""},
      {I4(-7), VT_BSTR, "BSTR:\"-7\""},
      {UI8(18446744073709551615ull), VT_BSTR, "BSTR:\"18446744073709551615\""},
      {Cy(15000), VT_BSTR, "BSTR:\"1.5\""},
      {Cy(-30000), VT_BSTR, "BSTR:\"-3\""},
      {Cy(1), VT_BSTR, "BSTR:\"0.0001\""},
      // Booleans.
      {Bool(true), VT_BSTR, "BSTR:\"-1\""},
      {Bool(false), VT_BSTR, "BSTR:\"0\""},
      {Bool(true), VT_BSTR, "BSTR:\"True\"", VARIANT_ALPHABOOL},
      {Bool(false), VT_BSTR, "BSTR:\"False\"", VARIANT_ALPHABOOL},
      {Bool(true), VT_I4, "I4:-1"},
      {Bool(true), VT_UI1, "UI1:255"},
      {Bool(true), VT_R8, "R8:-1"},
      {Bool(true), VT_CY, "CY:-10000"},
      {Str("TRUE"), VT_BOOL, "BOOL:-1"},
      {Str(" false "), VT_BOOL, "BOOL:0"},
      {Str("0"), VT_BOOL, "BOOL:0"},
      {Str("2"), VT_BOOL, "BOOL:-1"},
      {Str("yes"), VT_BOOL, "TYPEMISMATCH"},
      {R8(0.25), VT_BOOL, "BOOL:-1"},
      {I4(0), VT_BOOL, "BOOL:0"},
      // Dates as invariant text.
      {Date(36526.5), VT_BSTR, "BSTR:\"2000-01-01 12:00:00\""},
      {Date(36526), VT_BSTR, "BSTR:\"2000-01-01\""},
      {Date(0.25), VT_BSTR, "BSTR:\"06:00:00\""},
      {Date(-1.25), VT_BSTR, "BSTR:\"1899-12-29 06:00:00\""},
      {Date(2958465.99999), VT_BSTR, "BSTR:\"9999-12-31 23:59:59\""},
      {Str("2000-01-01 12:00:00"), VT_DATE, "DATE:36526.5"},
      {Str("2000-01-01T12:00"), VT_DATE, "DATE:36526.5"},
      {Str("1899-12-29 06:00:00"), VT_DATE, "DATE:-1.25"},
      {Str("06:00:00"), VT_DATE, "DATE:0.25"},
      {Str("2000-02-30"), VT_DATE, "TYPEMISMATCH"},
      {Str("2000-01-01 24:00:00"), VT_DATE, "TYPEMISMATCH"},
      {Str("1.5"), VT_DATE, "TYPEMISMATCH"},
      {R8(3e6), VT_DATE, "OVERFLOW"},
      {Date(3e6), VT_BSTR, "OVERFLOW"},
      {I4(2), VT_DATE, "DATE:2"},
      // VT_EMPTY reads as zero, VT_NULL converts to nothing else.
      {Empty(), VT_I4, "I4:0"},
      {Empty(), VT_BSTR, "BSTR:\"\""},
      {Empty(), VT_BOOL, "BOOL:0"},
      {Empty(), VT_R8, "R8:0"},
      {Null(), VT_I4, "TYPEMISMATCH"},
      {Null(), VT_BSTR, "TYPEMISMATCH"},
      {Null(), VT_EMPTY, "TYPEMISMATCH"},
      {Null(), VT_NULL, "NULL"},
      {I4(5), VT_EMPTY, "EMPTY"},
      {I4(5), VT_ERROR, "TYPEMISMATCH"},
      // Types this runtime does not convert to.
      {I4(5), VT_DECIMAL, "BADVARTYPE"},
      {I4(5), 15, "BADVARTYPE"},
      {I4(5), VT_VARIANT, "BADVARTYPE"},
      {I4(5), VT_BYREF | VT_I4, "BADVARTYPE"},
      {In{0x0FFF}, VT_I4, "BADVARTYPE"},
  };
  // The message prints every In field, since a row's vt alone does not say which row failed.
  for (const Case& c : cases)
    EXPECT_EQ(Convert(c.from, c.to, c.flags), c.expected)
        << "from VT " << c.from.vt << " (" << c.from.integer << ", " << c.from.unsignedInteger << ", " << c.from.real
        << ", \"" << (c.from.text ? c.from.text : "") << "\") to VT " << c.to;
}

// Round-trips each double through text: R8 to BSTR and back must compare equal. The list covers
// subnormals, DBL_MAX, and 9007199254740993.0, which the compiler already rounds to 2^53.
TEST_F(VariantChangeTypeTest, RealsWrittenAsTextReadBackExactly) {
  const double values[] = {0.1, 1.0 / 3, 2.0 / 3 * 1e-10, 123456789.125, 1e15, 9007199254740993.0,
                           DBL_MAX, DBL_MIN, -DBL_TRUE_MIN, 5e-324, 0.30000000000000004};
  for (double value : values) {
    VARIANT v = R8(value).Make();
    // Source and destination are the same VARIANT, so each step replaces the previous payload. The
    // second assertion streams the value that failed to read back.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_BSTR), S_OK);
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_R8), S_OK) << value;
    EXPECT_EQ(v.dblVal, value);
  }
}

// In-place conversion must replace the BSTR with the number. A failed conversion, whether an
// overflow into a separate destination or a type mismatch in place, must leave the old BSTR as it
// was.
TEST_F(VariantChangeTypeTest, ConvertsInPlaceAndLeavesDestinationAloneOnFailure) {
  VARIANT v = Str("42").Make();
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);  // the BSTR is freed
  EXPECT_EQ(Describe(v), "I4:42");

  VARIANT dest = Str("keep").Make();
  VARIANT source = R8(1e20).Make();
  EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_I4), DISP_E_OVERFLOW);
  EXPECT_EQ(Describe(dest), "BSTR:\"keep\"");
  VARIANT text = Str("x").Make();
  EXPECT_EQ(VariantChangeType(&text, &text, 0, VT_R8), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Describe(text), "BSTR:\"x\"");
  // source holds only a double, so it needs no clear.
  VariantClear(&dest);
  VariantClear(&text);
}

// Converting a BSTR to VT_BSTR must allocate a new string rather than share the pointer. A
// VT_BYREF source is read through its pointer, and the result holds the pointed-to value without
// the VT_BYREF bit.
TEST_F(VariantChangeTypeTest, SameTypeCopiesDeeplyAndByReferenceSourcesAreRead) {
  VARIANT text = Str("same").Make();
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantChangeType(&copy, &text, 0, VT_BSTR), S_OK);
  EXPECT_NE(copy.bstrVal, text.bstrVal);
  VariantClear(&copy);

  VARIANT reference;
  VariantInit(&reference);
  reference.vt = VT_BYREF | VT_BSTR;
  // reference borrows text's BSTR and is never cleared, so text alone frees that string at the
  // end.
  reference.pbstrVal = &text.bstrVal;
  ASSERT_EQ(VariantChangeType(&copy, &reference, 0, VT_BSTR), S_OK);
  EXPECT_EQ(Describe(copy), "BSTR:\"same\"");
  VariantClear(&copy);

  LONG number = 17;
  reference.vt = VT_BYREF | VT_I4;
  reference.plVal = &number;
  // Reads 17 from the stack LONG through the reference and widens it to R8.
  ASSERT_EQ(VariantChangeType(&copy, &reference, 0, VT_R8), S_OK);
  EXPECT_EQ(Describe(copy), "R8:17");
  // copy now holds only a double, so text's BSTR is the last thing left to free.
  VariantClear(&text);
}

// An object whose value property is a number.
class ValueObject : public IDispatch {
 public:
  // Refuses every interface and nulls *ppv, so the object can be reached only through the
  // IDispatch pointer itself.
  HRESULT QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // References are only counted, never freed, because the object lives on the test's stack; the
  // test reads the count to see how many the runtime took and gave back.
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  // Answers only a property get of DISPID 0 that has a result slot, and returns the string "12.5".
  // The expected R8:12.5 thus also covers turning that fetched BSTR into a number.
  HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    if (member != 0 || flags != DISPATCH_PROPERTYGET || result == nullptr) return DISP_E_MEMBERNOTFOUND;
    result->vt = VT_BSTR;
    result->bstrVal = BstrFromUtf8("12.5");
    return S_OK;
  }
  // Starts at 1 for the reference the test itself holds.
  ULONG references = 1;
};

// The value property is used by default, and VARIANT_NOVALUEPROP turns that off and gives a type
// mismatch. Converting to VT_UNKNOWN keeps the object and takes one reference, which clearing dest
// gives back: 1 to 2 to 1.
TEST_F(VariantChangeTypeTest, ObjectsConvertThroughTheirValueProperty) {
  ValueObject object;
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_DISPATCH;
  v.pdispVal = &object;
  VARIANT dest;
  VariantInit(&dest);
  ASSERT_EQ(VariantChangeType(&dest, &v, 0, VT_R8), S_OK);
  EXPECT_EQ(Describe(dest), "R8:12.5");
  // dest still holds R8 12.5 from the step before; the failed call leaves it so, and the next
  // conversion overwrites a plain double.
  EXPECT_EQ(VariantChangeType(&dest, &v, VARIANT_NOVALUEPROP, VT_R8), DISP_E_TYPEMISMATCH);
  ASSERT_EQ(VariantChangeType(&dest, &v, 0, VT_UNKNOWN), S_OK);
  EXPECT_EQ(object.references, 2u);
  VariantClear(&dest);
  EXPECT_EQ(object.references, 1u);
}

}  // namespace
