// IUnknown, IDispatch and IClassFactory.
//
// An interface is a struct of pure virtual functions declared in function
// table order and no virtual destructor, so that under the Itanium C++ ABI the
// n-th declared virtual function is slot n of the table:
//   IUnknown: 0 QueryInterface, 1 AddRef, 2 Release
//   IDispatch: 3 GetTypeInfoCount, 4 GetTypeInfo, 5 GetIDsOfNames, 6 Invoke
//
// Conventions for every interface in this system:
//  1. Every member returns an HRESULT; failures are negative.
//  2. An interface out-pointer is AddRef'd for the caller on success and set
//     to null on failure; the caller releases it.
//  3. A BSTR in-argument is borrowed for the call; a BSTR out-value belongs to
//     the caller, who frees it with SysFreeString.
//  4. VARIANT in-arguments pass by value and are borrowed; a VARIANT out-value
//     belongs to the caller, who clears it with VariantClear.
//  5. VARIANT_BOOL is -1 for true and 0 for false.
//  6. A null out-pointer gives E_POINTER and nothing else happens.
#pragma once

#include "platform/ole/Types.h"

struct VARIANT;
using VARIANTARG = VARIANT;

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
};

// Type information is never offered by this system's objects; the interface
// is only named so that IDispatch keeps its shape.
struct ITypeInfo : IUnknown {};

struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
  SCODE scode;
};

inline constexpr WORD DISPATCH_METHOD = 1;
inline constexpr WORD DISPATCH_PROPERTYGET = 2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 4;

struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
  virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) = 0;
  virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                         VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
};

struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
  virtual HRESULT LockServer(BOOL fLock) = 0;
};

inline constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
