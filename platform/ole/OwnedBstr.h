// OwnedBstr: the one owner of one BSTR, freed (SysFreeString) when the
// holder goes. Every layer holds the BSTRs it makes or receives in it.
//
// Ways in:
//   OwnedBstr(text)          a new BSTR holding the UTF-16 form of program
//                            text (UTF-8); std::bad_alloc when memory runs out;
//   OwnedBstr::Adopt(bstr)   takes over a BSTR that the caller owns;
//   Out()                    the slot a BSTR out-parameter fills; the BSTR
//                            held before is freed first.
// Ways out: get() lends the BSTR to a call that borrows it; Detach() hands
// it to the caller, who frees it. A default-made or moved-from holder is
// empty (get() is null).
#pragma once

#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ole/Bstr.h"
#include "platform/ole/TextConversion.h"

class OwnedBstr {
 public:
  OwnedBstr() noexcept = default;
  // The UTF-16 form of text. Throws std::bad_alloc when memory runs out.
  explicit OwnedBstr(std::string_view text) : bstr_(BstrFromUtf8(text)) {
    if (bstr_ == nullptr) throw std::bad_alloc();
  }
  OwnedBstr(const OwnedBstr&) = delete;
  OwnedBstr& operator=(const OwnedBstr&) = delete;
  OwnedBstr(OwnedBstr&& other) noexcept : bstr_(std::exchange(other.bstr_, nullptr)) {}
  OwnedBstr& operator=(OwnedBstr&& other) noexcept {
    if (this != &other) Free(std::exchange(bstr_, std::exchange(other.bstr_, nullptr)));
    return *this;
  }
  ~OwnedBstr() { Free(bstr_); }

  // Takes over bstr, which the caller owned (null gives an empty holder).
  [[nodiscard]] static OwnedBstr Adopt(BSTR bstr) noexcept {
    OwnedBstr owned;
    owned.bstr_ = bstr;
    return owned;
  }

  // The slot a BSTR out-parameter fills; what was held is freed first.
  BSTR* Out() noexcept {
    Free(std::exchange(bstr_, nullptr));
    return &bstr_;
  }
  // Holds text from now on: the BSTR held is rewritten where it is when its
  // block holds the new length (a text rewritten row after row reuses one
  // BSTR; one of the same length is copied over without a call), else
  // replaced. Throws std::bad_alloc when memory runs out; the held BSTR is
  // then unchanged.
  void Assign(std::u16string_view text) {
    if (bstr_ != nullptr && BstrView(bstr_).size() == text.size()) {
      std::char_traits<char16_t>::move(bstr_, text.data(), text.size());
      return;
    }
    if (text.size() > UINT{0xFFFFFFFF} / sizeof(OLECHAR) ||
        SysReAllocStringLen(&bstr_, text.data(), static_cast<UINT>(text.size())) == 0)
      throw std::bad_alloc();
  }
  // Gives the BSTR to the caller, who frees it; the holder is empty.
  [[nodiscard]] BSTR Detach() noexcept { return std::exchange(bstr_, nullptr); }

  // The BSTR, borrowed; null when empty.
  BSTR get() const noexcept { return bstr_; }
  // All of its characters as program text (UTF-8); empty gives "".
  std::string Text() const { return Utf8FromBstr(bstr_); }

 private:
  static void Free(BSTR bstr) noexcept {
    if (bstr != nullptr) SysFreeString(bstr);
  }

  BSTR bstr_ = nullptr;
};
