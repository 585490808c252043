// OwnedVariant: the one owner of one VARIANT and what it refers to (a BSTR,
// a SAFEARRAY, an interface reference), cleared (VariantClear) when the
// holder goes. Every layer holds the VARIANTs it makes or receives in it.
//
// Ways in: the factories below (Text allocates; the others do not);
// Adopt(v) takes over a VARIANT whose content the caller owned; Out() is the
// slot a VARIANT out-parameter fills, cleared first.
// Ways out: get() lends the VARIANT to a call that takes it by value or by
// const reference (the callee borrows it); Detach() hands the VARIANT and its
// content to the caller. A default-made or moved-from holder is VT_EMPTY.
#pragma once

#include <cstdint>
#include <new>
#include <string_view>

#include "platform/ole/TextConversion.h"
#include "platform/ole/Variant.h"
#include "platform/ole/VariantBool.h"

class OwnedVariant {
 public:
  OwnedVariant() noexcept { VariantInit(&v_); }
  OwnedVariant(const OwnedVariant&) = delete;
  OwnedVariant& operator=(const OwnedVariant&) = delete;
  OwnedVariant(OwnedVariant&& other) noexcept : v_(other.Detach()) {}
  OwnedVariant& operator=(OwnedVariant&& other) noexcept {
    if (this != &other) {
      const VARIANT taken = other.Detach();
      VariantClear(&v_);
      v_ = taken;
    }
    return *this;
  }
  ~OwnedVariant() { VariantClear(&v_); }

  // Takes over v and what it refers to; the caller must not clear v.
  [[nodiscard]] static OwnedVariant Adopt(const VARIANT& v) noexcept {
    OwnedVariant owned;
    owned.v_ = v;
    return owned;
  }
  // VT_BSTR holding the UTF-16 form of text. Throws std::bad_alloc when
  // memory runs out.
  static OwnedVariant Text(std::string_view text) {
    OwnedVariant v;
    v.v_.bstrVal = BstrFromUtf8(text);
    if (v.v_.bstrVal == nullptr) throw std::bad_alloc();
    v.v_.vt = VT_BSTR;
    return v;
  }
  static OwnedVariant I2(std::int16_t value) noexcept {
    OwnedVariant v;
    v.v_.vt = VT_I2;
    v.v_.iVal = value;
    return v;
  }
  static OwnedVariant I4(std::int32_t value) noexcept {
    OwnedVariant v;
    v.v_.vt = VT_I4;
    v.v_.lVal = value;
    return v;
  }
  static OwnedVariant R8(double value) noexcept {
    OwnedVariant v;
    v.v_.vt = VT_R8;
    v.v_.dblVal = value;
    return v;
  }
  static OwnedVariant Bool(bool value) noexcept {
    OwnedVariant v;
    v.v_.vt = VT_BOOL;
    v.v_.boolVal = ole::ToVariantBool(value);
    return v;
  }
  static OwnedVariant Null() noexcept {
    OwnedVariant v;
    v.v_.vt = VT_NULL;
    return v;
  }
  // VT_ERROR holding DISP_E_PARAMNOTFOUND: an optional argument left out.
  static OwnedVariant Omitted() noexcept {
    OwnedVariant v;
    v.v_.vt = VT_ERROR;
    v.v_.scode = DISP_E_PARAMNOTFOUND;
    return v;
  }

  // The VARIANT, borrowed.
  const VARIANT& get() const noexcept { return v_; }
  // The slot a VARIANT out-parameter fills; what was held is cleared first.
  VARIANT* Out() noexcept {
    VariantClear(&v_);
    return &v_;
  }
  // Gives the VARIANT and its content to the caller; the holder is VT_EMPTY.
  [[nodiscard]] VARIANT Detach() noexcept {
    const VARIANT taken = v_;
    VariantInit(&v_);
    return taken;
  }

 private:
  VARIANT v_;
};
