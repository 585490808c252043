#include "com/InterfaceWrapper.h"

#include "com/CreateInprocObject.h"
#include "com/Exceptions.h"
#include "com/InterfaceReleaser.h"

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
  if (FOwns && FInterface != nullptr) FInterface->Release();
}

std::unique_ptr<TInterfaceWrapper> TInterfaceWrapper::CreateFromClass(const CLSID& ClassID, const IID& InterfaceID) {
  IUnknown* Object = CreateInprocObject(ClassID, InterfaceID);
  try {
    return std::unique_ptr<TInterfaceWrapper>(new TInterfaceWrapper(AdoptTag{}, Object));
  } catch (...) {
    // No handle took the object's one reference: give it back.
    if (Object != nullptr) Object->Release();
    throw;
  }
}

std::unique_ptr<TInterfaceWrapper> TInterfaceWrapper::FromOutPointer(IUnknown* Out) {
  TInterfaceReleaser Guard(Out);
  return std::make_unique<TInterfaceWrapper>(Out, true);
}

void TInterfaceWrapper::RaiseUnassigned() { throw EInvalidInterface(UnassignedHandle); }
