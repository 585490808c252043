/*
 * Serves a single factory, a function-local static that is never deleted, so AddRef and Release
 * return fixed counts. CreateInstance makes a new engine object and hands it out through
 * QueryInterface. LockServer only moves a counter that ServerLocks reads.
 */
#include "engine/com/ClassFactory.h"

#include <atomic>

#include "engine/com/EngineObject.h"

namespace engine {
namespace {
std::atomic<long> locks{0};
}

HRESULT ClassFactory::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IClassFactory || riid == IID_IUnknown) {
    *ppv = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG ClassFactory::AddRef() { return 2; }
ULONG ClassFactory::Release() { return 1; }

HRESULT ClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  try {
    auto engine = Make<EngineObject>();
    return engine->QueryInterface(riid, ppv);
  } catch (...) {
    // Any exception, not only bad_alloc, is reported as E_OUTOFMEMORY.
    return E_OUTOFMEMORY;
  }
}

HRESULT ClassFactory::LockServer(BOOL fLock) {
  locks.fetch_add(fLock ? 1 : -1);
  return S_OK;
}

ClassFactory& TheClassFactory() {
  static ClassFactory factory;
  return factory;
}

long ServerLocks() { return locks.load(); }

}  // namespace engine
