#include "com/Variant.h"

#include <cstddef>
#include <new>
#include <utility>

#include "com/Exceptions.h"
#include "platform/ole/Bstr.h"
#include "platform/ole/SmallBlocks.h"
#include "platform/ole/TextConversion.h"
#include "platform/ole/VariantBool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

VARIANT Tagged(VARTYPE Type) noexcept {
  VARIANT V{};
  V.vt = Type;
  return V;
}

// Types whose value refers to something the VARIANT owns.
bool OwnsComContent(VARTYPE Type) noexcept {
  if ((Type & VT_BYREF) != 0) return false;
  return (Type & VT_ARRAY) != 0 || Type == VT_BSTR || Type == VT_DISPATCH || Type == VT_UNKNOWN;
}

#if defined(__SSE2__)
// Eight characters from From, when they are ASCII, written over Narrow as
// they are and over Wide as one UTF-16 unit each; false, with nothing
// written, when one is not.
bool CopyEightAscii(const char* From, char* Narrow, char16_t* Wide) noexcept {
  const __m128i Bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(From));
  if (_mm_movemask_epi8(Bytes) != 0) return false;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(Narrow), Bytes);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(Wide), _mm_unpacklo_epi8(Bytes, _mm_setzero_si128()));
  return true;
}
#endif

// Writes Text, when it is ASCII, over Narrow as it is and over Wide as one
// UTF-16 unit per character, Text.size() characters each, in one pass.
// False at the first character that is not ASCII, with both partly
// written. Narrow may hold Text itself.
bool CopyAscii(std::string_view Text, char* Narrow, char16_t* Wide) noexcept {
  const char* const From = Text.data();
  const std::size_t Count = Text.size();
#if defined(__SSE2__)
  if (Count >= 8) {
    // Eight at a time, the last eight overlapping those before them: a
    // row's text of up to 16 characters takes two steps.
    const std::size_t Last = Count - 8;
    for (std::size_t At = 0; At < Last; At += 8)
      if (!CopyEightAscii(From + At, Narrow + At, Wide + At)) return false;
    return CopyEightAscii(From + Last, Narrow + Last, Wide + Last);
  }
#endif
  for (std::size_t I = 0; I < Count; ++I) {
    const auto Byte = static_cast<unsigned char>(From[I]);
    if (Byte >= 0x80) return false;
    Narrow[I] = static_cast<char>(Byte);
    Wide[I] = Byte;
  }
  return true;
}

}  // namespace

// The text's block lives in a small block of the runtime's cache, so that a
// Variant made and dropped per row does not reach the heap for it (nor for
// its characters, up to std::string's own 15).
VARIANT Variant::MakeText(std::string_view Text) {
  void* const Memory = ole::TakeSmallBlock(sizeof(TextBlock));
  if (Memory == nullptr) throw std::bad_alloc();
  VARIANT V = Tagged(varString);
  try {
    V.byref = new (Memory) TextBlock{std::string(Text)};
  } catch (...) {
    ole::GiveSmallBlock(Memory, sizeof(TextBlock));
    throw;
  }
  return V;
}

void Variant::FreeText(TextBlock* Text) noexcept {
  SysFreeString(Text->Com);
  Text->~TextBlock();
  ole::GiveSmallBlock(Text, sizeof(TextBlock));
}

Variant::Variant() noexcept : FRaw(Tagged(VT_EMPTY)) {}

Variant::Variant(int32_t Value) noexcept : FRaw(Tagged(VT_I4)) { FRaw.lVal = Value; }

Variant::Variant(std::string_view Text) : FRaw(MakeText(Text)) {}

Variant::Variant(const char* Text) : FRaw(MakeText(Text == nullptr ? std::string_view() : std::string_view(Text))) {}

Variant::Variant(const std::string& Text) : FRaw(MakeText(Text)) {}

Variant Variant::FromBool(bool Value) noexcept {
  Variant V;
  V.FRaw.vt = VT_BOOL;
  V.FRaw.boolVal = ole::ToVariantBool(Value);
  return V;
}

