/*
 * Builds the VARIANTs and BSTRs that COM calls take and turns returned VARIANTs back into Variant
 * values. Tagged zeroes all 16 bytes before setting the type, so no stale union bits go into a
 * call; every ComArg starts from it.
 */
#include "com/Marshal.h"

#include <new>
#include <utility>

#include "platform/ole/Bstr.h"
#include "platform/ole/TextConversion.h"

namespace {

VARIANT Tagged(VARTYPE Type) noexcept {
  VARIANT V{};
  V.vt = Type;
  return V;
}

VARIANT Omitted() noexcept {
  VARIANT V = Tagged(VT_ERROR);
  V.scode = DISP_E_PARAMNOTFOUND;
  return V;
}

}  // namespace

BSTR TextToBstr(std::string_view Text) {
  BSTR Result = BstrFromUtf8(Text);
  // Null from the conversion means no memory, so raising keeps the promise that the result is
  // never null.
  if (Result == nullptr) throw std::bad_alloc();
  return Result;
}

std::string BstrToText(BSTR Value) { return Utf8FromBstr(Value); }

VARIANT TextToComVariant(std::string_view Text) {
  VARIANT V = Tagged(VT_BSTR);
  V.bstrVal = TextToBstr(Text);
  return V;
}

VARIANT ToComVariant(const Variant& Value) {
  if (Value.IsText()) return TextToComVariant(Value.Text());
  return Value.Raw();
}

void FromComVariant(VARIANT& Source, Variant& Dest) {
  if (Source.vt != VT_BSTR) {
    Dest.Adopt(Source);
    return;
  }
  // Freed on every way out, a failed conversion included.
  const OwnedBstr Text = OwnedBstr::Adopt(Source.bstrVal);
  // Source is emptied before Dest is touched, so the BSTR, now owned by Text, cannot be freed a
  // second time through Source.
  Source = Tagged(VT_EMPTY);
  Dest.Clear();
  Dest = Variant(Text.Text());
}

void SetOmitted(Variant& V) {
  V.Clear();
  V.Raw() = Omitted();
}

void SetOmitted(VARIANT& V) {
  VariantClear(&V);
  V = Omitted();
}

// ------------------------------------------------------------------- ComArg

ComArg::ComArg(TypeTag Tag) noexcept : FValue(Tagged(Tag.Type)) {}

ComArg::ComArg(int32_t Value) noexcept : ComArg(TypeTag{VT_I4}) { FValue.lVal = Value; }

ComArg::ComArg(bool Value) noexcept : ComArg(TypeTag{VT_BOOL}) {
  FValue.boolVal = ole::ToVariantBool(Value);
}

ComArg ComArg::Int16(int16_t Value) noexcept {
  ComArg Arg(TypeTag{VT_I2});
  Arg.FValue.iVal = Value;
  return Arg;
}

ComArg ComArg::Omitted() noexcept {
  ComArg Arg(TypeTag{VT_ERROR});
  Arg.FValue.scode = DISP_E_PARAMNOTFOUND;
  return Arg;
}

ComArg ComArg::Empty() noexcept { return ComArg(TypeTag{VT_EMPTY}); }

// The bytes are copied and Other's are reset to VT_EMPTY; ownership of any BSTR moves with FText.
ComArg::ComArg(ComArg&& Other) noexcept : FValue(Other.FValue), FText(std::move(Other.FText)) {
  Other.FValue = Tagged(VT_EMPTY);
}
