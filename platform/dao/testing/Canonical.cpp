/*
 * Turns OLE values (strings, doubles, HRESULTs, SAFEARRAYs and VARIANTs) into short text.
 * CanonicalVariant switches on the VARTYPE and hands arrays to CanonicalArray, strings to
 * CanonicalBstr, floating values to CanonicalReal and error codes to CanonicalHResult. Interface
 * pointers are named through the FakeWorld. Type names come from a fixed table, and any other type
 * falls back to a hex form.
 */
#include "platform/dao/testing/Canonical.h"

#include <charconv>
#include <cstdio>

#include "platform/dao/testing/FakeWorld.h"
#include "platform/ole/Bstr.h"
#include "platform/ole/TextConversion.h"

namespace dao::testing {

namespace {

// Writes each byte as two uppercase hex digits, high nibble first, after "0x". For example, bytes
// {0x01, 0xAB} give "0x01AB", and a count of zero gives just "0x".
std::string Hex(const unsigned char* Bytes, std::size_t Count) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string Text = "0x";
  for (std::size_t I = 0; I < Count; ++I) {
    Text.push_back(Digits[Bytes[I] >> 4]);
    Text.push_back(Digits[Bytes[I] & 0xF]);
  }
  return Text;
}

const char* BaseTypeName(VARTYPE Type) {
  switch (Type) {
    case VT_I2: return "VT_I2";
    case VT_I4: return "VT_I4";
    case VT_R4: return "VT_R4";
    case VT_R8: return "VT_R8";
    case VT_CY: return "VT_CY";
    case VT_DATE: return "VT_DATE";
    case VT_BSTR: return "VT_BSTR";
    case VT_DISPATCH: return "VT_DISPATCH";
    case VT_ERROR: return "VT_ERROR";
    case VT_BOOL: return "VT_BOOL";
    case VT_VARIANT: return "VT_VARIANT";
    case VT_UNKNOWN: return "VT_UNKNOWN";
    case VT_UI1: return "VT_UI1";
    case VT_I8: return "VT_I8";
    // Types outside the table return null so TypeText can fall back to the numeric form.
    default: return nullptr;
  }
}

std::string TypeText(VARTYPE Type) {
  if (const char* Name = BaseTypeName(Type)) return Name;
  char Text[16];
  // VARTYPE is 16 bits, so four hex digits always fit. For example, type 0x0048 prints as
  // "VT_0x0048" and VT_EMPTY prints as "VT_0x0000".
  std::snprintf(Text, sizeof Text, "VT_0x%04X", static_cast<unsigned>(Type));
  return Text;
}

}  // namespace

std::string CanonicalBstr(BSTR Value) {
  if (Value == nullptr) return "BSTR(null)";
  return Concat({"BSTR \"", Utf8FromBstr(Value), "\""});
}

std::string CanonicalReal(double Value) {
  char Text[32];
  // to_chars with no format gives the shortest text that reads back to the same double, so 0.1
  // becomes "0.1". It writes no terminator, which is why the string is built from the range up to
  // End.
  auto End = std::to_chars(Text, Text + sizeof Text, Value).ptr;
  return std::string(Text, End);
}

std::string CanonicalHResult(HRESULT Result) {
  char Text[16];
  // The cast to unsigned makes failure codes print as eight hex digits instead of a negative
  // number.
  std::snprintf(Text, sizeof Text, "0x%08X", static_cast<unsigned>(Result));
  return Text;
}

std::string CanonicalArray(SAFEARRAY* Array) {
  if (Array == nullptr) return "SAFEARRAY(null)";
  VARTYPE Element = VT_EMPTY;
  // If the element type can't be read, Element stays VT_EMPTY and shows as VT_0x0000.
  SafeArrayGetVartype(Array, &Element);
  std::string Text = "VT_ARRAY|";
  Text += TypeText(Element);
  // Only one-dimensional byte arrays show their contents. Any other array shows a count per
  // dimension, joined by "x", so a 3 by 4 VT_I4 array gives "VT_ARRAY|VT_I4 3x4". If a bound can't
  // be read, the defaults of 0 and -1 give a count of 0.
  if (Element != VT_UI1 || SafeArrayGetDim(Array) != 1) {
    for (UINT Dim = 1; Dim <= SafeArrayGetDim(Array); ++Dim) {
      LONG Low = 0, High = -1;
      SafeArrayGetLBound(Array, Dim, &Low);
      SafeArrayGetUBound(Array, Dim, &High);
      Text += Dim == 1 ? " " : "x";
      Text += std::to_string(High - Low + 1);
    }
    return Text;
  }
  LONG Low = 0, High = -1;
  SafeArrayGetLBound(Array, 1, &Low);
  SafeArrayGetUBound(Array, 1, &High);
  void* Data = nullptr;
  std::string Bytes = "0x";
  // An empty byte array keeps "0x". The data pointer is only read between the access and unaccess
  // calls.
  if (High >= Low && SUCCEEDED(SafeArrayAccessData(Array, &Data))) {
    Bytes = Hex(static_cast<const unsigned char*>(Data), static_cast<std::size_t>(High - Low + 1));
    SafeArrayUnaccessData(Array);
  }
  return Concat({Text, " ", Bytes});
}

std::string CanonicalVariant(const VARIANT& Value, const FakeWorld& World) {
  const VARTYPE Type = Value.vt;
  // By-reference arrays skip this branch and fall into the VT_BYREF one, which prints only the
  // type and never follows the pointer.
  if ((Type & VT_ARRAY) != 0 && (Type & VT_BYREF) == 0) return CanonicalArray(Value.parray);
  if ((Type & VT_BYREF) != 0) {
    std::string Text = "VT_BYREF|";
    Text += TypeText(static_cast<VARTYPE>(Type & ~VT_BYREF));
    return Text;
  }
  switch (Type) {
    case VT_EMPTY: return "VT_EMPTY";
    case VT_NULL: return "VT_NULL";
    case VT_I2: return Concat({"VT_I2 ", std::to_string(Value.iVal)});
    case VT_I4: return Concat({"VT_I4 ", std::to_string(Value.lVal)});
    case VT_I8: return Concat({"VT_I8 ", std::to_string(Value.llVal)});
    case VT_UI1: return Concat({"VT_UI1 ", std::to_string(Value.bVal)});
    case VT_R4: return Concat({"VT_R4 ", CanonicalReal(Value.fltVal)});
    case VT_R8: return Concat({"VT_R8 ", CanonicalReal(Value.dblVal)});
    case VT_DATE: return Concat({"VT_DATE ", CanonicalReal(Value.date)});
    case VT_CY: return Concat({"VT_CY ", std::to_string(Value.cyVal.int64)});
    // VARIANT_BOOL prints as its raw number, so true appears as -1.
    case VT_BOOL: return Concat({"VT_BOOL ", std::to_string(Value.boolVal)});
    case VT_ERROR: return Concat({"VT_ERROR ", CanonicalHResult(Value.scode)});
    case VT_BSTR: {
      if (Value.bstrVal == nullptr) return "VT_BSTR(null)";
      // Prefixing "VT_" to the BSTR text gives, for example, VT_BSTR "abc".
      std::string Text = "VT_";
      Text += CanonicalBstr(Value.bstrVal);
      return Text;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: return Concat({TypeText(Type), " ", World.NameOf(Value.punkVal)});
    // Any type without its own case, such as VT_DECIMAL, shows only its type name.
    default: return TypeText(Type);
  }
}

}  // namespace dao::testing
