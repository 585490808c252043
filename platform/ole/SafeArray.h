// SAFEARRAY: arrays of one or more dimensions carried in VARIANTs
// (VT_ARRAY | element type). Bookmarks are one-dimensional VT_UI1 arrays;
// GetRows results are two-dimensional VT_VARIANT arrays (field, row).
//
// As in COM, rgsabound is stored with the right-most dimension first, and
// the index vectors of SafeArrayGetElement/PutElement give the right-most
// dimension's index first. Dimension numbers (nDim) count from 1 at the
// left-most dimension. In the data (SafeArrayAccessData) the left-most
// dimension varies fastest: a (field, row) array holds row 0's fields first.
// SafeArrayGetElement writes into uninitialised storage (nothing is freed).
#pragma once

#include "platform/ole/Types.h"
#include "platform/ole/Variant.h"

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];  // cDims entries
};

// rgsabound gives the bounds left-most dimension first, as callers write them.
OLE_API SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound);
OLE_API SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
// Clears the elements (BSTRs freed, VARIANTs cleared, interfaces released)
// and frees the array. Fails with DISP_E_ARRAYISLOCKED while it is locked.
OLE_API HRESULT SafeArrayDestroy(SAFEARRAY* psa);
OLE_API UINT SafeArrayGetDim(SAFEARRAY* psa);
OLE_API UINT SafeArrayGetElemsize(SAFEARRAY* psa);
OLE_API HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
OLE_API HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
OLE_API HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
OLE_API HRESULT SafeArrayLock(SAFEARRAY* psa);
OLE_API HRESULT SafeArrayUnlock(SAFEARRAY* psa);
OLE_API HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
OLE_API HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
// Copies the element out (a new BSTR, a deep VARIANT copy, an AddRef'd
// interface). DISP_E_BADINDEX for an index outside the bounds.
OLE_API HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv);
// Stores a copy of *pv (for VT_BSTR pv is the BSTR itself, for interfaces the
// interface pointer itself), freeing what the element held before.
OLE_API HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv);
OLE_API HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);

// Number of SAFEARRAYs created and not yet destroyed, process-wide (for tests).
OLE_API long OleLiveSafeArrayCount();
