// Program text is UTF-8 (the system code page); COM text is UTF-16.
// Both conversions accept any input: malformed sequences and unpaired
// surrogates become U+FFFD, and nothing is read or written out of bounds.
#pragma once

#include <string>
#include <string_view>

#include "platform/ole/Types.h"

OLE_API std::u16string Utf8ToUtf16(std::string_view text);
OLE_API std::string Utf16ToUtf8(std::u16string_view text);

// A new BSTR holding the UTF-16 form of text; never null (empty text gives an
// empty BSTR) unless memory runs out.
OLE_API BSTR BstrFromUtf8(std::string_view text);
// The UTF-8 form of all SysStringLen(bstr) characters; null gives "".
OLE_API std::string Utf8FromBstr(BSTR bstr);
