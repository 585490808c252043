/*
 * Factories that set the type tag and its matching member on a freshly initialised VARIANT. Only
 * Text allocates: a BSTR converted from UTF-8, which the destructor's VariantClear frees.
 */
#include "reliability/support/OwnedVariant.h"

#include "platform/ole/TextConversion.h"

namespace reliability {

OwnedVariant OwnedVariant::Text(std::string_view utf8) {
  OwnedVariant v;
  v.v_.vt = VT_BSTR;
  v.v_.bstrVal = BstrFromUtf8(utf8);
  return v;
}

OwnedVariant OwnedVariant::Long(std::int32_t value) {
  OwnedVariant v;
  v.v_.vt = VT_I4;
  v.v_.lVal = value;
  return v;
}

OwnedVariant OwnedVariant::Short(std::int16_t value) {
  OwnedVariant v;
  v.v_.vt = VT_I2;
  v.v_.iVal = value;
  return v;
}

OwnedVariant OwnedVariant::Bool(bool value) {
  OwnedVariant v;
  v.v_.vt = VT_BOOL;
  v.v_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

OwnedVariant OwnedVariant::Omitted() {
  OwnedVariant v;
  v.v_.vt = VT_ERROR;
  v.v_.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

}  // namespace reliability
