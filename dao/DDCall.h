// How every wrapper method reaches DAO, written once.
//
// A forwarding method passes a lambda that converts its arguments into
// owners (com/Marshal.h), gets the interface through the class's typed twin
// and calls the DAO member. The owners are the lambda's locals, so whatever
// they made is freed when DAO has returned, on success and on failure alike,
// and before the result is checked:
//
//   convert -> typed twin (raises before DAO is called) -> call -> owners
//   freed -> ComCheck -> wrap a returned interface.
//
// Internal to the wrapper: included by the family headers, not by callers.
#pragma once

#include <memory>
#include <utility>

#include "com/Exceptions.h"
#include "dao/Export.h"
#include "com/InterfaceWrapper.h"
#include "platform/ole/Unknown.h"

namespace ddcall {

// Raises EInvalidInterface with Message; out of line and cold.
[[noreturn]] DAO_API void RaiseInvalidInterface(const char* Message);

// The interface that a wrapper's handle holds, typed for the wrapper; a
// missing handle raises EInvalidInterface with Message. A handle always
// holds an interface: it refuses null when it is made. Inline: a row's
// every DAO call passes here.
inline IUnknown* InterfaceOf(const TInterfaceWrapper* Handle, const char* Message) {
  if (Handle == nullptr) [[unlikely]]
    RaiseInvalidInterface(Message);
  return Handle->Interface();
}

template <class Intf>
Intf* TypedInterfaceOf(const TInterfaceWrapper* Handle, const char* Message) {
  // The handle was made from an Intf* (or, for the engine, for Intf's
  // identifier); every DAO interface begins with IUnknown at offset 0.
  return static_cast<Intf*>(InterfaceOf(Handle, Message));
}

// Wraps an interface that DAO returned through an out-pointer: a new owning
// handle (one reference added; EInvalidInterface "Unassigned Interface
// Handle." when Out is null, and nothing is made), the out-pointer's own
// reference given back on every way out, and a new Wrapper on the handle.
template <class Wrapper, class Intf>
std::unique_ptr<Wrapper> WrapReturned(Intf* Out) {
  return std::make_unique<Wrapper>(TInterfaceWrapper::FromOutPointer(Out));
}

// One DAO call with no result: Call() returns the HRESULT.
template <class F>
void Call(F&& Invoke) {
  ComCheck(std::forward<F>(Invoke)());
}

// One DAO call that returns an object: Call(&Out) returns the HRESULT and
// leaves the interface in Out; the result is a new Wrapper owned by the caller.
template <class Wrapper, class F>
std::unique_ptr<Wrapper> Create(F&& Invoke) {
  typename Wrapper::Interface* Out = nullptr;
  ComCheck(std::forward<F>(Invoke)(&Out));
  return WrapReturned<Wrapper>(Out);
}

// A cached child: made by one getter call on first use, kept in Slot and
// returned by reference afterwards. A failure stores nothing, so the next
// call asks DAO again.
template <class Child, class F>
Child& Cached(std::unique_ptr<Child>& Slot, F&& Getter) {
  if (!Slot) Slot = Create<Child>(std::forward<F>(Getter));
  return *Slot;
}

}  // namespace ddcall
