/*
 * Gets the server's class factory, then asks it for the requested interface; each failed HRESULT
 * raises through ComCheck before any later step runs.
 */
#include "com/CreateInprocObject.h"

#include "com/Exceptions.h"
#include "platform/ole/ClassRegistry.h"
#include "platform/ole/ComPtr.h"

IUnknown* CreateInprocObject(const CLSID& ClassID, const IID& InterfaceID) {
  void* FactoryOut = nullptr;
  ComCheck(CoGetClassObject(ClassID, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &FactoryOut));
  // Released on every way out from here on.
  const ComPtr<IClassFactory> Factory = ComPtr<IClassFactory>::Adopt(static_cast<IClassFactory*>(FactoryOut));
  // A success code with a null factory raises here rather than calling through null.
  if (!Factory) throw EInvalidInterface("Unassigned Interface Handle.");

  void* Object = nullptr;
  ComCheck(Factory->CreateInstance(nullptr, InterfaceID, &Object));
  return static_cast<IUnknown*>(Object);
}
