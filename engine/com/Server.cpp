// The exports of the in-process server.
#include <dlfcn.h>

#include "engine/com/ClassFactory.h"
#include "engine/com/LiveObjects.h"
#include "engine/security/Secrets.h"
#include "platform/dao/DaoIds.h"
#include "platform/ole/ClassRegistry.h"

#define ENGINE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The path of this library, found from one of its own symbols.
const char* OwnPath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&OwnPath), &info) || !info.dli_fname) return nullptr;
  return info.dli_fname;
}

}  // namespace

ENGINE_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!(rclsid == dao::CLSID_DBEngine)) return CLASS_E_CLASSNOTAVAILABLE;
  return engine::TheClassFactory().QueryInterface(riid, ppv);
}

ENGINE_EXPORT HRESULT DllCanUnloadNow() {
  return engine::LiveObjectCount() == 0 && engine::ServerLocks() == 0 ? S_OK : S_FALSE;
}

ENGINE_EXPORT HRESULT DllRegisterServer() {
  const char* path = OwnPath();
  if (!path) return SELFREG_E_CLASS;
  return CoRegisterInprocServer(dao::CLSID_DBEngine, path);
}

ENGINE_EXPORT HRESULT DllUnregisterServer() { return CoUnregisterInprocServer(dao::CLSID_DBEngine); }

// Test hook: engine objects alive now.
ENGINE_EXPORT long DaoEngineLiveObjects() { return engine::LiveObjectCount(); }
// Test hook: password hashes computed and verified so far (Secrets.h).
ENGINE_EXPORT long DaoEngineHashComputations() { return engine::HashComputations(); }
