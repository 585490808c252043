// FakeValue: one value that a recording fake's getter hands out, scripted by
// a test through FakeWorld::Returns. TEST-ONLY.
//
// The getter's out-type decides the conversion:
//   SHORT*, LONG*, VARIANT_BOOL*   an integer (a real is truncated; text gives 0)
//   FLOAT*                         a real or an integer
//   BSTR*                          text (a number is written in decimal)
//   VARIANT*                       integer -> VT_I4, real -> VT_R8, text -> VT_BSTR,
//                                  a raw VARIANT -> a deep copy of it
//   SAFEARRAY** (bookmarks)        text -> its bytes; integer -> 4 bytes, low first
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "platform/ole/OwnedVariant.h"
#include "platform/ole/Types.h"
#include "platform/ole/Variant.h"

namespace dao::testing {

class FakeValue {
 public:
  FakeValue(int Value) : FValue(int64_t{Value}) {}
  FakeValue(int64_t Value) : FValue(Value) {}
  FakeValue(double Value) : FValue(Value) {}
  FakeValue(const char* Text) : FValue(std::string(Text)) {}
  FakeValue(std::string Text) : FValue(std::move(Text)) {}
  // A deep copy (VariantCopy) of Source; the caller keeps Source.
  static FakeValue Raw(const VARIANT& Source);

  int64_t AsInteger() const;
  double AsReal() const;
  std::string AsText() const;
  // A new VARIANT owned by the caller.
  VARIANT AsVariant() const;
  // A new one-dimensional VT_UI1 SAFEARRAY owned by the caller.
  SAFEARRAY* AsBytes() const;

 private:
  // Never changed once made, so copies of a FakeValue share it.
  using RawVariant = std::shared_ptr<const OwnedVariant>;
  FakeValue() = default;

  std::variant<int64_t, double, std::string, RawVariant> FValue;
};

}  // namespace dao::testing
