// VARIANTs and BSTRs as the engine reads and makes them, for the values of
// storage (FieldValue.h) and the arguments of the COM objects alike.
#pragma once

#include <new>
#include <string>
#include <string_view>

#include "engine/storage/Errors.h"
#include "platform/ole/SafeArray.h"

#include "platform/ole/Bstr.h"
#include "platform/ole/TextConversion.h"
#include "platform/ole/Variant.h"
#include "platform/ole/VariantBool.h"

namespace engine {

// The VARIANT itself, or the one a VT_BYREF | VT_VARIANT points at.
inline const VARIANT& Deref(const VARIANT& v) {
  return (v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal) ? *v.pvarVal : v;
}

// A date (the engine's: days since 1899-12-30) as an empty out-value's
// VT_DATE.
inline void PutDate(double date, VARIANT* out) {
  out->vt = VT_DATE;
  out->date = date;
}

// A new BSTR of utf8 for an out-value; throws std::bad_alloc when memory
// runs out.
inline BSTR NewBstr(std::string_view utf8) {
  BSTR b = BstrFromUtf8(utf8);
  if (!b) throw std::bad_alloc();
  return b;
}

// The bytes of a one-dimensional array of bytes (VT_ARRAY | VT_UI1), held
// accessible while the view lives; another shape is 3421 for field (the
// name the error gives).
class ByteArrayView {
 public:
  ByteArrayView(SAFEARRAY* array, const std::string& field) : array_(array) {
    if (!array_) return;
    if (SafeArrayGetDim(array_) != 1) Throw(dao::errConversion, field);
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(array_, 1, &lower);
    SafeArrayGetUBound(array_, 1, &upper);
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array_, &data))) Throw(dao::errConversion, field);
    const std::size_t count = upper >= lower ? static_cast<std::size_t>(upper - lower + 1) : 0;
    bytes_ = std::string_view(static_cast<const char*>(data), count);
  }
  ByteArrayView(const ByteArrayView&) = delete;
  ByteArrayView& operator=(const ByteArrayView&) = delete;
  ~ByteArrayView() {
    if (array_) SafeArrayUnaccessData(array_);
  }

  std::string_view Bytes() const { return bytes_; }

 private:
  SAFEARRAY* array_;
  std::string_view bytes_;
};

using ole::ToVariantBool;

}  // namespace engine
