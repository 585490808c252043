// One idiom for the members of the COM surface.
//
// Every engine object names its source ("DAO.<Object>", kSource) and its
// open check (CheckOpen(): throws 3420 once the object, or what it belongs
// to, is closed or gone; ComObject gives an empty one for objects that are
// never closed). A member is then one line:
//
//   HRESULT X::get_Name(BSTR* out) { return Get(*this, out, [&] { return NewBstr(name_); }); }
//   HRESULT X::put_Size(LONG size) { return Member(*this, [&] { SetSize(size); }); }
//
// The answer is the same for every member:
//   - a null out-pointer gives E_POINTER and nothing else happens: nothing
//     is checked, made, changed or recorded (platform/ole/Unknown.h);
//   - else an interface, BSTR or VARIANT out-value is emptied first (null,
//     VT_EMPTY), so it is empty on every failure;
//   - the object's open check runs (3420), then the body, in Guard
//     (ComErrors.h): a failure is recorded and becomes its HRESULT.
// A property's value is made only after all checks (make() is called last,
// so a BSTR or reference is never left behind); make may also take the
// out-pointer and fill it (a VARIANT). Peek is Get for a plain flag that an
// open object answers without a turn (below).
#pragma once

#include <type_traits>

#include "engine/com/ComErrors.h"
#include "platform/ole/Variant.h"

namespace engine {

// Empties an out-value that owns something; plain numbers are left as they
// are until the member succeeds.
template <class T>
void EmptyOut(T* out) {
  if constexpr (std::is_pointer_v<T>) {
    *out = nullptr;
  } else if constexpr (std::is_same_v<T, VARIANT>) {
    VariantInit(out);
  }
}

// The answer to a member with an out-value: E_POINTER for a null one, else
// body run in Guard with the out-value emptied.
template <class T, class Body>
HRESULT Answer(const char* source, T* out, Body&& body) noexcept {
  if (!out) return E_POINTER;
  EmptyOut(out);
  return Guard(source, body);
}

// A property (or any member with an out-value) of object.
template <class Object, class T, class Make>
HRESULT Get(Object& object, T* out, Make&& make) noexcept {
  return Answer(Object::kSource, out, [&] {
    object.CheckOpen();
    if constexpr (std::is_invocable_v<Make&, T*>) {
      make(out);
    } else {
      *out = make();
    }
  });
}

// A property that only reads a plain flag of an open object, one that the
// engine's own thread never writes (a recordset's EOF, BOF, NoMatch): it
// reaches nothing below, so it needs no turn (CallGate.h) and no Guard, and
// answers at once. A null out-pointer or a closed object (IsOpen() false)
// goes through Get, with the same answers as every member.
template <class Object, class T, class Read>
[[gnu::noinline, gnu::cold]] HRESULT PeekThroughGet(Object& object, T* out, Read read) noexcept {
  return Get(object, out, read);
}
template <class Object, class T, class Read>
HRESULT Peek(Object& object, T* out, Read&& read) noexcept {
  static_assert(std::is_arithmetic_v<T>, "a plain value: nothing to empty or to free");
  if (out && object.IsOpen()) [[likely]] {
    *out = read();
    return S_OK;
  }
  // Out of line, so that the answer above saves no registers.
  return PeekThroughGet(object, out, read);
}

// A setter or a member without an out-value.
template <class Object, class Body>
HRESULT Member(Object& object, Body&& body) noexcept {
  return Guard(Object::kSource, [&] {
    object.CheckOpen();
    body();
  });
}

// A member with an out-value that this engine does not offer: E_POINTER for
// a null out-pointer, else 3251 with the out-value emptied.
template <class T>
HRESULT NotSupported(const char* source, T* out) {
  if (!out) return E_POINTER;
  EmptyOut(out);
  return NotSupported(source);
}

}  // namespace engine