Variant Variant::FromInt16(int16_t Value) noexcept {
  Variant V;
  V.FRaw.vt = VT_I2;
  V.FRaw.iVal = Value;
  return V;
}

Variant Variant::FromDouble(double Value) noexcept {
  Variant V;
  V.FRaw.vt = VT_R8;
  V.FRaw.dblVal = Value;
  return V;
}

Variant Variant::FromSingle(float Value) noexcept {
  Variant V;
  V.FRaw.vt = VT_R4;
  V.FRaw.fltVal = Value;
  return V;
}

Variant Variant::FromDate(DATE Value) noexcept {
  Variant V;
  V.FRaw.vt = VT_DATE;
  V.FRaw.date = Value;
  return V;
}

Variant Variant::FromCurrency(CY Value) noexcept {
  Variant V;
  V.FRaw.vt = VT_CY;
  V.FRaw.cyVal = Value;
  return V;
}

Variant Variant::FromNull() noexcept {
  Variant V;
  V.FRaw.vt = VT_NULL;
  return V;
}

Variant Variant::FromError(SCODE Value) noexcept {
  Variant V;
  V.FRaw.vt = VT_ERROR;
  V.FRaw.scode = Value;
  return V;
}

Variant Variant::CopyOf(const VARIANT& Source) {
  Variant V;
  if (!OwnsComContent(Source.vt)) {
    V.FRaw = Source;
    return V;
  }
  ComCheck(VariantCopy(&V.FRaw, &Source));
  return V;
}

Variant::Variant(const Variant& Other) : FRaw(Tagged(VT_EMPTY)) {
  if (Other.IsText())
    FRaw = MakeText(Other.Block()->Text);
  else
    *this = CopyOf(Other.FRaw);
}

Variant::Variant(Variant&& Other) noexcept : FRaw(Other.FRaw) { Other.FRaw = Tagged(VT_EMPTY); }

Variant& Variant::operator=(const Variant& Other) {
  if (this != &Other) {
    Variant Copy(Other);
    *this = std::move(Copy);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& Other) noexcept {
  if (this != &Other) Adopt(Other.FRaw);
  return *this;
}

Variant::~Variant() { Clear(); }

const std::string& Variant::Text() const {
  if (!IsText()) throw Exception("Variant holds no program text.");
  return Block()->Text;
}

BSTR Variant::MakeComText() const {
  if (!IsText()) throw Exception("Variant holds no program text.");
  TextBlock& Kept = *Block();
  if (Kept.Com == nullptr) {
    Kept.Com = BstrFromUtf8(Kept.Text);
    if (Kept.Com == nullptr) throw std::bad_alloc();
    Kept.ComLength = SysStringLen(Kept.Com);
  }
  return Kept.Com;
}

void Variant::SetText(std::string_view Text) {
  // Row after row: ASCII of the kept BSTR's length, written over both.
  if (IsText()) {
    TextBlock& Kept = *Block();
    if (Kept.Com != nullptr && Kept.ComLength == Text.size() && Kept.Text.size() == Text.size() &&
        CopyAscii(Text, Kept.Text.data(), Kept.Com))
      return;
  }
  ReplaceText(Text);
}

void Variant::ReplaceText(std::string_view Text) {
  if (!IsText()) {
    Variant Made(Text);
    *this = std::move(Made);
    return;
  }
  // A text partly written by SetText has Text's length, so this takes no
  // new memory for it and cannot raise before it is whole again.
  TextBlock& Kept = *Block();
  Kept.Text.assign(Text.data(), Text.size());  // handles a view of itself
  SysFreeString(std::exchange(Kept.Com, nullptr));  // made again by the next ComText
}

void Variant::Clear() noexcept {
  if (IsText())
    FreeText(Block());
  else if (OwnsComContent(FRaw.vt))
    VariantClear(&FRaw);
  FRaw = Tagged(VT_EMPTY);
}

void Variant::Adopt(VARIANT& Source) noexcept {
  if (&Source == &FRaw) return;
  Clear();
  FRaw = Source;
  Source = Tagged(VT_EMPTY);
}
