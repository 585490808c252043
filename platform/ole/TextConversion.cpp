// UTF-8 <-> UTF-16. Malformed input becomes U+FFFD, one per maximal ill-formed
// subsequence (the Unicode Standard's recommended practice).
#include "platform/ole/TextConversion.h"

#include <limits>

#include "platform/ole/AsciiText.h"
#include "platform/ole/Bstr.h"
#include "platform/ole/Bstr_internal.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool InRange(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

// Decodes one code point at text[*pos] and advances *pos past what it used.
char32_t DecodeUtf8(std::string_view text, std::size_t* pos) {
  // The caller guarantees *pos < text.size(); the lead byte is always consumed, so each call
  // advances by at least one byte.
  const auto lead = static_cast<unsigned char>(text[*pos]);
  ++*pos;
  if (lead < 0x80) return lead;

  int continuations = 0;
  char32_t value = 0;
  // The allowed range of the first continuation byte excludes overlongs,
  // surrogates and values above U+10FFFF.
  unsigned char firstLow = 0x80, firstHigh = 0xBF;
  // C0 and C1 could only start overlong forms and F5 to FF only values above U+10FFFF, so they
  // join stray continuation bytes in the else branch: one U+FFFD per such byte.
  if (InRange(lead, 0xC2, 0xDF)) {
    continuations = 1;
    value = lead & 0x1Fu;
  } else if (InRange(lead, 0xE0, 0xEF)) {
    continuations = 2;
    value = lead & 0x0Fu;
    if (lead == 0xE0) firstLow = 0xA0;
    // For example ED A0 80 would encode the surrogate U+D800; A0 is above 9F, so ED alone becomes
    // U+FFFD and A0 is read next as a stray byte.
    if (lead == 0xED) firstHigh = 0x9F;
  } else if (InRange(lead, 0xF0, 0xF4)) {
    continuations = 3;
    value = lead & 0x07u;
    if (lead == 0xF0) firstLow = 0x90;
    if (lead == 0xF4) firstHigh = 0x8F;
  } else {
    return kReplacement;
  }

  for (int i = 0; i < continuations; ++i) {
    // A sequence cut short by the end of the text gives a single U+FFFD for all the bytes it
    // consumed.
    if (*pos >= text.size()) return kReplacement;
    const auto byte = static_cast<unsigned char>(text[*pos]);
    const bool fits = i == 0 ? InRange(byte, firstLow, firstHigh) : InRange(byte, 0x80, 0xBF);
    if (!fits) return kReplacement;  // the offending byte starts the next sequence
    // E2 82 AC traces as 0x2, then 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
    value = (value << 6) | (byte & 0x3Fu);
    ++*pos;
  }
  return value;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Each input byte yields at most one UTF-16 unit (four bytes give two), so this reservation is
  // never exceeded.
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = DecodeUtf8(text, &pos);
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      // U+1F600 gives offset 0xF600, high unit 0xD800 + 0x3D = 0xD83D and low unit 0xDC00 + 0x200
      // = 0xDE00.
      const char32_t offset = c - 0x10000;
      out += static_cast<char16_t>(0xD800 + (offset >> 10));
      out += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      const char32_t high = unit - 0xD800u, low = text[i + 1] - 0xDC00u;
      AppendUtf8(out, 0x10000 + ((high << 10) | low));
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

BSTR BstrFromUtf8(std::string_view text) {
  if (text.size() > std::numeric_limits<UINT>::max()) return nullptr;
  // The common case, ASCII, is widened straight into the BSTR in one pass;
  // anything else is converted in full.
  BSTR bstr = ole_internal::AllocBstrUnset(static_cast<UINT>(text.size()));
  if (bstr == nullptr) return nullptr;
  if (ole_ascii::Widen(text.data(), text.size(), bstr)) return bstr;
  // The BSTR was sized by bytes, but non-ASCII text converts to no more UTF-16 units than bytes
  // and often fewer, so it is freed and one of the exact length is made.
  SysFreeString(bstr);
  const std::u16string wide = Utf8ToUtf16(text);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string Utf8FromBstr(BSTR bstr) {
  if (bstr == nullptr) return {};
  const std::u16string_view text(bstr, SysStringLen(bstr));
  // Sized for the one byte per character that Narrow writes when the text is ASCII; otherwise this
  // buffer is dropped and the full conversion's result is returned.
  std::string out(text.size(), '\0');
  if (ole_ascii::Narrow(text.data(), text.size(), out.data())) return out;
  return Utf16ToUtf8(text);
}
