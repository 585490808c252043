// OwnedVariant: a VARIANT argument that owns what it holds and clears it when
// it goes. get() gives the VARIANT to pass by value (the callee borrows it);
// Out() gives the slot for a VARIANT out-parameter.
#pragma once

#include <cstdint>
#include <new>
#include <string_view>

#include "platform/ole/TextConversion.h"
#include "platform/ole/Variant.h"

class OwnedVariant {
 public:
  OwnedVariant() { VariantInit(&v_); }
  OwnedVariant(const OwnedVariant&) = delete;
  OwnedVariant& operator=(const OwnedVariant&) = delete;
  OwnedVariant(OwnedVariant&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }
  ~OwnedVariant() { VariantClear(&v_); }

  // VT_BSTR holding the UTF-16 form of text. Throws std::bad_alloc when
  // memory runs out.
  static OwnedVariant Text(std::string_view text) {
    OwnedVariant v;
    v.v_.bstrVal = BstrFromUtf8(text);
    if (v.v_.bstrVal == nullptr) throw std::bad_alloc();
    v.v_.vt = VT_BSTR;
    return v;
  }
  static OwnedVariant I2(std::int16_t value) {
    OwnedVariant v;
    v.v_.vt = VT_I2;
    v.v_.iVal = value;
    return v;
  }
  static OwnedVariant I4(std::int32_t value) {
    OwnedVariant v;
    v.v_.vt = VT_I4;
    v.v_.lVal = value;
    return v;
  }
  static OwnedVariant R8(double value) {
    OwnedVariant v;
    v.v_.vt = VT_R8;
    v.v_.dblVal = value;
    return v;
  }
  static OwnedVariant Bool(bool value) {
    OwnedVariant v;
    v.v_.vt = VT_BOOL;
    v.v_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
  }
  static OwnedVariant Null() {
    OwnedVariant v;
    v.v_.vt = VT_NULL;
    return v;
  }
  // VT_ERROR holding DISP_E_PARAMNOTFOUND: an optional argument left out.
  static OwnedVariant Omitted() {
    OwnedVariant v;
    v.v_.vt = VT_ERROR;
    v.v_.scode = DISP_E_PARAMNOTFOUND;
    return v;
  }

  const VARIANT& get() const { return v_; }
  VARIANT* Out() {
    VariantClear(&v_);
    return &v_;
  }

 private:
  VARIANT v_;
};
