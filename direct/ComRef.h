// An owning reference to a COM interface: released when the holder goes.
#pragma once

#include <utility>

namespace rapalo {

template <class I>
class ComRef {
 public:
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ComRef(ComRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComRef& operator=(ComRef&& other) noexcept {
    if (this != &other) {
      Reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  ~ComRef() { Reset(); }

  // Takes over the reference that p already carries.
  static ComRef Adopt(I* p) {
    ComRef ref;
    ref.p_ = p;
    return ref;
  }

  // For an out-parameter: drops the current reference and gives the slot
  // that the callee fills with an AddRef'd pointer.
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

}  // namespace rapalo
