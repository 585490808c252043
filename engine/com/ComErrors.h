// The COM surface's side of failures: every COM method runs its body
// through Guard(), which turns a DaoException into the HRESULT
// 0x800A0000 | number and records number, description and source
// ("DAO.<Object>") as the last failure, which DBEngine.Errors shows.
// Nothing is recorded when a call succeeds. Guard is also the call's turn
// (CallGate.h): the engine's own background work waits for it to end.
#pragma once

#include <new>
#include <string>
#include <type_traits>

#include "engine/session/CallGate.h"
#include "engine/storage/Errors.h"
#include "platform/dao/DaoErrors.h"
#include "platform/ole/Types.h"

namespace engine {

struct ErrorRecord {
  long number = 0;
  std::string description;
  std::string source;
};

// The last failure (number 0 before the first one).
ErrorRecord LastError();
// Records a failure and gives its HRESULT.
HRESULT RecordFailure(const char* source, unsigned number, const std::string& detail,
                      const std::string& subject = {});

// Runs body; a DaoException becomes its DAO HRESULT, running out of memory
// E_OUTOFMEMORY (recorded as 3001 with that text), anything else E_FAIL.
template <class Body>
HRESULT Guard(const char* source, Body&& body) noexcept {
  const CallGate::Call call;
  try {
    body();
    return S_OK;
  } catch (const DaoException& e) {
    return RecordFailure(source, e.Number(), e.Detail(), e.Subject());
  } catch (const std::bad_alloc&) {
    RecordFailure(source, dao::errInvalidArgument, "out of memory");
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    RecordFailure(source, dao::errInvalidOperation, e.what());
    return E_FAIL;
  } catch (...) {
    RecordFailure(source, dao::errInvalidOperation, "unexpected failure");
    return E_FAIL;
  }
}

// A member that this engine does not offer: 3251, recorded. Interface
// out-pointers are nulled first.
HRESULT NotSupported(const char* source);
template <class T>
HRESULT NotSupported(const char* source, T** out) {
  if (out) *out = nullptr;
  return NotSupported(source);
}

// Throws 3001 when an out-pointer is null.
template <class T>
void Out(T* p) {
  if (!p) Throw(dao::errInvalidArgument, "a required result pointer is missing");
}

// Fills an out-pointer, checking it first. A result that owns something (a
// BSTR, a reference, a VARIANT) is passed as a function that makes it, so it
// is made only once the pointer is known to be good and nothing is left
// behind when it is null; a plain number may be passed as it is.
template <class T, class Make>
  requires std::is_invocable_v<Make&>
void SetOut(T* out, Make&& make) {
  Out(out);
  *out = make();
}
template <class T>
  requires std::is_arithmetic_v<T> || std::is_enum_v<T>
void SetOut(T* out, std::type_identity_t<T> value) {
  Out(out);
  *out = value;
}

}  // namespace engine
