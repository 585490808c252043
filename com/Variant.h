// Variant: the program's tagged value. It has exactly a COM VARIANT's layout
// (type code, three reserved words, 8-byte value) and VARIANT's type codes,
// plus varString (0x100) for program text: a UTF-8 std::string that the
// Variant owns, its value a pointer to that string. COM never sees
// varString; ToComVariant (com/Marshal.h) turns it into VT_BSTR for a call,
// or the Variant keeps one BSTR of its text for calls that borrow it
// (ComText, BorrowedArg). SetText puts new text in a Variant that already
// holds text without reaching the heap, so that one Variant can carry a
// row's text row after row.
//
// A Variant owns what it holds: its text, or for COM types whatever
// VariantClear frees (BSTR, SAFEARRAY, interface reference). Copies are deep;
// a moved-from Variant is empty. Raw() lends the VARIANT view; a caller that
// writes through it must leave a value that the Variant may own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "com/Export.h"
#include "platform/ole/Types.h"
#include "platform/ole/Variant.h"

inline constexpr VARTYPE varString = 0x100;

class COM_API Variant final {
 public:
  Variant() noexcept;
  explicit Variant(int32_t Value) noexcept;
  explicit Variant(std::string_view Text);
  explicit Variant(const char* Text);
  explicit Variant(const std::string& Text);
  // A Boolean goes through FromBool; an integer constructor must not take it.
  Variant(bool) = delete;

  static Variant FromBool(bool Value) noexcept;                // VT_BOOL -1/0
  static Variant FromInt16(int16_t Value) noexcept;            // VT_I2
  static Variant FromDouble(double Value) noexcept;            // VT_R8
  static Variant FromSingle(float Value) noexcept;             // VT_R4
  static Variant FromDate(DATE Value) noexcept;                // VT_DATE
  static Variant FromCurrency(CY Value) noexcept;              // VT_CY
  static Variant FromNull() noexcept;                          // VT_NULL
  static Variant FromError(SCODE Value) noexcept;              // VT_ERROR
  // A deep copy of a COM VARIANT (VariantCopy); Source is left unchanged.
  static Variant CopyOf(const VARIANT& Source);

  Variant(const Variant& Other);
  Variant(Variant&& Other) noexcept;
  Variant& operator=(const Variant& Other);
  Variant& operator=(Variant&& Other) noexcept;
  ~Variant();

  VARTYPE VarType() const noexcept { return FRaw.vt; }
  bool IsText() const noexcept { return FRaw.vt == varString; }
  bool IsEmpty() const noexcept { return FRaw.vt == VT_EMPTY; }
  // The text of a varString Variant; raises Exception for any other type.
  const std::string& Text() const;
  // The same text as a BSTR that the Variant keeps for COM calls that borrow
  // it (BorrowedArg, com/Marshal.h): made at the first call, the same one
  // from then on until the text changes, freed with the text. A name passed
  // row after row is so converted once. Raises Exception for any other type,
  // std::bad_alloc when memory runs out. Inline: a row's calls pass here.
  BSTR ComText() const {
    if (IsText()) [[likely]]
      if (const BSTR Kept = Block()->Com) [[likely]]
        return Kept;
    return MakeComText();
  }

  // Makes the Variant hold Text as program text. A Variant that holds text
  // already keeps its block, and the BSTR that ComText keeps is rewritten in
  // place when Text is ASCII of that BSTR's length (otherwise it is freed
  // and made again by the next ComText): a row's text after the row before
  // costs no allocation and one pass over its characters. Any other content
  // is released first. Text may be a view of this Variant's own text.
  // Raises std::bad_alloc when memory runs out, leaving the previous value.
  void SetText(std::string_view Text);

  const VARIANT& Raw() const noexcept { return FRaw; }
  VARIANT& Raw() noexcept { return FRaw; }

  // Releases the content (frees the text, VariantClear for COM types) and
  // leaves VT_EMPTY.
  void Clear() noexcept;

  // Takes over Source's 16 bytes and what they refer to; Source becomes
  // VT_EMPTY. This Variant's previous content is released first.
  void Adopt(VARIANT& Source) noexcept;

 private:
  // What a varString Variant's value points to: its text, and the BSTR of
  // the text once ComText made it, with that BSTR's length in characters.
  struct TextBlock {
    std::string Text;
    BSTR Com = nullptr;
    UINT ComLength = 0;
  };

  TextBlock* Block() const noexcept { return static_cast<TextBlock*>(FRaw.byref); }
  // ComText's first call for the text, and its raising for any other type.
  BSTR MakeComText() const;
  // SetText but for its row after row case; apart, so that this case saves
  // and restores nothing.
  [[gnu::noinline]] void ReplaceText(std::string_view Text);
  // A varString VARIANT whose block holds a copy of Text, and its release.
  static VARIANT MakeText(std::string_view Text);
  static void FreeText(TextBlock* Text) noexcept;

  VARIANT FRaw;
};

static_assert(sizeof(Variant) == sizeof(VARIANT), "Variant keeps VARIANT's 16-byte layout");
static_assert(std::is_standard_layout_v<Variant>, "Variant must be readable as a VARIANT");
