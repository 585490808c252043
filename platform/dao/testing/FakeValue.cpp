/*
 * Converts one scripted value to what a getter's out-type needs. The stored alternative (integer,
 * real, text or a shared raw VARIANT) picks each conversion, and AsVariant and AsBytes allocate
 * results the caller must free.
 */
#include "platform/dao/testing/FakeValue.h"

#include <cstring>
#include <memory>
#include <utility>

#include "platform/ole/SafeArray.h"
#include "platform/ole/TextConversion.h"

namespace dao::testing {

FakeValue FakeValue::Raw(const VARIANT& Source) {
  // The copy lives in a shared OwnedVariant that is never changed, so copying the FakeValue later
  // copies no VARIANT.
  auto Copy = std::make_shared<OwnedVariant>();
  VariantCopy(Copy->Out(), &Source);
  FakeValue Result;
  Result.FValue = RawVariant(std::move(Copy));
  return Result;
}

int64_t FakeValue::AsInteger() const {
  if (auto* I = std::get_if<int64_t>(&FValue)) return *I;
  // A real truncates toward zero: 2.9 gives 2, -2.9 gives -2.
  if (auto* D = std::get_if<double>(&FValue)) return static_cast<int64_t>(*D);
  if (auto* Raw = std::get_if<RawVariant>(&FValue)) return (*Raw)->get().lVal;
  return 0;
}

double FakeValue::AsReal() const {
  if (auto* D = std::get_if<double>(&FValue)) return *D;
  return static_cast<double>(AsInteger());
}

std::string FakeValue::AsText() const {
  if (auto* S = std::get_if<std::string>(&FValue)) return *S;
  // std::to_string writes six decimals: 1.5 gives "1.500000".
  if (auto* D = std::get_if<double>(&FValue)) return std::to_string(*D);
  return std::to_string(AsInteger());
}

VARIANT FakeValue::AsVariant() const {
  VARIANT V;
  VariantInit(&V);
  if (auto* I = std::get_if<int64_t>(&FValue)) {
    V.vt = VT_I4;
    V.lVal = static_cast<LONG>(*I);
  } else if (auto* D = std::get_if<double>(&FValue)) {
    V.vt = VT_R8;
    V.dblVal = *D;
  } else if (auto* S = std::get_if<std::string>(&FValue)) {
    V.vt = VT_BSTR;
    V.bstrVal = BstrFromUtf8(*S);
  } else {
    VariantCopy(&V, &std::get<RawVariant>(FValue)->get());
  }
  return V;
}

SAFEARRAY* FakeValue::AsBytes() const {
  std::string Bytes;
  if (auto* S = std::get_if<std::string>(&FValue)) {
    Bytes = *S;
  } else {
    // Low byte first: 0x01020304 gives bytes 04 03 02 01. A real is truncated first; text keeps
    // its own bytes.
    auto Number = static_cast<uint32_t>(AsInteger());
    for (int I = 0; I < 4; ++I) Bytes.push_back(static_cast<char>((Number >> (8 * I)) & 0xFFu));
  }
  SAFEARRAY* Array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(Bytes.size()));
  void* Data = nullptr;
  // Empty text yields a zero-length array with nothing copied; a failed create returns null.
  if (Array != nullptr && !Bytes.empty() && SUCCEEDED(SafeArrayAccessData(Array, &Data))) {
    std::memcpy(Data, Bytes.data(), Bytes.size());
    SafeArrayUnaccessData(Array);
  }
  return Array;
}

}  // namespace dao::testing
