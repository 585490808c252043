#include "direct/ComValues.h"

#include <new>
#include <utility>

#include "platform/ole/TextConversion.h"

namespace rapalo {

OwnedBstr::OwnedBstr(std::string_view text) : bstr_(BstrFromUtf8(text)) {
  if (bstr_ == nullptr) throw std::bad_alloc();
}

OwnedBstr::~OwnedBstr() { SysFreeString(bstr_); }

OwnedVariant::OwnedVariant() : v_{} { VariantInit(&v_); }

OwnedVariant::OwnedVariant(OwnedVariant&& other) noexcept : v_(std::exchange(other.v_, VARIANT{})) {}

OwnedVariant::~OwnedVariant() { VariantClear(&v_); }

OwnedVariant OwnedVariant::Text(std::string_view text) {
  OwnedVariant v;
  v.v_.bstrVal = BstrFromUtf8(text);
  if (v.v_.bstrVal == nullptr) throw std::bad_alloc();
  v.v_.vt = VT_BSTR;
  return v;
}

OwnedVariant OwnedVariant::Integer(SHORT value) {
  OwnedVariant v;
  v.v_.vt = VT_I2;
  v.v_.iVal = value;
  return v;
}

OwnedVariant OwnedVariant::Omitted() {
  OwnedVariant v;
  v.v_.vt = VT_ERROR;
  v.v_.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

}  // namespace rapalo
