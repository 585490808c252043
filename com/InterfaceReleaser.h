// Gives back one reference on an interface when the scope ends, on every way
// out. Null is ignored.
#pragma once

#include "platform/ole/Unknown.h"

class TInterfaceReleaser final {
 public:
  explicit TInterfaceReleaser(IUnknown* Intf) noexcept : FInterface(Intf) {}
  ~TInterfaceReleaser() {
    if (FInterface != nullptr) FInterface->Release();
  }
  TInterfaceReleaser(const TInterfaceReleaser&) = delete;
  TInterfaceReleaser& operator=(const TInterfaceReleaser&) = delete;

 private:
  IUnknown* FInterface;
};
