// UTF-8 <-> UTF-16: any input converts without reading or writing out of
// bounds; the output is always well-formed; well-formed input survives the
// round trip unchanged; BSTRs made from text are freed and counted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ole/Bstr.h"
#include "platform/ole/TextConversion.h"

namespace {

bool WellFormedUtf16(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const long bstrsBefore = OleLiveBstrCount();

  // The bytes as UTF-8.
  const std::u16string wide = Utf8ToUtf16(bytes);
  Require(WellFormedUtf16(wide));
  const std::string narrow = Utf16ToUtf8(wide);
  // Well-formed UTF-16 goes through UTF-8 and back unchanged.
  Require(Utf8ToUtf16(narrow) == wide);
  Require(Utf16ToUtf8(Utf8ToUtf16(narrow)) == narrow);

  // The bytes as UTF-16 code units, surrogates unpaired or not.
  std::u16string units(size / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  const std::string fromUnits = Utf16ToUtf8(units);
  const std::u16string back = Utf8ToUtf16(fromUnits);
  Require(WellFormedUtf16(back));
  if (WellFormedUtf16(units)) Require(back == units);

  // Through a BSTR.
  BSTR b = BstrFromUtf8(bytes);
  Require(b != nullptr);
  Require(std::u16string_view(b, SysStringLen(b)) == wide);
  Require(Utf8FromBstr(b) == narrow);
  SysFreeString(b);
  Require(OleLiveBstrCount() == bstrsBefore);
  return 0;
}
