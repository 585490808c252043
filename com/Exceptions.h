// The exceptions that this system raises, and ComCheck, the one place where a
// failed HRESULT becomes an exception.
//
//   Exception            the common base; carries the message text
//   EComException        a failed HRESULT: its facility and code
//   EInvalidInterface    a missing interface; the raiser supplies the message
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "com/Export.h"
#include "platform/ole/Types.h"

class COM_API Exception : public std::exception {
 public:
  explicit Exception(std::string Message);

  const std::string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override;

 private:
  std::string FMessage;
};

class COM_API EComException : public Exception {
 public:
  // Message "COM Exception - Facility [%8d] - Code [%8d]".
  explicit EComException(HRESULT Result);

  int32_t Facility;  // bits 16 to 28 of the HRESULT
  int32_t Code;      // bits 0 to 15 of the HRESULT
};

class COM_API EInvalidInterface : public Exception {
 public:
  using Exception::Exception;
};

// Out of line and cold, so that a ComCheck that passes costs one compare.
[[noreturn]] COM_API void RaiseComException(HRESULT Result);

// Raises EComException when Result is negative; every non-negative value
// (S_OK, S_FALSE, ...) is success.
inline void ComCheck(HRESULT Result) {
  if (Result < 0) [[unlikely]]
    RaiseComException(Result);
}
