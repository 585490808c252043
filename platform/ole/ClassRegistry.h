// The class registry and in-process servers.
//
// The registry is a text file of lines "{CLSID} /absolute/path/to/server.so".
// Its location is $OLE_CLASS_REGISTRY when set, otherwise the one that the
// build configured (the build tree's, where the build registers the engine).
//
// An in-process server is a shared library exporting
//   extern "C" HRESULT DllGetClassObject(REFCLSID, REFIID, void**);
//   extern "C" HRESULT DllCanUnloadNow();
//   extern "C" HRESULT DllRegisterServer();
//   extern "C" HRESULT DllUnregisterServer();
// A server is loaded once and stays loaded for the life of the process.
#pragma once

#include <string>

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
// The registry file in use now.
OLE_API std::string CoClassRegistryPath();
// The absolute path of the loaded shared library that holds address (a
// server's DllRegisterServer passes one of its own functions), for
// CoRegisterInprocServer; "" when no loaded library holds it.
OLE_API std::string CoLibraryPathOf(const void* address);
