// TInterfaceWrapper: the owning handle of one COM interface pointer.
//
// Ways in, each explicit about the reference it takes:
//   TInterfaceWrapper(Intf, true)   adds a reference (AddRef); released once
//                                   by the destructor.
//   TInterfaceWrapper(Intf, false)  borrows: no AddRef, no Release; the
//                                   creator guarantees the pointer outlives
//                                   the handle.
//   FromOutPointer(Out)             for an interface a COM method returned:
//                                   adds the handle's reference and gives back
//                                   the out-pointer's own, on every way out.
//   CreateFromClass(ClassID, InterfaceID) adopts the one reference that
//                                   CreateInprocObject returns; adds none.
//
// A null pointer raises EInvalidInterface "Unassigned Interface Handle."
// before anything is stored or referenced. The destructor never throws.
// Handles are neither copied nor moved: whoever holds one owns it. They
// live in the runtime's small blocks (platform/ole/SmallBlocks.h): a handle
// made and dropped per row does not reach the heap.
#pragma once

#include <memory>

#include "com/Export.h"
#include "platform/ole/ComPtr.h"
#include "platform/ole/SmallBlocks.h"
#include "platform/ole/Types.h"
#include "platform/ole/Unknown.h"

class COM_API TInterfaceWrapper final : public ole::SmallBlockObject {
 public:
  // Inline, as are the destructor and FromOutPointer: a row's field handle
  // is made and freed through them.
  TInterfaceWrapper(IUnknown* Intf, bool Owns) : FOwns(Owns), FInterface(Intf) {
    if (Intf == nullptr) [[unlikely]]
      RaiseUnassigned();
    if (FOwns) FInterface->AddRef();
  }
  ~TInterfaceWrapper() {
    if (FOwns) FInterface->Release();  // the owning handle's one reference
  }

  TInterfaceWrapper(const TInterfaceWrapper&) = delete;
  TInterfaceWrapper& operator=(const TInterfaceWrapper&) = delete;

  static std::unique_ptr<TInterfaceWrapper> CreateFromClass(const CLSID& ClassID, const IID& InterfaceID);
  static std::unique_ptr<TInterfaceWrapper> FromOutPointer(IUnknown* Out) {
    // The out-pointer's own reference, given back on every way out.
    const ComPtr<IUnknown> OutReference = ComPtr<IUnknown>::Adopt(Out);
    return std::make_unique<TInterfaceWrapper>(Out, true);
  }

  // The held pointer, borrowed (no reference added); never null, as a handle
  // is never made on null. Inline: a row's every DAO call passes here.
  IUnknown* Interface() const noexcept { return FInterface; }

  // The held pointer as the interface I that it was obtained as, borrowed.
  template <class I>
  I* InterfaceAs() const noexcept {
    return static_cast<I*>(Interface());
  }

  bool Owns() const noexcept { return FOwns; }

 private:
  struct AdoptTag {};
  [[noreturn]] static void RaiseUnassigned();
  TInterfaceWrapper(AdoptTag, IUnknown* Intf);

  bool FOwns;
  IUnknown* FInterface;
};
