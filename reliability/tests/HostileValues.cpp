/*
 * Builds the hostile names and VARIANTs declared in the header and keeps alive everything they
 * point at. A heap-held Storage owns the BSTRs, the SAFEARRAYs, the foreign COM object and the
 * targets of by-reference values. The constructor fills names_ and values_ with raw pointers into
 * that storage, and the destructor frees the arrays. Because Storage sits behind a unique_ptr and
 * the set cannot be copied, those pointers stay put for the set's whole life.
 */
#include "reliability/tests/HostileValues.h"

#include <cmath>
#include <limits>

#include "platform/ole/OwnedBstr.h"
#include "platform/ole/SafeArray.h"

namespace reliability {

// The object derives only from IDispatch, so the one this pointer serves both IUnknown and
// IDispatch. Any other interface is refused, with the out pointer nulled as COM requires.
HRESULT ForeignObject::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch) {
    *ppv = this;
    // A successful query hands out a reference, so a caller that queries must release once to
    // bring References() back to where it was.
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// Starting from the creator's 1, a count back at 1 after a test means every AddRef was matched by
// a Release.
ULONG ForeignObject::Release() {
  // Owned by the test's storage: the count never frees it, it only tells.
  return --references_;
}

// A type-info count of zero tells a caller that GetTypeInfo has nothing to give, which matches its
// E_NOTIMPL.
HRESULT ForeignObject::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT ForeignObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

// Fields whose addresses end up inside the VARIANTs. inner and selfRef are value-initialised, so
// they start zeroed, that is, as VT_EMPTY.
struct HostileSet::Storage {
  std::vector<OwnedBstr> bstrs;
  std::vector<SAFEARRAY*> arrays;
  ForeignObject foreign;
  LONG longValue = 42;
  BSTR bstrForReference = nullptr;
  VARIANT inner{};      // what a VT_BYREF | VT_VARIANT points at
  VARIANT selfRef{};    // a VT_BYREF | VT_VARIANT that points at itself
};

BSTR HostileSet::Keep(const std::u16string& text) {
  // SysAllocStringLen copies exactly text.size() units, so embedded NULs and an empty string
  // survive. Keep(u"") yields a zero-length BSTR, which is distinct from the null BSTR entry.
  storage_->bstrs.push_back(OwnedBstr::Adopt(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))));
  return storage_->bstrs.back().get();
}

