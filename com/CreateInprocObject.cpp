#include "com/CreateInprocObject.h"

#include "com/Exceptions.h"
#include "com/InterfaceReleaser.h"
#include "platform/ole/ClassRegistry.h"

IUnknown* CreateInprocObject(const CLSID& ClassID, const IID& InterfaceID) {
  void* FactoryOut = nullptr;
  ComCheck(CoGetClassObject(ClassID, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &FactoryOut));
  auto* Factory = static_cast<IClassFactory*>(FactoryOut);
  if (Factory == nullptr) throw EInvalidInterface("Unassigned Interface Handle.");
  TInterfaceReleaser FactoryRelease(Factory);

  void* Object = nullptr;
  ComCheck(Factory->CreateInstance(nullptr, InterfaceID, &Object));
  return static_cast<IUnknown*>(Object);
}
