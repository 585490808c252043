// SAFEARRAY: creation, element access with bounds checks, copying and
// destruction (which clears BSTR, VARIANT and interface elements).
#include "platform/ole/SafeArray.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/ole/Bstr.h"
#include "platform/ole/SafeArray_internal.h"

namespace ole_internal {

// Bytes per element of an array of vt; 0 marks a type arrays cannot hold, which CreateArray
// rejects.
ULONG SafeArrayElementSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8:
    case VT_UI8:
      return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
      // BSTR and interface elements are the pointers themselves, stored in the element.
      return sizeof(void*);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return 0;
  }
}

}  // namespace ole_internal

using namespace ole_internal;

namespace {

// Arrays created and not yet destroyed, as OleLiveSafeArrayCount reports; relaxed order suffices
// because nothing else is read with it.
std::atomic<long> liveArrays{0};

// The hidden header in front of the descriptor; 16 bytes keep the descriptor
// aligned for its pointer member.
struct HiddenHeader {
  // The descriptor has no field for the element type, so SafeArrayGetVartype reads it from here.
  VARTYPE vt;
};
constexpr std::size_t kHiddenBytes = 16;
static_assert(sizeof(HiddenHeader) <= kHiddenBytes);

// Only valid for arrays made by CreateArray, whose descriptor starts kHiddenBytes into its calloc
// block.
unsigned char* BlockOf(SAFEARRAY* psa) { return reinterpret_cast<unsigned char*>(psa) - kHiddenBytes; }
HiddenHeader* HeaderOf(SAFEARRAY* psa) { return reinterpret_cast<HiddenHeader*>(BlockOf(psa)); }
// The bounds, right-most dimension first; cDims entries.
SAFEARRAYBOUND* Bounds(SAFEARRAY* psa) { return psa->rgsabound; }

// The product of every dimension's cElements; one empty dimension makes it 0.
std::size_t ElementCount(SAFEARRAY* psa) {
  std::size_t count = 1;
  for (USHORT i = 0; i < psa->cDims; ++i) count *= Bounds(psa)[i].cElements;
  return count;
}

unsigned char* ElementAt(SAFEARRAY* psa, std::size_t index) {
  return static_cast<unsigned char*>(psa->pvData) + index * psa->cbElements;
}

// The element index of rgIndices (right-most dimension first), the left-most
// dimension varying fastest; false when an index is out of bounds.
bool ElementIndex(SAFEARRAY* psa, const LONG* rgIndices, std::size_t* index) {
  // Example: caller bounds {3 from 0, 4 from 1} are stored as [{4 from 1}, {3 from 0}]; indices
  // {2, 1} give k=1: offset 1, result 1, stride 3; k=0: offset 1, result 4.
  std::size_t result = 0, stride = 1;
  for (int k = psa->cDims - 1; k >= 0; --k) {
    const SAFEARRAYBOUND& bound = Bounds(psa)[k];
    // Computed in 64 bits so that subtracting a negative lower bound cannot overflow LONG.
    const std::int64_t offset = std::int64_t{rgIndices[k]} - bound.lLbound;
    if (offset < 0 || offset >= std::int64_t{bound.cElements}) return false;
    result += static_cast<std::size_t>(offset) * stride;
    stride *= bound.cElements;
  }
  *index = result;
  return true;
}

// Frees what one element owns and zeroes it.
void ClearElement(USHORT features, void* element, ULONG size) {
  if (features & FADF_BSTR) {
    BSTR text;
    std::memcpy(&text, element, sizeof text);
    SysFreeString(text);
  } else if (features & FADF_VARIANT) {
    VariantClear(static_cast<VARIANT*>(element));
  } else if (features & (FADF_UNKNOWN | FADF_DISPATCH)) {
    IUnknown* unknown;
    std::memcpy(&unknown, element, sizeof unknown);
    if (unknown != nullptr) unknown->Release();
  }
  // The zeroed element is a null pointer or a VT_EMPTY VARIANT, so clearing it again frees
  // nothing.
  std::memset(element, 0, size);
}

// Copies the element at source into the uninitialised dest.
HRESULT CopyElement(USHORT features, void* dest, const void* source, ULONG size) {
  // A BSTR is copied by its length, so embedded nulls survive; a null BSTR stays null without an
  // allocation.
  if (features & FADF_BSTR) {
    BSTR text;
    std::memcpy(&text, source, sizeof text);
    BSTR copy = nullptr;
    if (text != nullptr) {
      copy = SysAllocStringLen(text, SysStringLen(text));
      if (copy == nullptr) return E_OUTOFMEMORY;
    }
    std::memcpy(dest, &copy, sizeof copy);
    return S_OK;
  }
  if (features & FADF_VARIANT) {
    // The copy is made in a local first, so a failing VariantCopy writes nothing into dest.
    VARIANT copy;
    VariantInit(&copy);
    const HRESULT hr = VariantCopy(&copy, static_cast<const VARIANT*>(source));
    if (FAILED(hr)) return hr;
    std::memcpy(dest, &copy, sizeof copy);
    return S_OK;
  }
  std::memcpy(dest, source, size);
  // Bitwise copy, plus one AddRef for the second reference to an interface.
  if (features & (FADF_UNKNOWN | FADF_DISPATCH)) {
    IUnknown* unknown;
    std::memcpy(&unknown, source, sizeof unknown);
    if (unknown != nullptr) unknown->AddRef();
  }
  return S_OK;
}

// FADF_HAVEVARTYPE is set for every type, telling SafeArrayGetVartype the hidden header holds vt;
// the ownership flag picks the path in ClearElement and CopyElement.
USHORT FeaturesFor(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR:
      return FADF_HAVEVARTYPE | FADF_BSTR;
    case VT_VARIANT:
      return FADF_HAVEVARTYPE | FADF_VARIANT;
    case VT_UNKNOWN:
      return FADF_HAVEVARTYPE | FADF_UNKNOWN;
    case VT_DISPATCH:
      return FADF_HAVEVARTYPE | FADF_DISPATCH;
    default:
      return FADF_HAVEVARTYPE;
  }
}

