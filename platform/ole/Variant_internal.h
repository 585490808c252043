// Type-code checks shared by the VARIANT functions.
#pragma once

#include "platform/ole/Variant.h"

namespace ole_internal {

// A scalar type that a VARIANT can hold by value (VT_EMPTY and VT_NULL included).
bool IsScalarVariantType(VARTYPE vt);
// Any type code a VARIANT can carry: a scalar, VT_ARRAY of an element type,
// or VT_BYREF of a scalar, VT_VARIANT or an array.
bool IsValidVariantType(VARTYPE vt);

}  // namespace ole_internal
