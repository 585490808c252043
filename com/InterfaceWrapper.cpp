#include "com/InterfaceWrapper.h"

#include "com/CreateInprocObject.h"
#include "com/Exceptions.h"
#include "platform/ole/ComPtr.h"

namespace {

constexpr const char* UnassignedHandle = "Unassigned Interface Handle.";

IUnknown* Assigned(IUnknown* Intf) {
  if (Intf == nullptr) throw EInvalidInterface(UnassignedHandle);
  return Intf;
}

}  // namespace

TInterfaceWrapper::TInterfaceWrapper(IUnknown* Intf, bool Owns) : FOwns(Owns), FInterface(Assigned(Intf)) {
  if (FOwns) FInterface->AddRef();
}

TInterfaceWrapper::TInterfaceWrapper(AdoptTag, IUnknown* Intf) : FOwns(true), FInterface(Assigned(Intf)) {}

TInterfaceWrapper::~TInterfaceWrapper() {
  // An owning handle's one reference goes back through the platform's owner.
  if (FOwns) ComPtr<IUnknown>::Adopt(FInterface).Reset();
}

std::unique_ptr<TInterfaceWrapper> TInterfaceWrapper::CreateFromClass(const CLSID& ClassID, const IID& InterfaceID) {
  // Held until a handle has taken it: a failure on the way gives it back.
  ComPtr<IUnknown> Object = ComPtr<IUnknown>::Adopt(CreateInprocObject(ClassID, InterfaceID));
  std::unique_ptr<TInterfaceWrapper> Handle(new TInterfaceWrapper(AdoptTag{}, Object.get()));
  static_cast<void>(Object.Detach());  // the handle's reference now
  return Handle;
}

std::unique_ptr<TInterfaceWrapper> TInterfaceWrapper::FromOutPointer(IUnknown* Out) {
  // The out-pointer's own reference, given back on every way out.
  const ComPtr<IUnknown> OutReference = ComPtr<IUnknown>::Adopt(Out);
  return std::make_unique<TInterfaceWrapper>(Out, true);
}

void TInterfaceWrapper::RaiseUnassigned() { throw EInvalidInterface(UnassignedHandle); }