// rightmostFirst holds the bounds in stored order.
SAFEARRAY* CreateArray(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rightmostFirst) {
  const ULONG elementSize = SafeArrayElementSize(vt);
  if (elementSize == 0 || cDims == 0 || cDims > std::numeric_limits<USHORT>::max() || rightmostFirst == nullptr)
    return nullptr;

  std::size_t count = 1;
  for (UINT i = 0; i < cDims; ++i) {
    const SAFEARRAYBOUND& bound = rightmostFirst[i];
    // The upper bound must fit in LONG, so SafeArrayGetUBound's cast is exact; a lower bound of
    // LONG's maximum with 2 elements is refused.
    if (bound.cElements > 0 &&
        std::int64_t{bound.lLbound} + bound.cElements - 1 > std::numeric_limits<LONG>::max())
      return nullptr;
    // Keeps count times elementSize at most half of size_t's range, so the calloc size and every
    // index * cbElements stay exact; an empty dimension skips the division.
    if (bound.cElements != 0 && count > std::numeric_limits<std::size_t>::max() / 2 / elementSize / bound.cElements)
      return nullptr;
    count *= bound.cElements;
  }

  const std::size_t descriptorBytes = offsetof(SAFEARRAY, rgsabound) + cDims * sizeof(SAFEARRAYBOUND);
  // calloc zeroes both blocks, so elements start as null BSTRs, null interfaces and VT_EMPTY
  // VARIANTs that need no clearing.
  auto* block = static_cast<unsigned char*>(std::calloc(1, kHiddenBytes + descriptorBytes));
  if (block == nullptr) return nullptr;
  // An empty array still gets a one-element block, since calloc of zero bytes may return null,
  // which would look like running out of memory.
  void* data = std::calloc(count == 0 ? 1 : count, elementSize);
  if (data == nullptr) {
    std::free(block);
    return nullptr;
  }

  auto* psa = reinterpret_cast<SAFEARRAY*>(block + kHiddenBytes);
  HeaderOf(psa)->vt = vt;
  psa->cDims = static_cast<USHORT>(cDims);
  psa->fFeatures = FeaturesFor(vt);
  psa->cbElements = elementSize;
  psa->cLocks = 0;
  psa->pvData = data;
  for (UINT i = 0; i < cDims; ++i) Bounds(psa)[i] = rightmostFirst[i];
  liveArrays.fetch_add(1, std::memory_order_relaxed);
  return psa;
}

// Holds one lock on an array for the life of a scope.
class ArrayLock {
 public:
  // While held, SafeArrayDestroy refuses the array with DISP_E_ARRAYISLOCKED, so an element being
  // copied is not freed underneath.
  explicit ArrayLock(SAFEARRAY* psa) : psa_(psa) { ++psa_->cLocks; }
  ~ArrayLock() { --psa_->cLocks; }
  ArrayLock(const ArrayLock&) = delete;
  ArrayLock& operator=(const ArrayLock&) = delete;

