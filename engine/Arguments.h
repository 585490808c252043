// Reading COM arguments: VARIANTs that may be omitted, BSTRs that may be null.
//
// An argument is omitted when it is VT_ERROR holding DISP_E_PARAMNOTFOUND; a
// VT_BYREF | VT_VARIANT argument is read through. A value that cannot be
// read as the wanted type throws 3421.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ole/Bstr.h"
#include "platform/ole/Variant.h"

namespace engine {

// Owns a VARIANT and clears it on destruction.
class VariantHolder {
 public:
  VariantHolder() { VariantInit(&v_); }
  VariantHolder(const VariantHolder&) = delete;
  VariantHolder& operator=(const VariantHolder&) = delete;
  ~VariantHolder() { VariantClear(&v_); }
  VARIANT* get() { return &v_; }
  const VARIANT& operator*() const { return v_; }
  // Gives the value away; the holder is left empty.
  void MoveTo(VARIANT* out) {
    *out = v_;
    VariantInit(&v_);
  }

 private:
  VARIANT v_;
};

// The VARIANT itself, or the one a VT_BYREF | VT_VARIANT points at.
inline const VARIANT& Deref(const VARIANT& v) {
  return (v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal) ? *v.pvarVal : v;
}
bool IsOmitted(const VARIANT& v);

std::optional<long> OptionalLong(const VARIANT& v);
std::optional<bool> OptionalBool(const VARIANT& v);
std::optional<std::string> OptionalText(const VARIANT& v);

// UTF-16 view of a BSTR (a null BSTR is empty).
inline std::u16string_view View(BSTR b) { return b ? std::u16string_view(b, SysStringLen(b)) : std::u16string_view(); }
std::string Text(BSTR b);
// A new BSTR for an out-value; throws std::bad_alloc when memory runs out.
BSTR NewBstr(std::string_view utf8);
inline VARIANT_BOOL ToVariantBool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

}  // namespace engine
