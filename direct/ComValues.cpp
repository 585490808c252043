/*
 * Builds a BSTR from UTF-8 text, throws std::bad_alloc on a null result, and frees it on
 * destruction.
 */
#include "direct/ComValues.h"

#include <new>

#include "platform/ole/TextConversion.h"

namespace rapalo {

OwnedBstr::OwnedBstr(std::string_view text) : bstr_(BstrFromUtf8(text)) {
  if (bstr_ == nullptr) throw std::bad_alloc();
}

OwnedBstr::~OwnedBstr() { SysFreeString(bstr_); }

}  // namespace rapalo
