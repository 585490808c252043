// BSTR: UTF-16 code units preceded by a 4-byte length in bytes and followed
// by a terminating zero. The pointer points at the first character. A null
// BSTR and an empty BSTR are different values; both have length 0.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/ole/Types.h"

// Copies the zero-terminated text; null gives null.
OLE_API BSTR SysAllocString(const OLECHAR* psz);
// Allocates cch characters copied from pch (zero-filled when pch is null).
// Returns null only when memory runs out.
OLE_API BSTR SysAllocStringLen(const OLECHAR* pch, UINT cch);
// Makes *pbstr hold cch characters copied from pch (zero-filled when pch is
// null; pch may point into *pbstr). The BSTR is rewritten where it is when
// its block holds the new length, else a new one replaces it and the old one
// is freed. Nonzero on success; 0, with *pbstr unchanged, when pbstr is null
// or memory runs out.
OLE_API INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* pch, UINT cch);
// Frees a BSTR; null is ignored.
OLE_API void SysFreeString(BSTR bstr);
// Length in characters; 0 for null.
OLE_API UINT SysStringLen(BSTR bstr);
// Length in bytes; 0 for null.
OLE_API UINT SysStringByteLen(BSTR bstr);

// Number of BSTRs allocated and not yet freed, process-wide (for tests).
OLE_API long OleLiveBstrCount();

// The characters of bstr, read from its length prefix in place (a null BSTR
// is empty): what SysStringLen gives, without a call, for the loops that
// read a BSTR per row.
inline std::u16string_view BstrView(BSTR bstr) noexcept {
  if (bstr == nullptr) return {};
  std::uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(bstr) - sizeof bytes, sizeof bytes);
  return {bstr, bytes / sizeof(OLECHAR)};
}
