// oleregsvr [-u] [--user] <library.so>: registers an in-process server in
// the class registry by calling its DllRegisterServer (DllUnregisterServer
// with -u). The registry is the one that registrations write to (see
// platform/ole/ClassRegistry.h): $OLE_CLASS_REGISTRY, the build tree's, or
// the system registry beside the installed runtime; --user picks the user's
// own registry instead.
//
// Exit codes: 0 done, 1 usage, 2 the library cannot be loaded, 3 it lacks the
// entry point, 4 the entry point reported a failure.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/ole/ClassRegistry.h"

namespace {

constexpr int kUsage = 1, kCannotLoad = 2, kNoEntryPoint = 3, kEntryFailed = 4;

int Usage() {
  std::fprintf(stderr,
               "usage: oleregsvr [-u] [--user] <library.so>\n"
               "  registers (or with -u unregisters) an in-process server in %s,\n"
               "  or with --user in %s\n",
               CoClassRegistryPath().c_str(), CoUserClassRegistryPath().c_str());
  return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  bool user = false;
  const char* library = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-u") == 0 && !unregister) {
      unregister = true;
    } else if (std::strcmp(argv[i], "--user") == 0 && !user) {
      user = true;
    } else if (argv[i][0] != '-' && library == nullptr) {
      library = argv[i];
    } else {
      return Usage();
    }
  }
  if (library == nullptr) return Usage();
  if (user) {
    // The server registers through the runtime, which writes where the
    // override points.
    const std::string registry = CoUserClassRegistryPath();
    if (registry.empty()) {
      std::fprintf(stderr, "oleregsvr: --user needs XDG_DATA_HOME or HOME to name an absolute folder\n");
      return kUsage;
    }
    ::setenv("OLE_CLASS_REGISTRY", registry.c_str(), 1);
  }

  // Loaded by absolute path, so the server records where it really lives.
  std::error_code error;
  const std::string path = std::filesystem::absolute(library, error).lexically_normal().string();
  void* handle = ::dlopen(error ? library : path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "oleregsvr: cannot load %s: %s\n", library, ::dlerror());
    return kCannotLoad;
  }

  const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  void* symbol = ::dlsym(handle, entryName);
  if (symbol == nullptr) {
    std::fprintf(stderr, "oleregsvr: %s does not export %s\n", library, entryName);
    return kNoEntryPoint;
  }
  DllRegisterServerFn entry = nullptr;
  std::memcpy(&entry, &symbol, sizeof symbol);
  const HRESULT hr = entry();
  if (FAILED(hr)) {
    std::fprintf(stderr, "oleregsvr: %s of %s failed with HRESULT 0x%08X (registry %s)%s\n", entryName, library,
                 static_cast<unsigned>(hr), CoClassRegistryPath().c_str(),
                 user ? "" : "; a user who cannot write it can use --user for their own registry");
    return kEntryFailed;
  }
  std::printf("oleregsvr: %s %s in %s\n", unregister ? "unregistered" : "registered", library,
              CoClassRegistryPath().c_str());
  return 0;
}
