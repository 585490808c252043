/*
 * Turns COM arguments into C++ values. Each reader first looks through a ByRef variant and answers
 * nothing for an omitted argument. It takes the common types directly and hands any other type to
 * VariantChangeType, whose failure becomes 3421. DaoTypeOfVariant maps a variant type to a DAO
 * field type.
 */
#include "engine/com/Arguments.h"

#include <new>

#include "engine/com/ComErrors.h"
#include "platform/dao/DaoConstants.h"
#include "platform/ole/TextConversion.h"

namespace engine {
namespace {

// v converted to vt into holder; throws 3421 when it cannot be.
void ConvertTo(const VARIANT& v, VARTYPE vt, VariantHolder& holder) {
  if (FAILED(VariantChangeType(holder.Out(), &v, 0, vt))) Throw(dao::errConversion);
}

}  // namespace

bool IsOmitted(const VARIANT& v) {
  const VARIANT& d = Deref(v);
  return d.vt == VT_ERROR && d.scode == DISP_E_PARAMNOTFOUND;
}

std::optional<long> OptionalLong(const VARIANT& arg) {
  const VARIANT& v = Deref(arg);
  if (IsOmitted(v)) return std::nullopt;
  switch (v.vt) {
    case VT_I2: return v.iVal;
    case VT_I4: return v.lVal;
    case VT_UI1: return v.bVal;
    // The VARIANT_BOOL value is kept as it is, so True reads as -1 and False as 0.
    case VT_BOOL: return v.boolVal;
    default: break;
  }
  VariantHolder holder;
  ConvertTo(v, VT_I4, holder);
  return holder.get().lVal;
}

std::optional<bool> OptionalBool(const VARIANT& arg) {
  const VARIANT& v = Deref(arg);
  if (IsOmitted(v)) return std::nullopt;
  if (v.vt == VT_BOOL) return v.boolVal != VARIANT_FALSE;
  VariantHolder holder;
  ConvertTo(v, VT_BOOL, holder);
  return holder.get().boolVal != VARIANT_FALSE;
}

std::optional<std::string> OptionalText(const VARIANT& arg) {
  const VARIANT& v = Deref(arg);
  if (IsOmitted(v)) return std::nullopt;
  if (v.vt == VT_BSTR) return Utf8FromBstr(v.bstrVal);
  // Empty reads as empty text, while VT_NULL goes to the conversion like any other type.
  if (v.vt == VT_EMPTY) return std::string();
  VariantHolder holder;
  ConvertTo(v, VT_BSTR, holder);
  return Utf8FromBstr(holder.get().bstrVal);
}

std::string Text(BSTR b) { return Utf8FromBstr(b); }

// vt is matched as given, so a VT_BYREF type takes textType; 8-byte integers and decimals become
// Double.
std::int16_t DaoTypeOfVariant(VARTYPE vt, std::int16_t textType) {
  switch (vt) {
    case VT_BOOL: return dao::dbBoolean;
    case VT_UI1: return dao::dbByte;
    case VT_I2: return dao::dbInteger;
    case VT_I4: return dao::dbLong;
    case VT_CY: return dao::dbCurrency;
    case VT_R4: return dao::dbSingle;
    case VT_R8:
    case VT_I8:
    case VT_DECIMAL: return dao::dbDouble;
    case VT_DATE: return dao::dbDate;
    case VT_ARRAY | VT_UI1: return dao::dbLongBinary;
    default: return textType;
  }
}

}  // namespace engine
