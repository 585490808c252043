// Loading in-process server libraries.
#include <dlfcn.h>

#include <cstring>
#include <map>
#include <mutex>

#include "platform/ole/ServerLibraries_internal.h"

namespace ole_internal {

namespace {

// Guards the map below, so that two threads asking for the same path never both call dlopen and
// store two handles.
std::mutex librariesMutex;
std::map<std::string, void*>& LoadedLibraries() {
  static auto* libraries = new std::map<std::string, void*>;  // lives as long as the libraries
  return *libraries;
}

}  // namespace

HRESULT ServerClassObjectEntry(const std::string& path, DllGetClassObjectFn* entry) {
  *entry = nullptr;
  void* handle = nullptr;
  {
    std::lock_guard<std::mutex> guard(librariesMutex);
    auto& libraries = LoadedLibraries();
    const auto found = libraries.find(path);
    if (found != libraries.end()) {
      handle = found->second;
    } else {
      // RTLD_NOW resolves every symbol at load, so a library with an unmet dependency fails here
      // as CO_E_DLLNOTFOUND; RTLD_LOCAL keeps each server's DllGetClassObject out of the global
      // namespace.
      handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) return CO_E_DLLNOTFOUND;
      libraries.emplace(path, handle);
    }
  }
  void* symbol = ::dlsym(handle, "DllGetClassObject");
  if (symbol == nullptr) return CO_E_ERRORINDLL;
  // The bytes are copied because there is no portable cast from void* to a function pointer.
  std::memcpy(entry, &symbol, sizeof symbol);
  return S_OK;
}

}  // namespace ole_internal
