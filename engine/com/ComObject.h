// ComObject<I>: the base of every engine object.
//
// Conventions for every engine object:
//  1. An object starts with one reference, owned by the Ref that Make<T>()
//     returns. It dies only by its last Release: destructors are protected.
//  2. QueryInterface answers the object's own DAO interface, IDispatch and
//     IUnknown, plus the engine-private kImplementationIid (see Unwrap), and
//     adds a reference on success.
//  3. IDispatch answers as an object without type information: no late
//     binding is offered.
//  4. Every object is counted while it lives (LiveObjectCount).
//  5. Objects are used from one thread at a time; the count of references is
//     atomic all the same. The last Release is a call (CallGate.h): what an
//     object's destruction closes, the engine's own work does not touch
//     meanwhile.
#pragma once

#include <atomic>

#include "engine/com/LiveObjects.h"
#include "engine/com/Ref.h"
#include "engine/session/CallGate.h"
#include "platform/dao/DaoIds.h"
#include "platform/ole/Unknown.h"

namespace engine {

// Asks an engine object for its implementation; never leaves the engine.
inline constexpr IID kImplementationIid{0x5A0DE000, 0x3E1B, 0x4C6F, {0x9D, 0xA0, 0x45, 0x4E, 0x47, 0x49, 0x4E, 0x45}};

// The non-COM root of every engine object, reached through kImplementationIid.
class ObjectBase {
 public:
  ObjectBase() { ObjectCreated(); }
  ObjectBase(const ObjectBase&) = delete;
  ObjectBase& operator=(const ObjectBase&) = delete;

 protected:
  virtual ~ObjectBase() { ObjectDestroyed(); }
};

template <class Interface>
class ComObject : public Interface, public ObjectBase {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == dao::InterfaceId<Interface>::value || riid == IID_IDispatch || riid == IID_IUnknown) {
      *ppv = static_cast<Interface*>(this);
    } else if (riid == kImplementationIid) {
      *ppv = static_cast<ObjectBase*>(this);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override {
    const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
      const CallGate::Call call;
      delete this;
    }
    return left;
  }

  HRESULT GetTypeInfoCount(UINT* pctinfo) override {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
    if (ppTInfo) *ppTInfo = nullptr;
    return DISP_E_BADINDEX;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }

  // The interface pointer with a new reference, for an out-parameter.
  Interface* NewReference() {
    AddRef();
    return this;
  }

 protected:
  ComObject() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

// The engine implementation T behind an interface pointer, with a reference;
// empty when the object is not the engine's or not a T.
template <class T>
Ref<T> Unwrap(IUnknown* unknown) {
  if (!unknown) return {};
  void* base = nullptr;
  if (FAILED(unknown->QueryInterface(kImplementationIid, &base)) || !base) return {};
  T* impl = dynamic_cast<T*>(static_cast<ObjectBase*>(base));
  if (!impl) {
    unknown->Release();  // the reference QueryInterface added
    return {};
  }
  return Ref<T>::Adopt(impl);
}

}  // namespace engine
