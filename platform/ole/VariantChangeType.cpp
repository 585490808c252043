// VariantChangeType: conversions between the scalar VARIANT types.
//
// The source is first read into a Source (an exact integer, a double, a
// scaled currency, a Boolean, a date or text), from which each target type is
// computed. Integers are reached by rounding half to even; a value outside
// the target's range is DISP_E_OVERFLOW; text that does not read as the
// target is DISP_E_TYPEMISMATCH. Text is invariant: '.' is the decimal point,
// Booleans are "-1"/"0" ("True"/"False" with VARIANT_ALPHABOOL), dates are
// "YYYY-MM-DD HH:MM:SS" (see DateText_internal.h). The result is built aside
// and only then replaces the destination, so a failure leaves it unchanged.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/ole/Bstr.h"
#include "platform/ole/DateText_internal.h"
#include "platform/ole/NumberText_internal.h"
#include "platform/ole/TextConversion.h"
#include "platform/ole/Variant.h"
#include "platform/ole/VariantBool.h"
#include "platform/ole/Variant_internal.h"

using namespace ole_internal;

namespace {

// The member that Invoke is asked for when an object converts through its value property.
constexpr DISPID DISPID_VALUE = 0;
// CY holds the amount times 10,000: 1.5 is stored as 15000.
constexpr Int128 kCurrencyScale = 10000;

// Every source type is read into one of seven kinds, so each target conversion deals with kinds
// rather than with every VARTYPE. text borrows the source VARIANT's BSTR and is valid only while
// that VARIANT lives.
struct Source {
  enum class Kind { Empty, Integer, Real, Currency, Boolean, Date, Text };
  Kind kind = Kind::Empty;
  Int128 integer = 0;  // Integer; Currency scaled by 10,000; Boolean -1 or 0
  double real = 0;     // Real, Date
  bool single = false; // Real held as VT_R4
  std::u16string_view text;
};

// Inclusive bounds held in Int128 so that both the int64 minimum and the uint64 maximum fit.
struct IntegerRange {
  Int128 min;
  Int128 max;
};

// The ten integer targets, which ConvertScalar sends through ToInteger and StoreInteger.
bool IsIntegerType(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
      return true;
    default:
      return false;
  }
}

