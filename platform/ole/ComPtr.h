// ComPtr<I>: the one owner of one reference on a COM interface, released
// when the holder goes. Every layer holds interfaces in it.
//
// Ways in, each saying what happens to the reference count:
//   ComPtr<I>::Adopt(p)    takes over the reference that p already carries
//                          (a pointer a COM call or a constructor returned);
//   ComPtr<I>::Retain(p)   adds a reference of its own (AddRef) to a pointer
//                          that someone else keeps;
//   Out()                  the slot a COM out-parameter fills with a
//                          reference of its own; the reference held before is
//                          released first.
// Ways out: Detach() hands the reference to the caller (to an out-parameter
// of one's own, say); Reset() releases it now. Nothing adds or drops a
// reference silently: there is no constructor from a raw pointer and no copy.
// A moved-from holder is empty. The destructor never throws.
//
// Null is a valid, empty holder; get() then gives null.
#pragma once

#include <utility>

template <class I>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      I* const taken = std::exchange(other.p_, nullptr);
      Reset();
      p_ = taken;
    }
    return *this;
  }
  ~ComPtr() { Reset(); }

  // Takes over the reference that p already carries; adds none.
  [[nodiscard]] static ComPtr Adopt(I* p) noexcept { return ComPtr(p); }
  // Adds a reference of its own to p (null stays null).
  [[nodiscard]] static ComPtr Retain(I* p) noexcept {
    if (p != nullptr) p->AddRef();
    return ComPtr(p);
  }

  // The slot an out-parameter fills with an AddRef'd pointer; the reference
  // held before is released first.
  I** Out() noexcept {
    Reset();
    return &p_;
  }
  // Gives the reference to the caller, who releases it; the holder is empty.
  [[nodiscard]] I* Detach() noexcept { return std::exchange(p_, nullptr); }
  // Releases the reference now; the holder is empty.
  void Reset() noexcept {
    if (p_ != nullptr) std::exchange(p_, nullptr)->Release();
  }

  // The pointer, borrowed: no reference added.
  I* get() const noexcept { return p_; }
  I* operator->() const noexcept { return p_; }
  I& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

 private:
  explicit ComPtr(I* p) noexcept : p_(p) {}

  I* p_ = nullptr;
};
