// The class registry and in-process servers.
//
// A registry is a text file of lines "{CLSID} /absolute/path/to/server.so".
// Which registries the runtime reads, the first naming a class serving it,
// and which one registrations write to:
//   1. $OLE_CLASS_REGISTRY, when set and not empty: read and written, alone.
//   2. A runtime that the build made, loaded from the build tree: the build
//      tree's registry (<build>/ole-classes.reg), read and written, alone, so
//      that the build's programs and tests find the build's servers whatever
//      the user has registered.
//   3. An installed runtime: the user's registry,
//      $XDG_DATA_HOME/tempix/ole-classes.reg (XDG_DATA_HOME unset or not
//      absolute: $HOME/.local/share/tempix/ole-classes.reg), then the system
//      registry, tempix/ole-classes.reg in the folder that holds libole.so
//      (<prefix>/lib/tempix/ole-classes.reg). Registrations write to the
//      system registry; `oleregsvr --user` writes to the user's.
//
// An in-process server is a shared library exporting
//   extern "C" HRESULT DllGetClassObject(REFCLSID, REFIID, void**);
//   extern "C" HRESULT DllCanUnloadNow();
//   extern "C" HRESULT DllRegisterServer();
//   extern "C" HRESULT DllUnregisterServer();
// A server is loaded once and stays loaded for the life of the process.
#pragma once

#include <string>
#include <vector>

#include "platform/ole/Types.h"
#include "platform/ole/Unknown.h"

inline constexpr DWORD CLSCTX_INPROC_SERVER = 1;

using DllGetClassObjectFn = HRESULT (*)(REFCLSID rclsid, REFIID riid, void** ppv);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

// Only CLSCTX_INPROC_SERVER is served; pServerInfo must be null.
// REGDB_E_CLASSNOTREG when the class is not registered, CO_E_DLLNOTFOUND when
// its library cannot be loaded, CO_E_ERRORINDLL when it lacks
// DllGetClassObject. *ppv is null on every failure.
OLE_API HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* pServerInfo, REFIID riid, void** ppv);
// CoGetClassObject for IClassFactory, CreateInstance, release of the factory.
OLE_API HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv);

// Used by a server's DllRegisterServer/DllUnregisterServer: records or drops
// the library that serves rclsid (replacing an earlier registration).
OLE_API HRESULT CoRegisterInprocServer(REFCLSID rclsid, const char* libraryPath);
OLE_API HRESULT CoUnregisterInprocServer(REFCLSID rclsid);
// The registry that registrations write to now; "" when the runtime cannot
// tell where it is installed.
OLE_API std::string CoClassRegistryPath();
// The registries read now, in order (see above).
OLE_API std::vector<std::string> CoClassRegistrySearchOrder();
// The user's registry (3. above), whatever is in use now; "" when neither
// XDG_DATA_HOME nor HOME names an absolute folder.
OLE_API std::string CoUserClassRegistryPath();
// The absolute path of the loaded shared library that holds address (a
// server's DllRegisterServer passes one of its own functions), for
// CoRegisterInprocServer; "" when no loaded library holds it.
OLE_API std::string CoLibraryPathOf(const void* address);