HostileSet::HostileSet() : storage_(std::make_unique<Storage>()) {
  Storage& s = *storage_;
  using namespace std::string_literals;
  // The s suffix on the "NUL inside" literal builds the u16string from the whole literal. Without
  // it, construction would stop at the NUL and leave only "Table1".
  names_ = {
      {"single quote", Keep(u"O'Brien"), HostileName::Creation::Made},
      {"double quote", Keep(u"say \"x\""), HostileName::Creation::Made},
      {"statement chain", Keep(u"x; DROP TABLE Table1; --"), HostileName::Creation::Made},
      {"comment", Keep(u"--"), HostileName::Creation::Made},
      {"percent and star", Keep(u"%*?"), HostileName::Creation::Made},
      {"brackets", Keep(u"[Table1]"), HostileName::Creation::Either},
      {"closing bracket", Keep(u"Table1]"), HostileName::Creation::Either},
      {"dot and bang", Keep(u"Table1.x!y"), HostileName::Creation::Either},
      {"back quote", Keep(u"`Table1`"), HostileName::Creation::Either},
      {"empty", Keep(u""), HostileName::Creation::Refused},
      {"null BSTR", nullptr, HostileName::Creation::Refused},
      {"NUL inside", Keep(u"Table1\0; DROP TABLE Table1"s), HostileName::Creation::Either},
      {"control characters", Keep(u"\x01\x02\x1f"), HostileName::Creation::Either},
      {"lone high surrogate", Keep(u"a\xD800z"), HostileName::Creation::Either},
      {"lone low surrogate", Keep(u"\xDFFF"), HostileName::Creation::Either},
      {"64 KiB", Keep(std::u16string(65536, u'x')), HostileName::Creation::Either},
      {"leading blank", Keep(u" Table1"), HostileName::Creation::Either},
  };

  // Each VARIANT is built in place and then copied bytewise into values_, with no VariantCopy. The
  // copy therefore shares whatever pointer the setter stored, and nothing is freed when values_
  // goes away.
  auto add = [this](std::string label, VARTYPE vt, auto setter) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    setter(v);
    values_.push_back({std::move(label), v});
  };
  add("VT_EMPTY", VT_EMPTY, [](VARIANT&) {});
  add("VT_NULL", VT_NULL, [](VARIANT&) {});
  add("VT_I2 min", VT_I2, [](VARIANT& v) { v.iVal = std::numeric_limits<SHORT>::min(); });
  add("VT_I4 max", VT_I4, [](VARIANT& v) { v.lVal = std::numeric_limits<LONG>::max(); });
  add("VT_I4 min", VT_I4, [](VARIANT& v) { v.lVal = std::numeric_limits<LONG>::min(); });
  add("VT_R4 NaN", VT_R4, [](VARIANT& v) { v.fltVal = std::numeric_limits<float>::quiet_NaN(); });
  add("VT_R8 infinity", VT_R8, [](VARIANT& v) { v.dblVal = std::numeric_limits<double>::infinity(); });
  add("VT_R8 1e300", VT_R8, [](VARIANT& v) { v.dblVal = 1e300; });
  add("VT_R8 NaN", VT_R8, [](VARIANT& v) { v.dblVal = std::nan(""); });
  add("VT_CY max", VT_CY, [](VARIANT& v) { v.cyVal.int64 = std::numeric_limits<std::int64_t>::max(); });
  add("VT_DATE huge", VT_DATE, [](VARIANT& v) { v.date = 1e18; });
  add("VT_DATE NaN", VT_DATE, [](VARIANT& v) { v.date = std::nan(""); });
  add("VT_BSTR null", VT_BSTR, [](VARIANT& v) { v.bstrVal = nullptr; });
  add("VT_BSTR 64 KiB", VT_BSTR, [this](VARIANT& v) { v.bstrVal = Keep(std::u16string(65536, u'y')); });
  add("VT_BSTR NUL inside", VT_BSTR, [this](VARIANT& v) { v.bstrVal = Keep(u"ab\0cd"s); });
  add("VT_BSTR lone surrogate", VT_BSTR, [this](VARIANT& v) { v.bstrVal = Keep(u"\xD83D"); });
  add("VT_BSTR SQL", VT_BSTR, [this](VARIANT& v) { v.bstrVal = Keep(u"'); DROP TABLE Table1; --"); });
  add("VT_BSTR not a number", VT_BSTR, [this](VARIANT& v) { v.bstrVal = Keep(u"12abc"); });
  add("VT_DISPATCH null", VT_DISPATCH, [](VARIANT& v) { v.pdispVal = nullptr; });
  // Stores the foreign object without an AddRef, so its count stays at the creator's 1 unless the
  // code under test takes a reference.
  add("VT_DISPATCH foreign", VT_DISPATCH, [&s](VARIANT& v) { v.pdispVal = &s.foreign; });
  add("VT_UNKNOWN null", VT_UNKNOWN, [](VARIANT& v) { v.punkVal = nullptr; });
  add("VT_UNKNOWN foreign", VT_UNKNOWN, [&s](VARIANT& v) { v.punkVal = &s.foreign; });
  add("VT_ERROR", VT_ERROR, [](VARIANT& v) { v.scode = E_FAIL; });
  add("VT_BOOL odd", VT_BOOL, [](VARIANT& v) { v.boolVal = 7; });
  add("VT_VARIANT bare", VT_VARIANT, [](VARIANT& v) { v.llVal = 0x1234; });
  add("VT_DECIMAL", VT_DECIMAL, [](VARIANT& v) { v.llVal = -1; });
  add("VT_I1", VT_I1, [](VARIANT& v) { v.cVal = -128; });
  add("VT_UI4 max", VT_UI4, [](VARIANT& v) { v.ulVal = 0xFFFFFFFFu; });
  add("VT_I8 max", VT_I8, [](VARIANT& v) { v.llVal = std::numeric_limits<LONGLONG>::max(); });
  add("VT_UI8 max", VT_UI8, [](VARIANT& v) { v.ullVal = std::numeric_limits<ULONGLONG>::max(); });
  // A null parray is not pushed into arrays, so the destructor has nothing to destroy for this
  // value.
  add("VT_ARRAY null", VT_ARRAY | VT_UI1, [](VARIANT& v) { v.parray = nullptr; });
  add("VT_ARRAY | VT_UI1", VT_ARRAY | VT_UI1, [&s](VARIANT& v) {
    // An 8-element, zero-based byte vector; its pointer is also kept in arrays so the destructor
    // frees it.
    v.parray = SafeArrayCreateVector(VT_UI1, 0, 8);
    s.arrays.push_back(v.parray);
  });
  add("VT_ARRAY | VT_VARIANT 2-D", VT_ARRAY | VT_VARIANT, [&s](VARIANT& v) {
    // Each SAFEARRAYBOUND is {element count, lower bound}, giving a zero-based 2 x 3 array of 6
    // VARIANTs.
    const SAFEARRAYBOUND bounds[2] = {{2, 0}, {3, 0}};
    v.parray = SafeArrayCreate(VT_VARIANT, 2, bounds);
    s.arrays.push_back(v.parray);
  });
  add("VT_ARRAY of nothing", VT_ARRAY | VT_BSTR, [&s](VARIANT& v) {
    // A BSTR array with zero elements: a real array object that holds nothing.
    v.parray = SafeArrayCreateVector(VT_BSTR, 0, 0);
    s.arrays.push_back(v.parray);
  });
  add("VT_BYREF | VT_I4", VT_BYREF | VT_I4, [&s](VARIANT& v) { v.plVal = &s.longValue; });
  add("VT_BYREF | VT_I4 null", VT_BYREF | VT_I4, [](VARIANT& v) { v.plVal = nullptr; });
  add("VT_BYREF | VT_BSTR", VT_BYREF | VT_BSTR, [this, &s](VARIANT& v) {
    s.bstrForReference = Keep(u"by reference");
    v.pbstrVal = &s.bstrForReference;
  });
  add("VT_BYREF | VT_VARIANT", VT_BYREF | VT_VARIANT, [this, &s](VARIANT& v) {
    s.inner.vt = VT_BSTR;
    s.inner.bstrVal = Keep(u"inner");
    v.pvarVal = &s.inner;
  });
  add("VT_BYREF | VT_VARIANT null", VT_BYREF | VT_VARIANT, [](VARIANT& v) { v.pvarVal = nullptr; });
  // selfRef refers to itself, so following the reference never reaches a plain value. A reader
  // that keeps unwrapping VT_BYREF | VT_VARIANT would not stop on its own.
  add("VT_BYREF | VT_VARIANT to itself", VT_BYREF | VT_VARIANT, [&s](VARIANT& v) {
    s.selfRef.vt = VT_BYREF | VT_VARIANT;
    s.selfRef.pvarVal = &s.selfRef;
    v.pvarVal = &s.selfRef;
  });
  // These type codes carry only a null or small payload, so nothing is allocated for them.
  add("VT_BYREF | VT_UNKNOWN", VT_BYREF | VT_UNKNOWN, [](VARIANT& v) { v.byref = nullptr; });
  add("type 36 (record)", 36, [](VARIANT& v) { v.byref = nullptr; });
  add("type 0x1000 (vector)", 0x1000 | VT_I4, [](VARIANT& v) { v.byref = nullptr; });
  add("type 0x0FFF", 0x0FFF, [](VARIANT& v) { v.llVal = 1; });
  add("type 0xFFFF", 0xFFFF, [](VARIANT& v) { v.llVal = 1; });
}

const ForeignObject& HostileSet::Foreign() const { return storage_->foreign; }

// Only the SAFEARRAYs are freed explicitly here. Storage, with everything else it holds, goes when
// storage_ is destroyed after this body.
HostileSet::~HostileSet() {
  for (SAFEARRAY* a : storage_->arrays) SafeArrayDestroy(a);
}

}  // namespace reliability
