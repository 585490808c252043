// CoGetClassObject, CoCreateInstance and registration of in-process servers.
#include "platform/ole/ClassRegistry.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/ole/ClassRegistryLocations_internal.h"
#include "platform/ole/RegistryFile_internal.h"
#include "platform/ole/ServerLibraries_internal.h"

using namespace ole_internal;

namespace {

// The library that the first registry naming rclsid gives for it.
std::optional<std::string> RegisteredLibrary(REFCLSID rclsid) {
  // CurrentClassRegistries reads the environment on each call, so the order is recomputed per
  // lookup; the first registry that gives a library wins.
  for (const std::string& registry : CurrentClassRegistries().Read)
    if (std::optional<std::string> library = FindRegisteredLibrary(registry, rclsid)) return library;
  return std::nullopt;
}

// The registry that registrations change; E_FAIL when there is none.
HRESULT UpdateWrittenRegistry(REFCLSID rclsid, const std::string* libraryPath) {
  // Written is empty when no registry location could be found.
  const std::string registry = CurrentClassRegistries().Written;
  if (registry.empty()) return E_FAIL;
  return UpdateRegistry(registry, rclsid, libraryPath);
}

}  // namespace

// *ppv is cleared before any other check, so every later return leaves it null unless the server's
// entry succeeds. Errors from loading the library come back from ServerClassObjectEntry unchanged.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* pServerInfo, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (pServerInfo != nullptr) return E_INVALIDARG;
  if (!(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;

  const std::optional<std::string> library = RegisteredLibrary(rclsid);
  if (!library) return REGDB_E_CLASSNOTREG;
  DllGetClassObjectFn entry = nullptr;
  const HRESULT loaded = ServerClassObjectEntry(*library, &entry);
  if (FAILED(loaded)) return loaded;
  const HRESULT hr = entry(rclsid, riid, ppv);
  // The entry point may have written *ppv before failing; it is cleared so callers see null on
  // every failure.
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  void* factoryPointer = nullptr;
  HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, &factoryPointer);
  if (FAILED(hr)) return hr;
  auto* factory = static_cast<IClassFactory*>(factoryPointer);
  // The factory is released right after CreateInstance, success or not, so the caller ends up
  // holding only the created object.
  hr = factory->CreateInstance(pUnkOuter, riid, ppv);
  factory->Release();
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

HRESULT CoRegisterInprocServer(REFCLSID rclsid, const char* libraryPath) {
  if (libraryPath == nullptr || *libraryPath == '\0') return E_INVALIDARG;
  std::error_code error;
  // Relative paths resolve against the current working directory; the error_code overload reports
  // failure instead of throwing.
  const std::filesystem::path absolute = std::filesystem::absolute(libraryPath, error);
  if (error) return E_INVALIDARG;
  const std::string path = absolute.lexically_normal().string();
  // Each registration is one text line, so a CR or LF in the path would split it.
  if (path.find_first_of("\r\n") != std::string::npos) return E_INVALIDARG;
  // A non-null path records the library; CoUnregisterInprocServer passes null to drop it.
  return UpdateWrittenRegistry(rclsid, &path);
}

HRESULT CoUnregisterInprocServer(REFCLSID rclsid) { return UpdateWrittenRegistry(rclsid, nullptr); }

std::string CoClassRegistryPath() { return CurrentClassRegistries().Written; }

std::vector<std::string> CoClassRegistrySearchOrder() { return CurrentClassRegistries().Read; }

std::string CoUserClassRegistryPath() { return UserClassRegistry(); }

std::string CoLibraryPathOf(const void* address) {
  Dl_info info{};
  // dladdr returns 0 when no loaded object holds the address.
  if (address == nullptr || ::dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(info.dli_fname, error);
  // When the path cannot be made absolute, the name the loader reported is returned as it is.
  return error ? std::string(info.dli_fname) : absolute.lexically_normal().string();
}
