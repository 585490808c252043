// The canonical text of argument and result values in a fake's transcript
// (the format is described in FakeWorld.h). TEST-ONLY, internal.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/ole/SafeArray.h"
#include "platform/ole/Types.h"
#include "platform/ole/Variant.h"

namespace dao::testing {

class FakeWorld;

// The pieces appended in order.
inline std::string Concat(std::initializer_list<std::string_view> Pieces) {
  std::string Text;
  for (std::string_view Piece : Pieces) Text += Piece;
  return Text;
}

std::string CanonicalBstr(BSTR Value);                                // BSTR "x" / BSTR(null)
std::string CanonicalVariant(const VARIANT& Value, const FakeWorld& World);  // VT_I4 30 ...
std::string CanonicalArray(SAFEARRAY* Array);                         // VT_ARRAY|VT_UI1 0x0102
std::string CanonicalHResult(HRESULT Result);                         // 0x800A0C84
std::string CanonicalReal(double Value);                              // shortest round trip

}  // namespace dao::testing
