// VariantChangeType over any source value and any target type: no harm, a
// failure leaves the destination as it was, a success gives the type asked
// for, nothing leaks; numbers written as text read back as themselves.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ole/Bstr.h"
#include "platform/ole/SafeArray.h"
#include "platform/ole/TextConversion.h"
#include "platform/ole/Variant.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// The types a source or a target may take: every scalar, text, and a few
// that no conversion should take.
constexpr VARTYPE kTypes[] = {VT_EMPTY, VT_NULL, VT_I2,   VT_I4,  VT_R4,  VT_R8,   VT_CY,       VT_DATE,
                              VT_BSTR,  VT_ERROR, VT_BOOL, VT_I1, VT_UI1, VT_UI2,  VT_UI4,      VT_I8,
                              VT_UI8,   VT_INT,  VT_UINT, VT_DECIMAL, VT_VARIANT, VT_UNKNOWN, VT_DISPATCH,
                              static_cast<VARTYPE>(VT_ARRAY | VT_UI1), 0x0FFF};

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
};

// A source value of the chosen type, its payload from the input.
void MakeSource(Input& in, VARIANT* v) {
  VariantInit(v);
  const VARTYPE vt = kTypes[in.Byte() % (sizeof kTypes / sizeof kTypes[0])];
  if (vt == VT_BSTR) {
    const std::size_t length = std::min<std::size_t>(in.size, in.Byte());
    v->vt = VT_BSTR;
    v->bstrVal = BstrFromUtf8(std::string_view(reinterpret_cast<const char*>(in.data), length));
    in.data += length;
    in.size -= length;
    return;
  }
  if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
    v->vt = vt;
    v->punkVal = nullptr;
    return;
  }
  if (vt == (VT_ARRAY | VT_UI1)) {
    v->vt = vt;
    v->parray = SafeArrayCreateVector(VT_UI1, 0, in.Byte() % 4);
    return;
  }
  v->vt = vt;
  std::uint8_t payload[8] = {};
  for (std::uint8_t& b : payload) b = in.Byte();
  std::memcpy(&v->llVal, payload, sizeof payload);
}

bool SameBits(const VARIANT& a, const VARIANT& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Numbers written as text read back as themselves.
void RoundTrip(const VARIANT& number) {
  VARIANT text, back;
  VariantInit(&text);
  VariantInit(&back);
  if (SUCCEEDED(VariantChangeType(&text, &number, 0, VT_BSTR))) {
    Require(text.vt == VT_BSTR);
    Require(SUCCEEDED(VariantChangeType(&back, &text, 0, number.vt)));
    Require(back.vt == number.vt);
    switch (number.vt) {
      case VT_I2: Require(back.iVal == number.iVal); break;
      case VT_I4: Require(back.lVal == number.lVal); break;
      case VT_I8: Require(back.llVal == number.llVal); break;
      case VT_R8: Require(back.dblVal == number.dblVal); break;
      default: break;
    }
  }
  VariantClear(&text);
  VariantClear(&back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const long bstrs = OleLiveBstrCount();
  const long arrays = OleLiveSafeArrayCount();
  {
    Input in{data, size};
    const VARTYPE target = kTypes[in.Byte() % (sizeof kTypes / sizeof kTypes[0])];
    const USHORT flags = in.Byte() & (VARIANT_NOVALUEPROP | VARIANT_ALPHABOOL);
    VARIANT source;
    MakeSource(in, &source);

    // Into a separate destination.
    VARIANT dest;
    VariantInit(&dest);
    dest.vt = VT_I4;
    dest.lVal = 12345;
    const VARIANT before = dest;
    const HRESULT hr = VariantChangeType(&dest, &source, flags, target);
    if (SUCCEEDED(hr)) {
      Require(dest.vt == target);
    } else {
      Require(SameBits(dest, before));
    }
    VariantClear(&dest);

    // In place.
    VARIANT copy;
    VariantInit(&copy);
    if (SUCCEEDED(VariantCopy(&copy, &source))) {
      const VARIANT original = copy;
      const HRESULT inPlace = VariantChangeType(&copy, &copy, flags, target);
      if (SUCCEEDED(inPlace)) {
        Require(copy.vt == target);
      } else {
        Require(SameBits(copy, original));
      }
      VariantClear(&copy);
    }

    const bool finite = source.vt != VT_R8 || std::isfinite(source.dblVal);
    if (finite && (source.vt == VT_I2 || source.vt == VT_I4 || source.vt == VT_I8 || source.vt == VT_R8))
      RoundTrip(source);
    VariantClear(&source);
  }
  Require(OleLiveBstrCount() == bstrs);
  Require(OleLiveSafeArrayCount() == arrays);
  return 0;
}
