// Reading COM arguments: VARIANTs that may be omitted, BSTRs that may be null.
//
// An argument is omitted when it is VT_ERROR holding DISP_E_PARAMNOTFOUND; a
// VT_BYREF | VT_VARIANT argument is read through. A value that cannot be
// read as the wanted type throws 3421.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/storage/OleValues.h"
#include "platform/ole/Bstr.h"
#include "platform/ole/OwnedVariant.h"
#include "platform/ole/Variant.h"
#include "platform/ole/VariantBool.h"

namespace engine {

// Owns a VARIANT and clears it on destruction: the platform's owner.
using VariantHolder = ::OwnedVariant;

bool IsOmitted(const VARIANT& v);

std::optional<long> OptionalLong(const VARIANT& v);
std::optional<bool> OptionalBool(const VARIANT& v);
std::optional<std::string> OptionalText(const VARIANT& v);
// The DAO type a value given without one keeps: its own (Boolean, Byte,
// Integer, Long, Currency, Single, Double for other numbers, Date, Long
// Binary for bytes), text for the rest.
std::int16_t DaoTypeOfVariant(VARTYPE vt, std::int16_t textType);
// A VT_I2 argument, as a caller would pass a type constant.
inline VARIANT ShortVariant(SHORT value) {
  VARIANT v{};
  v.vt = VT_I2;
  v.iVal = value;
  return v;
}

// UTF-16 view of a BSTR (a null BSTR is empty).
inline std::u16string_view View(BSTR b) { return BstrView(b); }
std::string Text(BSTR b);

}  // namespace engine
