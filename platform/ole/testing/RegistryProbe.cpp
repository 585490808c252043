// ole_registry_probe: what a program sees of the class registries. The tests
// copy it with libole.so into a temporary prefix (bin/, lib/), so that it
// runs as an installed program does. Prints
//   read <registry>     one line per registry read, in order
//   write <registry>    where registrations go
//   create <HRESULT>    CoCreateInstance of the test server's class, in hex
// and with "register <library>" first registers the test server's class in
// the registry that registrations go to.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ole/ClassRegistry.h"
#include "platform/ole/testing/TestServer.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "register") == 0) {
    const HRESULT registered = CoRegisterInprocServer(CLSID_OleTestObject, argv[2]);
    std::printf("register 0x%08X\n", static_cast<unsigned>(registered));
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: ole_registry_probe [register <library>]\n");
    return 1;
  }
  for (const std::string& registry : CoClassRegistrySearchOrder()) std::printf("read %s\n", registry.c_str());
  std::printf("write %s\n", CoClassRegistryPath().c_str());
  void* object = nullptr;
  const HRESULT created = CoCreateInstance(CLSID_OleTestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object);
  if (object != nullptr) static_cast<IUnknown*>(object)->Release();
  std::printf("create 0x%08X\n", static_cast<unsigned>(created));
  return 0;
}
