// The BSTRs and VARIANTs that a run hands to DAO, each with one owner.
#pragma once

#include <string_view>

#include "platform/ole/Bstr.h"
#include "platform/ole/Variant.h"

namespace rapalo {

// A BSTR made from program text, freed when the holder goes. Throws
// std::bad_alloc when memory runs out.
class OwnedBstr {
 public:
  explicit OwnedBstr(std::string_view text);
  OwnedBstr(const OwnedBstr&) = delete;
  OwnedBstr& operator=(const OwnedBstr&) = delete;
  ~OwnedBstr();

  BSTR get() const { return bstr_; }

 private:
  BSTR bstr_;
};

// A VARIANT that this program made, cleared when the holder goes.
class OwnedVariant {
 public:
  OwnedVariant(const OwnedVariant&) = delete;
  OwnedVariant& operator=(const OwnedVariant&) = delete;
  ~OwnedVariant();

  // VT_BSTR holding text.
  static OwnedVariant Text(std::string_view text);
  // VT_I2: the platform passes its whole-number constants as 16-bit integers.
  static OwnedVariant Integer(SHORT value);
  // VT_ERROR holding DISP_E_PARAMNOTFOUND: an optional argument left out.
  static OwnedVariant Omitted();

  // By value, as DAO's members take VARIANTs; still owned here.
  const VARIANT& get() const { return v_; }

 private:
  OwnedVariant();
  OwnedVariant(OwnedVariant&&) noexcept;

  VARIANT v_;
};

}  // namespace rapalo
