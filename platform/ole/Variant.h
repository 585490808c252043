// VARIANT: a 16-byte tagged value. The type code comes first, then three
// reserved words, then an 8-byte value.
#pragma once

#include "platform/ole/Types.h"
#include "platform/ole/Unknown.h"

struct SAFEARRAY;

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    CY cyVal;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    CHAR cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    BYTE* pbVal;
    SHORT* piVal;
    LONG* plVal;
    FLOAT* pfltVal;
    DOUBLE* pdblVal;
    VARIANT_BOOL* pboolVal;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    SAFEARRAY** pparray;
    VARIANT* pvarVal;
    void* byref;
  };
};
static_assert(sizeof(VARIANT) == 16, "VARIANT must keep COM's 16-byte layout");

// VariantChangeType flags.
inline constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
inline constexpr USHORT VARIANT_ALPHABOOL = 0x02;

// Sets vt to VT_EMPTY.
OLE_API void VariantInit(VARIANT* pvarg);
// Frees what the VARIANT owns (BSTR, SAFEARRAY, interface reference) and sets
// it to VT_EMPTY. By-reference values are not owned and are left alone.
OLE_API HRESULT VariantClear(VARIANT* pvarg);
// Clears *pvargDest, then copies *pvargSrc deeply: a new BSTR, a copied
// SAFEARRAY, an AddRef'd interface.
OLE_API HRESULT VariantCopy(VARIANT* pvargDest, const VARIANT* pvargSrc);
// Converts *pvarSrc to type vt into *pvargDest (which may be the same
// VARIANT). Text is read and written with the invariant '.' decimal point.
// Overflow gives DISP_E_OVERFLOW, unreadable text DISP_E_TYPEMISMATCH, an
// unknown type DISP_E_BADVARTYPE; on failure *pvargDest is unchanged.
// Numbers become the shortest text that reads back ("2.5", "3", "1E+20");
// VT_BOOL becomes "-1"/"0", or "True"/"False" with VARIANT_ALPHABOOL, and text
// "True"/"False" (any case) or a number reads as VT_BOOL; dates are written
// "YYYY-MM-DD HH:MM:SS" (the date alone at midnight, the time alone on day 0)
// and read in that form, with 'T' or ' ' between date and time. VT_EMPTY
// reads as 0, "" or false; VT_NULL converts only to VT_NULL. A VT_DISPATCH
// source converts through its value property (DISPID 0) unless
// VARIANT_NOVALUEPROP is given.
OLE_API HRESULT VariantChangeType(VARIANT* pvargDest, const VARIANT* pvarSrc, USHORT wFlags, VARTYPE vt);
