// A tiny in-process server for tests: one class whose objects implement
// IOleTestObject, with hooks to observe and steer it.
//
// Register it into a temporary registry (set OLE_CLASS_REGISTRY, then call
// DllRegisterServer or run oleregsvr on OLE_TEST_SERVER_PATH, the library's
// path, which linking the ole_test_server target defines).
#pragma once

#include "platform/ole/Types.h"
#include "platform/ole/Unknown.h"

inline constexpr CLSID CLSID_OleTestObject{
    0x5B0F6E21, 0x8C3A, 0x4D6E, {0x9A, 0x41, 0x2E, 0x7C, 0x10, 0x5D, 0x93, 0xB7}};
inline constexpr IID IID_IOleTestObject{
    0x5B0F6E22, 0x8C3A, 0x4D6E, {0x9A, 0x41, 0x2E, 0x7C, 0x10, 0x5D, 0x93, 0xB7}};

struct IOleTestObject : IUnknown {
  // Always 42.
  virtual HRESULT GetAnswer(LONG* value) = 0;
};

// Test-only hooks, exported by the server library.
extern "C" {
// Objects created and not yet released for the last time.
OLE_API long OleTestServerLiveObjects();
// References held on the server's class factory now (0 when nobody holds it).
OLE_API ULONG OleTestServerFactoryReferences();
// Makes the factory's next CreateInstance fail with hr (once).
OLE_API void OleTestServerFailNextCreate(HRESULT hr);
}
