// VARIANTs and BSTRs as the engine reads and makes them, for the values of
// storage (FieldValue.h) and the arguments of the COM objects alike.
#pragma once

#include <new>
#include <string_view>

#include "platform/ole/Bstr.h"
#include "platform/ole/TextConversion.h"
#include "platform/ole/Variant.h"
#include "platform/ole/VariantBool.h"

namespace engine {

// The VARIANT itself, or the one a VT_BYREF | VT_VARIANT points at.
inline const VARIANT& Deref(const VARIANT& v) {
  return (v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal) ? *v.pvarVal : v;
}

// A new BSTR of utf8 for an out-value; throws std::bad_alloc when memory
// runs out.
inline BSTR NewBstr(std::string_view utf8) {
  BSTR b = BstrFromUtf8(utf8);
  if (!b) throw std::bad_alloc();
  return b;
}

using ole::ToVariantBool;

}  // namespace engine
