#include "com/Marshal.h"

#include <new>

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
  BSTR Text = Source.bstrVal;
  Source = Tagged(VT_EMPTY);
  ComBstr Owner;
  *Owner.Out() = Text;  // freed on every way out, a failed conversion included
  Dest.Clear();
  Dest = Variant(Owner.Text());
}

int32_t ToVariantBool(bool B) { return B ? VARIANT_TRUE : VARIANT_FALSE; }


void SetOmitted(Variant& V) {
  V.Clear();
  V.Raw() = Omitted();
}

void SetOmitted(VARIANT& V) {
  VariantClear(&V);
  V = Omitted();
}

// ------------------------------------------------------------------ ComBstr

ComBstr::~ComBstr() { SysFreeString(FValue); }

BSTR* ComBstr::Out() noexcept {
  SysFreeString(FValue);
  FValue = nullptr;
  return &FValue;
}

// ------------------------------------------------------------------- ComArg

ComArg::ComArg(TypeTag Tag) noexcept : FValue(Tagged(Tag.Type)), FOwnsBstr(false) {}

ComArg::ComArg(int32_t Value) noexcept : ComArg(TypeTag{VT_I4}) { FValue.lVal = Value; }

ComArg::ComArg(bool Value) noexcept : ComArg(TypeTag{VT_BOOL}) {
  FValue.boolVal = Value ? VARIANT_TRUE : VARIANT_FALSE;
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

ComArg::ComArg(ComArg&& Other) noexcept : FValue(Other.FValue), FOwnsBstr(Other.FOwnsBstr) {
  Other.FValue = Tagged(VT_EMPTY);
  Other.FOwnsBstr = false;
}

ComArg::~ComArg() {
  if (FOwnsBstr) SysFreeString(FValue.bstrVal);
}

// --------------------------------------------------------------- ComVariant

ComVariant::ComVariant() noexcept : FValue(Tagged(VT_EMPTY)) {}

ComVariant::~ComVariant() { VariantClear(&FValue); }

VARIANT* ComVariant::Out() noexcept {
  VariantClear(&FValue);
  return &FValue;
}

void ComVariant::MoveTo(Variant& Dest) { FromComVariant(FValue, Dest); }
