// A bare IUnknown that counts its references, for handle tests.
#pragma once

#include "platform/ole/Unknown.h"

class CountingUnknown final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void** Out) override {
    *Out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++Refs; }
  ULONG Release() override { return --Refs; }

  ULONG Refs = 1;  // the test's own
};
