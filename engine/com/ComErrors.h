// The COM surface's side of failures: every COM method runs its body
// through Guard(), which turns a DaoException into the HRESULT
// 0x800A0000 | number and records number, description and source
// ("DAO.<Object>") as the last failure, which DBEngine.Errors shows.
// Nothing is recorded when a call succeeds (but the notes it records itself,
// RecordNotes). Guard is also the call's turn
// (CallGate.h): the engine's own background work waits for it to end.
#pragma once

#include <new>
#include <string>
#include <vector>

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
// What DBEngine.Errors lists: the last failure, or what the last call that
// recorded notes reported.
std::vector<ErrorRecord> LastErrors();
// For a call that succeeds with something to report (what a repair could
// not save): one record of number per detail, listed by DBEngine.Errors
// until the next failure or notes.
void RecordNotes(const char* source, unsigned number, const std::vector<std::string>& details);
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

// A member that this engine does not offer: 3251, recorded (Members.h has
// the one for members with an out-value).
HRESULT NotSupported(const char* source);

}  // namespace engine
