// VARIANT_BOOL and bool, both ways, written once for every layer.
//
// VARIANT_BOOL is -1 (VARIANT_TRUE) for true and 0 (VARIANT_FALSE) for
// false. A value that is neither reads by its low byte: 0xFF is true and
// anything else false, so 1 reads false.
#pragma once

#include <cstdint>

#include "platform/ole/Types.h"

namespace ole {

constexpr VARIANT_BOOL ToVariantBool(bool value) noexcept { return value ? VARIANT_TRUE : VARIANT_FALSE; }

constexpr bool FromVariantBool(VARIANT_BOOL value) noexcept {
  return (static_cast<std::uint16_t>(value) & 0xFFu) == 0xFFu;
}

}  // namespace ole
