/*
 * Builds the text of the exceptions and raises EComException, whose facility and code are split
 * from the HRESULT once for the message and again for the fields.
 */
#include "com/Exceptions.h"

#include <cstdio>
#include <utility>

namespace {

std::string ComExceptionMessage(int32_t Facility, int32_t Code) {
  char Text[64];
  // Each field takes at most eleven characters, so the whole text fits in the 64 bytes.
  std::snprintf(Text, sizeof Text, "COM Exception - Facility [%8d] - Code [%8d]", Facility, Code);
  return Text;
}

}  // namespace

Exception::Exception(std::string Message) : FMessage(std::move(Message)) {}

const char* Exception::what() const noexcept { return FMessage.c_str(); }

EComException::EComException(HRESULT Result)
    : Exception(ComExceptionMessage(static_cast<int32_t>(HRESULT_FACILITY(Result)),
                                    static_cast<int32_t>(HRESULT_CODE(Result)))),
      Facility(static_cast<int32_t>(HRESULT_FACILITY(Result))),
      Code(static_cast<int32_t>(HRESULT_CODE(Result))) {}

[[gnu::cold]] [[gnu::noinline]] void RaiseComException(HRESULT Result) { throw EComException(Result); }
