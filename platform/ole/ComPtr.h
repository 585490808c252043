// ComPtr<I>: an owning reference to a COM interface, released when the
// holder goes. Adopt takes over a reference the pointer already carries; Out
// gives the slot that a COM out-parameter fills.
#pragma once

#include <utility>

template <class I>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  ~ComPtr() { Reset(); }

  // Takes over the reference that p already carries.
  static ComPtr Adopt(I* p) {
    ComPtr ref;
    ref.p_ = p;
    return ref;
  }

  // The slot an out-parameter fills with an AddRef'd pointer; drops the
  // reference held before.
  I** Out() {
    Reset();
    return &p_;
  }

  void Reset() {
    if (p_ != nullptr) std::exchange(p_, nullptr)->Release();
  }

  I* get() const { return p_; }
  I* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  I* p_ = nullptr;
};

