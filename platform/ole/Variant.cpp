// VARIANT initialisation, clearing and deep copying.
#include "platform/ole/Variant.h"

#include "platform/ole/Bstr.h"
#include "platform/ole/SafeArray.h"
#include "platform/ole/SafeArray_internal.h"
#include "platform/ole/Variant_internal.h"

namespace ole_internal {

bool IsScalarVariantType(VARTYPE vt) {
  // VT_EMPTY through VT_DECIMAL except VT_VARIANT, plus VT_I1 through VT_UINT; 15 and values above
  // VT_UINT are not scalar.
  return (vt <= VT_DECIMAL && vt != VT_VARIANT) || (vt >= VT_I1 && vt <= VT_UINT);
}

bool IsValidVariantType(VARTYPE vt) {
  if (vt & ~(VT_ARRAY | VT_BYREF | VT_TYPEMASK)) return false;
  const VARTYPE base = vt & VT_TYPEMASK;
  // An array is valid when SafeArrayElementSize can store its element type, whether or not
  // VT_BYREF is also set.
  if (vt & VT_ARRAY) return SafeArrayElementSize(base) != 0;
  // A reference may point to a VARIANT or to any scalar with storage, which excludes VT_EMPTY and
  // VT_NULL.
  if (vt & VT_BYREF) return base == VT_VARIANT || (IsScalarVariantType(base) && base != VT_EMPTY && base != VT_NULL);
  return IsScalarVariantType(base);
}

}  // namespace ole_internal

using namespace ole_internal;

void VariantInit(VARIANT* pvarg) {
  if (pvarg != nullptr) pvarg->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* pvarg) {
  if (pvarg == nullptr) return E_INVALIDARG;
  if (!IsValidVariantType(pvarg->vt)) return DISP_E_BADVARTYPE;
  if (pvarg->vt & VT_BYREF) {
    // Borrowed: the owner of the referenced value frees it.
  } else if (pvarg->vt & VT_ARRAY) {
    const HRESULT hr = SafeArrayDestroy(pvarg->parray);
    // A locked array fails here, and the VARIANT holding it is left unchanged.
    if (FAILED(hr)) return hr;
  } else if (pvarg->vt == VT_BSTR) {
    SysFreeString(pvarg->bstrVal);
  } else if (pvarg->vt == VT_UNKNOWN || pvarg->vt == VT_DISPATCH) {
    if (pvarg->punkVal != nullptr) pvarg->punkVal->Release();
  }
  pvarg->vt = VT_EMPTY;
  // Zeroing llVal clears all eight value bytes, so no stale pointer remains.
  pvarg->llVal = 0;
  return S_OK;
}

HRESULT VariantCopy(VARIANT* pvargDest, const VARIANT* pvargSrc) {
  if (pvargDest == nullptr || pvargSrc == nullptr) return E_INVALIDARG;
  if (pvargDest == pvargSrc) return S_OK;
  if (!IsValidVariantType(pvargSrc->vt)) return DISP_E_BADVARTYPE;

  // Build the copy first, so that a failure leaves the destination alone.
  VARIANT copy = *pvargSrc;
  if (copy.vt & VT_BYREF) {
    // The reference itself is copied; the value stays with its owner.
  } else if (copy.vt & VT_ARRAY) {
    const HRESULT hr = SafeArrayCopy(pvargSrc->parray, &copy.parray);
    if (FAILED(hr)) return hr;
  } else if (copy.vt == VT_BSTR) {
    // A null BSTR stays null in the copy.
    if (pvargSrc->bstrVal != nullptr) {
      copy.bstrVal = SysAllocStringLen(pvargSrc->bstrVal, SysStringLen(pvargSrc->bstrVal));
      if (copy.bstrVal == nullptr) return E_OUTOFMEMORY;
    }
  } else if (copy.vt == VT_UNKNOWN || copy.vt == VT_DISPATCH) {
    if (copy.punkVal != nullptr) copy.punkVal->AddRef();
  }

  const HRESULT hr = VariantClear(pvargDest);
  // A destination that cannot be cleared, such as one holding a locked array, keeps its value, and
  // the copy just built is released.
  if (FAILED(hr)) {
    VariantClear(&copy);
    return hr;
  }
  *pvargDest = copy;
  return S_OK;
}
