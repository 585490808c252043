// OwnedBstr: a BSTR made from program text that frees itself when the holder
// goes. get() gives the BSTR to pass to a call that borrows it. A moved-from
// holder is empty (get() is null).
#pragma once

#include <new>
#include <string_view>
#include <utility>

#include "platform/ole/Bstr.h"
#include "platform/ole/TextConversion.h"

class OwnedBstr {
 public:
  // The UTF-16 form of text. Throws std::bad_alloc when memory runs out.
  explicit OwnedBstr(std::string_view text) : bstr_(BstrFromUtf8(text)) {
    if (bstr_ == nullptr) throw std::bad_alloc();
  }
  OwnedBstr(const OwnedBstr&) = delete;
  OwnedBstr& operator=(const OwnedBstr&) = delete;
  OwnedBstr(OwnedBstr&& other) noexcept : bstr_(std::exchange(other.bstr_, nullptr)) {}
  OwnedBstr& operator=(OwnedBstr&& other) noexcept {
    if (this != &other) SysFreeString(std::exchange(bstr_, std::exchange(other.bstr_, nullptr)));
    return *this;
  }
  ~OwnedBstr() { SysFreeString(bstr_); }

  BSTR get() const { return bstr_; }

 private:
  BSTR bstr_;
};
