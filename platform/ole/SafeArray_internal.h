// SAFEARRAY's private layout: a hidden header in front of the descriptor
// holds the element type (read by SafeArrayGetVartype), and the elements are
// stored with the left-most dimension varying fastest.
#pragma once

#include "platform/ole/SafeArray.h"

namespace ole_internal {

// fFeatures bits, as COM names them.
inline constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
inline constexpr USHORT FADF_BSTR = 0x0100;
inline constexpr USHORT FADF_UNKNOWN = 0x0200;
inline constexpr USHORT FADF_DISPATCH = 0x0400;
inline constexpr USHORT FADF_VARIANT = 0x0800;

// Size in bytes of one element of type vt; 0 when arrays of vt are not kept.
ULONG SafeArrayElementSize(VARTYPE vt);

}  // namespace ole_internal
