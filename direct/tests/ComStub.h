// The IUnknown and IDispatch part of the tests' fake COM objects: a
// reference count that deletes the object at zero, QueryInterface for the
// object's own interface, and a count of live objects so that a test can see
// every reference given back.
#pragma once

#include "platform/dao/DaoIds.h"
#include "platform/ole/Unknown.h"

namespace rapalo::testing {

// Fake objects alive now, process-wide.
inline int gLiveFakeObjects = 0;

template <class I>
class ComStub : public I {
 public:
  ComStub() { ++gLiveFakeObjects; }
  ComStub(const ComStub&) = delete;
  ComStub& operator=(const ComStub&) = delete;

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == dao::InterfaceId<I>::value) {
      *ppv = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

 protected:
  virtual ~ComStub() { --gLiveFakeObjects; }

 private:
  ULONG refs_ = 1;
};

}  // namespace rapalo::testing
