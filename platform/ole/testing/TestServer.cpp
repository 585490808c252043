// The test server: a class factory and a reference-counted test object.
#include "platform/ole/testing/TestServer.h"

#include <atomic>

#include "platform/ole/ClassRegistry.h"

namespace {

// Rises in the TestObject constructor and falls in its destructor; DllCanUnloadNow and
// OleTestServerLiveObjects read it.
std::atomic<long> liveObjects{0};
// Net LockServer calls: a lock adds one and an unlock subtracts one.
std::atomic<long> serverLocks{0};
// A failure queued by OleTestServerFailNextCreate; CreateInstance swaps it back to S_OK, so it
// affects one call only.
std::atomic<HRESULT> nextCreateFailure{S_OK};

class TestObject final : public IOleTestObject {
 public:
  TestObject() { ++liveObjects; }

  HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    // Both interfaces are served by the same pointer, and the caller owns the reference added
    // here.
    if (riid == IID_IUnknown || riid == IID_IOleTestObject) {
      *ppvObject = static_cast<IOleTestObject*>(this);
      AddRef();
      return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  // The object deletes itself when its last reference goes; the private destructor keeps other
  // code from deleting it directly.
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetAnswer(LONG* value) override {
    if (value == nullptr) return E_POINTER;
    *value = 42;
    return S_OK;
  }

 private:
  ~TestObject() { --liveObjects; }

  std::atomic<ULONG> references_{0};
};

// One static factory; its count is the number of references handed out.
class TestFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppvObject = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  // Never deletes: the factory is a static object, so the count only reports references held,
  // through OleTestServerFactoryReferences.
  ULONG Release() override { return --references_; }

  HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    // The queued failure is consumed before the aggregation check, so it is returned even for a
    // call that would fail with CLASS_E_NOAGGREGATION.
    const HRESULT failure = nextCreateFailure.exchange(S_OK);
    if (FAILED(failure)) return failure;
    if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
    // A new object has 0 references; the AddRef keeps it alive through QueryInterface, and the
    // Release then leaves the caller the only reference, or deletes the object if riid is not
    // supported.
    auto* object = new TestObject;
    object->AddRef();
    const HRESULT hr = object->QueryInterface(riid, ppvObject);
    object->Release();
    return hr;
  }
  HRESULT LockServer(BOOL fLock) override {
    serverLocks += fLock ? 1 : -1;
    return S_OK;
  }

  ULONG references() const { return references_; }

 private:
  std::atomic<ULONG> references_{0};
};

TestFactory factory;

}  // namespace

extern "C" {

OLE_API HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  // Only CLSID_OleTestObject is served; the factory is handed out through QueryInterface, adding a
  // reference.
  if (!(rclsid == CLSID_OleTestObject)) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(riid, ppv);
}

// Factory references do not count here; only live objects and net locks keep the library loaded.
OLE_API HRESULT DllCanUnloadNow() { return liveObjects == 0 && serverLocks == 0 ? S_OK : S_FALSE; }

OLE_API HRESULT DllRegisterServer() {
  // Asks for the library containing this function's own code, so the registration names this
  // library's actual path; an empty answer fails with SELFREG_E_CLASS.
  const std::string path = CoLibraryPathOf(reinterpret_cast<const void*>(&DllRegisterServer));
  if (path.empty()) return SELFREG_E_CLASS;
  return CoRegisterInprocServer(CLSID_OleTestObject, path.c_str());
}

OLE_API HRESULT DllUnregisterServer() { return CoUnregisterInprocServer(CLSID_OleTestObject); }

OLE_API long OleTestServerLiveObjects() { return liveObjects; }
OLE_API ULONG OleTestServerFactoryReferences() { return factory.references(); }
OLE_API void OleTestServerFailNextCreate(HRESULT hr) { nextCreateFailure = hr; }

}  // extern "C"
