#include "com/InterfaceWrapper.h"

#include "com/CreateInprocObject.h"
#include "com/Exceptions.h"
#include "platform/ole/ComPtr.h"

namespace {

constexpr const char* UnassignedHandle = "Unassigned Interface Handle.";

}  // namespace

TInterfaceWrapper::TInterfaceWrapper(AdoptTag, IUnknown* Intf) : FOwns(true), FInterface(Intf) {
  if (Intf == nullptr) RaiseUnassigned();
}

std::unique_ptr<TInterfaceWrapper> TInterfaceWrapper::CreateFromClass(const CLSID& ClassID, const IID& InterfaceID) {
  // Held until a handle has taken it: a failure on the way gives it back.
  ComPtr<IUnknown> Object = ComPtr<IUnknown>::Adopt(CreateInprocObject(ClassID, InterfaceID));
  std::unique_ptr<TInterfaceWrapper> Handle(new TInterfaceWrapper(AdoptTag{}, Object.get()));
  static_cast<void>(Object.Detach());  // the handle's reference now
  return Handle;
}

void TInterfaceWrapper::RaiseUnassigned() { throw EInvalidInterface(UnassignedHandle); }