template <typename T>
IntegerRange RangeOf() {
  return {std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
}

IntegerRange RangeOf(VARTYPE vt) {
  // VT_INT and VT_UINT share the 32-bit ranges of VT_I4 and VT_UI4; among the integer types the
  // default is reached only by VT_UI8.
  switch (vt) {
    case VT_I1: return RangeOf<std::int8_t>();
    case VT_UI1: return RangeOf<std::uint8_t>();
    case VT_I2: return RangeOf<std::int16_t>();
    case VT_UI2: return RangeOf<std::uint16_t>();
    case VT_I4:
    case VT_INT: return RangeOf<std::int32_t>();
    case VT_UI4:
    case VT_UINT: return RangeOf<std::uint32_t>();
    case VT_I8: return RangeOf<std::int64_t>();
    default: return RangeOf<std::uint64_t>();
  }
}

// Fails for types with no scalar reading (interfaces, VT_ERROR, VT_NULL, arrays, by-reference
// values), which ConvertScalar reports as DISP_E_TYPEMISMATCH.
bool ReadSource(const VARIANT& value, Source* source) {
  using Kind = Source::Kind;
  switch (value.vt) {
    case VT_EMPTY: source->kind = Kind::Empty; return true;
    // Read through signed char because the signedness of char is platform-defined; byte 0xFF must
    // read as -1.
    case VT_I1: source->kind = Kind::Integer; source->integer = static_cast<signed char>(value.cVal); return true;
    case VT_UI1: source->kind = Kind::Integer; source->integer = value.bVal; return true;
    case VT_I2: source->kind = Kind::Integer; source->integer = value.iVal; return true;
    case VT_UI2: source->kind = Kind::Integer; source->integer = value.uiVal; return true;
    case VT_I4: source->kind = Kind::Integer; source->integer = value.lVal; return true;
    case VT_UI4: source->kind = Kind::Integer; source->integer = value.ulVal; return true;
    case VT_INT: source->kind = Kind::Integer; source->integer = value.intVal; return true;
    case VT_UINT: source->kind = Kind::Integer; source->integer = value.uintVal; return true;
    case VT_I8: source->kind = Kind::Integer; source->integer = value.llVal; return true;
    case VT_UI8: source->kind = Kind::Integer; source->integer = value.ullVal; return true;
    case VT_R4: source->kind = Kind::Real; source->real = value.fltVal; source->single = true; return true;
    case VT_R8: source->kind = Kind::Real; source->real = value.dblVal; return true;
    case VT_DATE: source->kind = Kind::Date; source->real = value.date; return true;
    case VT_CY: source->kind = Kind::Currency; source->integer = value.cyVal.int64; return true;
    // Any nonzero VT_BOOL becomes -1, so later steps see only -1 and 0.
    case VT_BOOL: source->kind = Kind::Boolean; source->integer = value.boolVal != 0 ? -1 : 0; return true;
    case VT_BSTR:
      source->kind = Kind::Text;
      // A null BSTR reads as empty text, since SysStringLen gives 0 for it.
      source->text = std::u16string_view(value.bstrVal == nullptr ? u"" : value.bstrVal, SysStringLen(value.bstrVal));
      return true;
    default:
      return false;
  }
}

// Rounds a double half to even to an integer; false when it is not finite
// or far beyond any integer type.
bool RoundReal(double value, Int128* out) {
  // NaN and infinities fail, as does anything of magnitude 2^100 or more: far beyond every integer
  // target, yet small enough that the cast into Int128 is defined. 2.5 rounds to 2, 3.5 to 4 and
  // -2.5 to -2.
  if (!std::isfinite(value)) return false;
  const double rounded = std::nearbyint(value);  // the default mode rounds half to even
  if (std::fabs(rounded) >= 0x1p100) return false;
  *out = static_cast<Int128>(rounded);
  return true;
}

// Integer division truncates toward zero and the remainder takes the dividend's sign, so the
// quotient moves one step away from zero when the remainder is more than half, or exactly half
// with an odd quotient. With divisor 10000: 25000 gives 2, 26000 gives 3, 35000 gives 4, -35000
// gives -4.
Int128 DivideRoundingHalfEven(Int128 value, Int128 divisor) {
  Int128 quotient = value / divisor;
  const Int128 remainder = value % divisor;
  const Int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
  if (twice > divisor || (twice == divisor && (quotient & 1) != 0)) quotient += value < 0 ? -1 : 1;
  return quotient;
}

// VT_EMPTY reads as 0. Every kind ends at the one range check below.
HRESULT ToInteger(const Source& source, VARTYPE vt, Int128* out) {
  using Kind = Source::Kind;
  const IntegerRange range = RangeOf(vt);
  Int128 value = 0;
  switch (source.kind) {
    case Kind::Empty: break;
    case Kind::Integer: value = source.integer; break;
    case Kind::Boolean:
      // True is all bits set, in unsigned types too.
      value = source.integer != 0 && range.min == 0 ? range.max : source.integer;
      break;
    case Kind::Real:
    case Kind::Date:
      if (!RoundReal(source.real, &value)) return DISP_E_OVERFLOW;
      break;
    case Kind::Currency: value = DivideRoundingHalfEven(source.integer, kCurrencyScale); break;
    case Kind::Text: {
      DecimalText number;
      // Text that is not a number is a type mismatch; a number for which ScaledInteger returns
      // nothing is an overflow.
      if (!ParseDecimal(source.text, &number)) return DISP_E_TYPEMISMATCH;
      const std::optional<Int128> scaled = ScaledInteger(number, 0);
      if (!scaled) return DISP_E_OVERFLOW;
      value = *scaled;
      break;
    }
  }
  // For example 300 into VT_UI1, or -1 into VT_UI4, fails here with DISP_E_OVERFLOW.
  if (value < range.min || value > range.max) return DISP_E_OVERFLOW;
  *out = value;
  return S_OK;
}

// Integers above 2^53 in magnitude may lose precision as doubles, and no overflow is reported for
// them. Currency 15000 gives 1.5.
HRESULT ToReal(const Source& source, double* out) {
  using Kind = Source::Kind;
  switch (source.kind) {
    case Kind::Empty: *out = 0; return S_OK;
    case Kind::Integer:
    case Kind::Boolean: *out = static_cast<double>(source.integer); return S_OK;
    case Kind::Real:
    case Kind::Date: *out = source.real; return S_OK;
    case Kind::Currency: *out = static_cast<double>(source.integer) / 10000.0; return S_OK;
    case Kind::Text: {
      DecimalText number;
      if (!ParseDecimal(source.text, &number)) return DISP_E_TYPEMISMATCH;
      *out = ToDouble(number);
      return std::isinf(*out) ? DISP_E_OVERFLOW : S_OK;
    }
  }
  return DISP_E_TYPEMISMATCH;
}

// Integers and Booleans are multiplied by 10,000 in Int128, which cannot overflow for 64-bit
// inputs; true becomes -10000.
HRESULT ToCurrency(const Source& source, std::int64_t* out) {
  using Kind = Source::Kind;
  Int128 scaled = 0;
  switch (source.kind) {
    case Kind::Empty: break;
    case Kind::Integer:
    case Kind::Boolean: scaled = source.integer * kCurrencyScale; break;
    case Kind::Currency: scaled = source.integer; break;
    case Kind::Real:
    case Kind::Date:
      // Scales before rounding, so the value is rounded half to even at the fourth decimal place:
      // 1.23456 becomes 12345.6 and then 12346.
      if (!RoundReal(source.real * 10000.0, &scaled)) return DISP_E_OVERFLOW;
      break;
    case Kind::Text: {
      DecimalText number;
      if (!ParseDecimal(source.text, &number)) return DISP_E_TYPEMISMATCH;
      const std::optional<Int128> value = ScaledInteger(number, 4);
      if (!value) return DISP_E_OVERFLOW;
      scaled = *value;
      break;
    }
  }
  // The scaled value must fit CY's 64-bit field.
  if (scaled < std::numeric_limits<std::int64_t>::min() || scaled > std::numeric_limits<std::int64_t>::max())
    return DISP_E_OVERFLOW;
  *out = static_cast<std::int64_t>(scaled);
  return S_OK;
}

HRESULT ToDate(const Source& source, DATE* out) {
  double value = 0;
  if (source.kind == Source::Kind::Text) {
    // Text is read only as date text, not as a number.
    return ParseDateText(source.text, out) ? S_OK : DISP_E_TYPEMISMATCH;
  }
  const HRESULT hr = ToReal(source, &value);
  if (FAILED(hr)) return hr;
  // Written as a negated range test so that NaN, for which every comparison is false, is also
  // rejected.
  if (!(value >= kMinDate && value < kMaxDateExclusive)) return DISP_E_OVERFLOW;
  *out = value;
  return S_OK;
}

// Folds only ASCII A to Z in text; lowerWord must already be lower case.
bool EqualsIgnoringCase(std::u16string_view text, std::u16string_view lowerWord) {
  if (text.size() != lowerWord.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != lowerWord[i]) return false;
  }
  return true;
}