 private:
  SAFEARRAY* psa_;
};

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound) {
  // Checked before the vector is built from cDims entries.
  if (rgsabound == nullptr || cDims == 0 || cDims > std::numeric_limits<USHORT>::max()) return nullptr;
  // Callers give the left-most dimension first; the descriptor keeps the
  // right-most first.
  std::vector<SAFEARRAYBOUND> stored(rgsabound, rgsabound + cDims);
  std::reverse(stored.begin(), stored.end());
  return CreateArray(vt, cDims, stored.data());
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
  // SAFEARRAYBOUND holds cElements first, then lLbound.
  const SAFEARRAYBOUND bound{cElements, lLbound};
  return CreateArray(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  if (psa == nullptr) return S_OK;
  // A locked array is left as it is, memory included.
  if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  const std::size_t count = ElementCount(psa);
  // Only BSTR, VARIANT and interface elements own anything to free.
  if (psa->fFeatures & (FADF_BSTR | FADF_VARIANT | FADF_UNKNOWN | FADF_DISPATCH))
    for (std::size_t i = 0; i < count; ++i) ClearElement(psa->fFeatures, ElementAt(psa, i), psa->cbElements);
  std::free(psa->pvData);
  // The block starts kHiddenBytes before psa, so psa itself is not what calloc returned.
  std::free(BlockOf(psa));
  liveArrays.fetch_sub(1, std::memory_order_relaxed);
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa == nullptr ? 0 : psa->cDims; }

UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa == nullptr ? 0 : psa->cbElements; }

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
  if (psa == nullptr || pvt == nullptr) return E_INVALIDARG;
  // Without FADF_HAVEVARTYPE the hidden header is not known to hold a type.
  if (!(psa->fFeatures & FADF_HAVEVARTYPE)) return E_INVALIDARG;
  *pvt = HeaderOf(psa)->vt;
  return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
  if (psa == nullptr || plLbound == nullptr) return E_INVALIDARG;
  if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
  *plLbound = Bounds(psa)[psa->cDims - nDim].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
  if (psa == nullptr || plUbound == nullptr) return E_INVALIDARG;
  if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& bound = Bounds(psa)[psa->cDims - nDim];
  *plUbound = static_cast<LONG>(std::int64_t{bound.lLbound} + bound.cElements - 1);
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
  if (psa == nullptr) return E_INVALIDARG;
  // cLocks never wraps past ULONG's maximum.
  if (psa->cLocks == std::numeric_limits<ULONG>::max()) return E_UNEXPECTED;
  ++psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
  if (psa == nullptr) return E_INVALIDARG;
  if (psa->cLocks == 0) return E_UNEXPECTED;
  --psa->cLocks;
  return S_OK;
}

// Each successful call holds one lock, and SafeArrayDestroy fails until SafeArrayUnaccessData
// releases it.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
  if (psa == nullptr || ppvData == nullptr) return E_INVALIDARG;
  const HRESULT hr = SafeArrayLock(psa);
  if (FAILED(hr)) return hr;
  *ppvData = psa->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

// pv receives a copy the caller owns: a new BSTR, an AddRef'd interface or a VariantCopy.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv) {
  if (psa == nullptr || rgIndices == nullptr || pv == nullptr) return E_INVALIDARG;
  std::size_t index;
  if (!ElementIndex(psa, rgIndices, &index)) return DISP_E_BADINDEX;
  ArrayLock lock(psa);
  return CopyElement(psa->fFeatures, pv, ElementAt(psa, index), psa->cbElements);
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv) {
  if (psa == nullptr || rgIndices == nullptr) return E_INVALIDARG;
  std::size_t index;
  if (!ElementIndex(psa, rgIndices, &index)) return DISP_E_BADINDEX;
  ArrayLock lock(psa);
  unsigned char* element = ElementAt(psa, index);

  // The new value is copied first, so that a failure leaves the element alone.
  alignas(VARIANT) unsigned char copy[sizeof(VARIANT)] = {};
  HRESULT hr;
  // For these types, the pointer value of pv is what the element stores, so its address is the
  // copy source.
  if (psa->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH)) {
    // pv is the BSTR or the interface pointer itself.
    hr = CopyElement(psa->fFeatures, copy, &pv, psa->cbElements);
  } else {
    if (pv == nullptr) return E_INVALIDARG;
    hr = CopyElement(psa->fFeatures, copy, pv, psa->cbElements);
  }
  if (FAILED(hr)) return hr;
  // The old element is freed only after the new value was copied, then the copy is moved in
  // bitwise.
  ClearElement(psa->fFeatures, element, psa->cbElements);
  std::memcpy(element, copy, psa->cbElements);
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
  if (ppsaOut == nullptr) return E_INVALIDARG;
  *ppsaOut = nullptr;
  // A null source is a success with a null copy.
  if (psa == nullptr) return S_OK;
  VARTYPE vt;
  if (FAILED(SafeArrayGetVartype(psa, &vt))) return E_INVALIDARG;
  // Bounds are passed in stored order, which CreateArray expects, so no reversal happens here.
  SAFEARRAY* copy = CreateArray(vt, psa->cDims, Bounds(psa));
  if (copy == nullptr) return E_OUTOFMEMORY;
  const std::size_t count = ElementCount(psa);
  for (std::size_t i = 0; i < count; ++i) {
    const HRESULT hr = CopyElement(psa->fFeatures, ElementAt(copy, i), ElementAt(psa, i), psa->cbElements);
    if (FAILED(hr)) {
      // Elements not yet copied are still zero from calloc, so destroying the partial copy frees
      // only what was copied.
      SafeArrayDestroy(copy);
      return hr;
    }
  }
  *ppsaOut = copy;
  return S_OK;
}

long OleLiveSafeArrayCount() { return liveArrays.load(std::memory_order_relaxed); }
