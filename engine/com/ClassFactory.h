// The class factory of DBEngine: creates the engine object for
// IID_DBEngine, IID_IDispatch and IID_IUnknown. No aggregation.
#pragma once

#include "platform/ole/Unknown.h"

namespace engine {

class ClassFactory : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override;
  HRESULT LockServer(BOOL fLock) override;
};

// The one factory; it lives as long as the library.
ClassFactory& TheClassFactory();
// Locks taken with LockServer and not yet given back.
long ServerLocks();

}  // namespace engine
