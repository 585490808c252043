// A VARIANT argument that owns what it holds and clears it when it goes.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/ole/Variant.h"

namespace reliability {

class OwnedVariant {
 public:
  OwnedVariant() { VariantInit(&v_); }
  OwnedVariant(const OwnedVariant&) = delete;
  OwnedVariant& operator=(const OwnedVariant&) = delete;
  OwnedVariant(OwnedVariant&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }
  ~OwnedVariant() { VariantClear(&v_); }

  static OwnedVariant Text(std::string_view utf8);
  static OwnedVariant Long(std::int32_t value);
  static OwnedVariant Short(std::int16_t value);
  static OwnedVariant Bool(bool value);
  // VT_ERROR holding DISP_E_PARAMNOTFOUND: an optional argument left out.
  static OwnedVariant Omitted();

  // The VARIANT itself, passed by value to a DAO member (borrowed).
  const VARIANT& get() const { return v_; }
  VARIANT* Out() {
    VariantClear(&v_);
    return &v_;
  }

 private:
  VARIANT v_;
};

}  // namespace reliability