// Only spaces and tabs are trimmed, from both ends.
std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  return text;
}

HRESULT ToBoolean(const Source& source, VARIANT_BOOL* out) {
  using Kind = Source::Kind;
  bool value = false;
  switch (source.kind) {
    case Kind::Empty: break;
    case Kind::Integer:
    case Kind::Boolean:
    // Currency compares its scaled value, so 0.0001 (stored as 1) is true.
    case Kind::Currency: value = source.integer != 0; break;
    case Kind::Real:
    case Kind::Date: value = source.real != 0; break;
    case Kind::Text: {
      // Trimmed first, so " TRUE " reads as true; text that is neither word nor a number, such as
      // "yes", is a type mismatch.
      const std::u16string_view text = Trimmed(source.text);
      DecimalText number;
      if (EqualsIgnoringCase(text, u"true")) {
        value = true;
      } else if (EqualsIgnoringCase(text, u"false")) {
        value = false;
      } else if (ParseDecimal(text, &number)) {
        value = !number.digits.empty();
      } else {
        return DISP_E_TYPEMISMATCH;
      }
      break;
    }
  }
  *out = ole::ToVariantBool(value);
  return S_OK;
}

HRESULT ToText(const Source& source, USHORT flags, BSTR* out) {
  using Kind = Source::Kind;
  std::string text;
  switch (source.kind) {
    // VT_EMPTY gives empty text and so an empty BSTR.
    case Kind::Empty: break;
    case Kind::Integer: text = FormatInteger(source.integer); break;
    case Kind::Boolean:
      if (flags & VARIANT_ALPHABOOL)
        text = source.integer != 0 ? "True" : "False";
      else
        text = source.integer != 0 ? "-1" : "0";
      break;
    case Kind::Real:
      // A VT_R4 value is narrowed back to float before formatting, so it is written at float
      // precision rather than as the longer text of the double it was widened to.
      text = source.single ? FormatFloat(static_cast<float>(source.real)) : FormatDouble(source.real);
      break;
    // The narrowing keeps the value, since Currency sources come only from the 64-bit cyVal.
    case Kind::Currency: text = FormatScaled(static_cast<std::int64_t>(source.integer), 4); break;
    case Kind::Date: {
      const std::optional<std::string> date = FormatDateText(source.real);
      if (!date) return DISP_E_OVERFLOW;
      text = *date;
      break;
    }
    case Kind::Text: {
      *out = SysAllocStringLen(source.text.data(), static_cast<UINT>(source.text.size()));
      return *out == nullptr ? E_OUTOFMEMORY : S_OK;
    }
  }
  *out = BstrFromUtf8(text);
  return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

// ToInteger has already checked the range, so none of these casts changes the value; the default
// case stores VT_UI8.
void StoreInteger(Int128 value, VARTYPE vt, VARIANT* out) {
  out->vt = vt;
  switch (vt) {
    case VT_I1: out->cVal = static_cast<CHAR>(value); break;
    case VT_UI1: out->bVal = static_cast<BYTE>(value); break;
    case VT_I2: out->iVal = static_cast<SHORT>(value); break;
    case VT_UI2: out->uiVal = static_cast<USHORT>(value); break;
    case VT_I4: out->lVal = static_cast<LONG>(value); break;
    case VT_UI4: out->ulVal = static_cast<ULONG>(value); break;
    case VT_INT: out->intVal = static_cast<INT>(value); break;
    case VT_UINT: out->uintVal = static_cast<UINT>(value); break;
    case VT_I8: out->llVal = static_cast<LONGLONG>(value); break;
    default: out->ullVal = static_cast<ULONGLONG>(value); break;
  }
}

// Converts a scalar value (no reference, no array, no interface) into out,
// which receives a new value only on success.
HRESULT ConvertScalar(const VARIANT& value, USHORT flags, VARTYPE vt, VARIANT* out) {
  Source source;
  if (!ReadSource(value, &source)) return DISP_E_TYPEMISMATCH;
  VARIANT result{};
  HRESULT hr = S_OK;
  if (IsIntegerType(vt)) {
    Int128 integer = 0;
    hr = ToInteger(source, vt, &integer);
    if (SUCCEEDED(hr)) StoreInteger(integer, vt, &result);
  } else {
    switch (vt) {
      case VT_EMPTY: break;
      case VT_R4: {
        double real = 0;
        hr = ToReal(source, &real);
        // A finite double beyond FLT_MAX, such as 1e39, would become an infinite float, so it is
        // reported as overflow instead.
        if (SUCCEEDED(hr) && std::isfinite(real) && std::fabs(real) > FLT_MAX) hr = DISP_E_OVERFLOW;
        result.fltVal = static_cast<float>(real);
        break;
      }
      case VT_R8: hr = ToReal(source, &result.dblVal); break;
      case VT_CY: hr = ToCurrency(source, &result.cyVal.int64); break;
      case VT_DATE: hr = ToDate(source, &result.date); break;
      case VT_BOOL: hr = ToBoolean(source, &result.boolVal); break;
      case VT_BSTR: hr = ToText(source, flags, &result.bstrVal); break;
      default: hr = DISP_E_TYPEMISMATCH; break;
    }
    result.vt = vt;
  }
  if (SUCCEEDED(hr)) *out = result;
  return hr;
}

// Reads a by-reference source into a by-value VARIANT that borrows its value.
HRESULT Dereference(const VARIANT& source, VARIANT* value) {
  if (source.byref == nullptr) return E_INVALIDARG;
  const VARTYPE base = source.vt & ~VT_BYREF;
  if (base == VT_VARIANT) {
    *value = *source.pvarVal;
    return (value->vt & VT_BYREF) ? DISP_E_BADVARTYPE : S_OK;
  }
  VariantInit(value);
  value->vt = base;
  if (base & VT_ARRAY) {
    // The array pointer is borrowed, not copied.
    value->parray = *source.pparray;
  } else if (base == VT_DECIMAL) {
    return DISP_E_BADVARTYPE;
  } else {
    // Scalars are copied by size from the referenced storage.
    static constexpr std::size_t kSizes[] = {0, 0, 2, 4, 4, 8, 8, 8, sizeof(BSTR), sizeof(void*), 4, 2, 0, sizeof(void*),
                                             0, 0, 1, 1, 2, 4, 8, 8, 4, 4};
    // Every union member starts at the union's first byte, so copying the referenced value's size
    // there lets it be read through the member its vt names.
    std::memcpy(&value->llVal, source.byref, kSizes[base]);
  }
  return S_OK;
}

// Interfaces: IDispatch <-> IUnknown, and the value property of an object.
HRESULT ConvertInterface(const VARIANT& value, USHORT flags, VARTYPE vt, VARIANT* out);

HRESULT ConvertValue(const VARIANT& value, USHORT flags, VARTYPE vt, VARIANT* out) {
  // Same type: a deep copy, so the result owns its own BSTR, array or reference even when value
  // only borrows them. This is the only way a VT_NULL or VT_ERROR source, or any array, converts.
  if (value.vt == vt) {
    VARIANT copy;
    VariantInit(&copy);
    const HRESULT hr = VariantCopy(&copy, &value);
    if (SUCCEEDED(hr)) *out = copy;
    return hr;
  }
  if (value.vt == VT_NULL) return DISP_E_TYPEMISMATCH;
  if (vt == VT_NULL) {
    // Only VT_EMPTY becomes VT_NULL.
    if (value.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
    VariantInit(out);
    out->vt = VT_NULL;
    return S_OK;
  }
  if ((value.vt & VT_ARRAY) || (vt & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
  if (value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH || vt == VT_UNKNOWN || vt == VT_DISPATCH)
    return ConvertInterface(value, flags, vt, out);
  if (value.vt == VT_ERROR || vt == VT_ERROR) return DISP_E_TYPEMISMATCH;
  return ConvertScalar(value, flags, vt, out);
}

HRESULT ConvertInterface(const VARIANT& value, USHORT flags, VARTYPE vt, VARIANT* out) {
  if (vt == VT_UNKNOWN && value.vt == VT_DISPATCH) {
    VariantInit(out);
    out->vt = VT_UNKNOWN;
    // An IDispatch is an IUnknown, so the same object is shared and gains a reference for the
    // result.
    out->punkVal = value.pdispVal;
    if (out->punkVal != nullptr) out->punkVal->AddRef();
    return S_OK;
  }
  if (vt == VT_DISPATCH && value.vt == VT_UNKNOWN) {
    void* dispatch = nullptr;
    if (value.punkVal != nullptr) {
      // QueryInterface returns the pointer already AddRef'd; any failure is reported as
      // E_NOINTERFACE, and a null source gives a null VT_DISPATCH.
      const HRESULT hr = value.punkVal->QueryInterface(IID_IDispatch, &dispatch);
      if (FAILED(hr)) return E_NOINTERFACE;
    }
    VariantInit(out);
    out->vt = VT_DISPATCH;
    out->pdispVal = static_cast<IDispatch*>(dispatch);
    return S_OK;
  }
  // What remains for the value property is an object converting to a non-interface type.
  if (value.vt != VT_DISPATCH || vt == VT_UNKNOWN || vt == VT_DISPATCH) return DISP_E_TYPEMISMATCH;
  // An object converts through its value property, unless the caller forbids it.
  if ((flags & VARIANT_NOVALUEPROP) || value.pdispVal == nullptr) return DISP_E_TYPEMISMATCH;
  DISPPARAMS noArguments{nullptr, nullptr, 0, 0};
  VARIANT property;
  VariantInit(&property);
  // DISPID 0 is read as a property with no arguments, no EXCEPINFO and no argument-error slot; its
  // failure is returned unchanged.
  HRESULT hr = value.pdispVal->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYGET, &noArguments, &property,
                                      nullptr, nullptr);
  if (FAILED(hr)) return hr;
  // VARIANT_NOVALUEPROP stops the recursion after one level: if the property is itself an object,
  // converting it to a non-interface type is a type mismatch.
  hr = ConvertValue(property, flags | VARIANT_NOVALUEPROP, vt, out);
  // The property can be cleared, since out holds its own copies or newly made values.
  VariantClear(&property);
  return hr;
}

bool IsSupportedTarget(VARTYPE vt) {
  // By-reference types are never targets; arrays are accepted only with a storable element type,
  // and VT_DECIMAL is not a target.
  if (vt & VT_BYREF) return false;
  if (vt & VT_ARRAY) return IsValidVariantType(vt);
  return IsScalarVariantType(vt) && vt != VT_DECIMAL;
}

}  // namespace

HRESULT VariantChangeType(VARIANT* pvargDest, const VARIANT* pvarSrc, USHORT wFlags, VARTYPE vt) {
  if (pvargDest == nullptr || pvarSrc == nullptr) return E_INVALIDARG;
  if (!IsSupportedTarget(vt) || !IsValidVariantType(pvarSrc->vt) || pvarSrc->vt == VT_DECIMAL)
    return DISP_E_BADVARTYPE;
  // Converting a VARIANT onto itself to its own type changes nothing.
  if (pvargDest == pvarSrc && pvarSrc->vt == vt) return S_OK;

  // A bitwise view of the source that owns nothing; ConvertValue makes the owned result.
  VARIANT value = *pvarSrc;
  if (pvarSrc->vt & VT_BYREF) {
    const HRESULT hr = Dereference(*pvarSrc, &value);
    if (FAILED(hr)) return hr;
    // Checked again because a referenced VARIANT may hold any type, including VT_DECIMAL.
    if (!IsValidVariantType(value.vt) || value.vt == VT_DECIMAL) return DISP_E_BADVARTYPE;
  }

  VARIANT result;
  VariantInit(&result);
  HRESULT hr = ConvertValue(value, wFlags, vt, &result);
  if (FAILED(hr)) return hr;
  // The source may be the destination: only now is it released.
  hr = VariantClear(pvargDest);
  // A destination that cannot be cleared keeps its value, and the new result is released.
  if (FAILED(hr)) {
    VariantClear(&result);
    return hr;
  }
  *pvargDest = result;
  return S_OK;
}
