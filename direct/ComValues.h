// The BSTRs that a run hands to DAO, each with one owner (VARIANTs:
// platform/ole/OwnedVariant.h).
#pragma once

#include <string_view>

#include "platform/ole/Bstr.h"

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

}  // namespace rapalo
