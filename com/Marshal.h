// Conversions between program values and the forms COM methods take.
//
// Ownership: a BSTR made for an in-argument belongs to the method that made
// it, which frees it once the COM call has returned, whether the call
// succeeded or failed. The platform's OwnedBstr (platform/ole/OwnedBstr.h)
// and ComArg below do exactly that, so a forwarding method writes:
//
//   OwnedBstr Name(NameText);
//   ComArg Options(OptionsValue);               // VT_I4, nothing allocated
//   HRESULT Result = Dao()->CreateDatabase(Name.get(), Locale.get(), Options.get(), &Out);
//   ComCheck(Result);                            // the BSTRs are freed at scope end
//
// A VARIANT that a COM getter fills is held in the platform's OwnedVariant.
// The one exception to a BSTR per call: a text Variant that outlives the
// call may lend the one BSTR it keeps (BorrowedArg below, Variant::ComText),
// which the Variant owns and frees with its text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/Export.h"
#include "com/Variant.h"
#include "platform/ole/OwnedBstr.h"
#include "platform/ole/Types.h"
#include "platform/ole/Variant.h"
#include "platform/ole/VariantBool.h"

// A new BSTR holding Text in UTF-16, owned by the caller. Empty text gives a
// valid empty BSTR, never null.
COM_API BSTR TextToBstr(std::string_view Text);

// The program text of a BSTR (all of its characters); null gives "".
COM_API std::string BstrToText(BSTR Value);

// VT_BSTR holding TextToBstr(Text); the BSTR is owned by the caller.
COM_API VARIANT TextToComVariant(std::string_view Text);

// Program text (varString) -> VT_BSTR with a new BSTR owned by the caller.
// Anything else -> the same 16 bytes, borrowed from Value, which must stay
// unchanged until the COM call has returned.
COM_API VARIANT ToComVariant(const Variant& Value);

// VT_BSTR -> Dest holds program text converted from all of the BSTR's
// characters, and the BSTR is freed. Anything else -> Dest takes over the 16
// bytes and what they refer to. Either way Dest's previous content is
// released first and Source is left VT_EMPTY.
COM_API void FromComVariant(VARIANT& Source, Variant& Dest);

// -1 (VARIANT_TRUE) for true, 0 (VARIANT_FALSE) for false: the platform's
// ole::ToVariantBool, as the 32-bit integer that the wrapper passes.
inline int32_t ToVariantBool(bool B) noexcept { return ole::ToVariantBool(B); }
// True exactly when the low byte is 0xFF: -1 reads true, 1 reads false (the
// platform's ole::FromVariantBool).
inline bool FromVariantBool(VARIANT_BOOL V) noexcept { return ole::FromVariantBool(V); }

// Releases V's content, then VT_ERROR holding DISP_E_PARAMNOTFOUND: the form
// of an omitted optional argument.
COM_API void SetOmitted(Variant& V);
COM_API void SetOmitted(VARIANT& V);

// One VARIANT argument for a COM call. The BSTR it makes for text is held
// in an OwnedBstr and freed when the argument goes; a borrowed VARIANT (the
// non-text case of a Variant) is never cleared. Only text allocates.
class COM_API ComArg final {
 public:
  explicit ComArg(std::string_view Text) : FValue(TextToComVariant(Text)), FText(OwnedBstr::Adopt(FValue.bstrVal)) {}
  explicit ComArg(const char* Text) : ComArg(std::string_view(Text == nullptr ? "" : Text)) {}
  explicit ComArg(const std::string& Text) : ComArg(std::string_view(Text)) {}
  explicit ComArg(const Variant& Value)
      : FValue(ToComVariant(Value)), FText(Value.IsText() ? OwnedBstr::Adopt(FValue.bstrVal) : OwnedBstr()) {}
  explicit ComArg(int32_t Value) noexcept;  // VT_I4
  explicit ComArg(bool Value) noexcept;     // VT_BOOL -1/0
  static ComArg Int16(int16_t Value) noexcept;  // VT_I2
  static ComArg Omitted() noexcept;             // VT_ERROR DISP_E_PARAMNOTFOUND
  static ComArg Empty() noexcept;               // VT_EMPTY
  ComArg(ComArg&& Other) noexcept;
  ComArg(const ComArg&) = delete;
  ComArg& operator=(const ComArg&) = delete;
  ComArg& operator=(ComArg&&) = delete;

  // The VARIANT, by value, as COM methods take it (borrowed for the call).
  VARIANT get() const noexcept { return FValue; }

 private:
  struct TypeTag {
    VARTYPE Type;
  };
  explicit ComArg(TypeTag Tag) noexcept;

  VARIANT FValue;
  // The BSTR that FValue names when this argument made it; empty otherwise.
  OwnedBstr FText;
};

// One VARIANT argument borrowed from a Variant that outlives the call: text
// goes as the BSTR that the Variant keeps (Variant::ComText), anything else
// as the Variant's own 16 bytes. Nothing is made or freed per call once the
// Variant has its BSTR, so a key passed row after row (Fields.Item's name)
// is converted once, and a value whose text changes by Variant::SetText is
// rewritten in the same BSTR. A temporary Variant cannot be borrowed.
class BorrowedArg final {
 public:
  explicit BorrowedArg(const Variant& Value) {
    if (Value.IsText()) {
      FValue = VARIANT{};
      FValue.vt = VT_BSTR;
      FValue.bstrVal = Value.ComText();
    } else {
      FValue = Value.Raw();
    }
  }
  explicit BorrowedArg(const Variant&& Value) = delete;
  BorrowedArg(const BorrowedArg&) = delete;
  BorrowedArg& operator=(const BorrowedArg&) = delete;

  // The VARIANT, by value, as COM methods take it (borrowed for the call).
  VARIANT get() const noexcept { return FValue; }

 private:
  VARIANT FValue;
};
