// Ref<T>: one owned COM reference.
//
// A Ref is filled either by adopting a reference the caller already owns
// (Ref<T>::Adopt) or by adding one (Ref<T>::Retain); there is no constructor
// that guesses. The destructor releases and never throws.
#pragma once

#include <utility>

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  static Ref Adopt(T* p) { return Ref(p); }
  static Ref Retain(T* p) {
    if (p) p->AddRef();
    return Ref(p);
  }
  Ref(const Ref& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <class U>
  Ref(Ref<U>&& other) noexcept : p_(other.Detach()) {}
  Ref& operator=(Ref other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~Ref() {
    if (p_) p_->Release();
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Gives the reference away (to an out-pointer).
  T* Detach() { return std::exchange(p_, nullptr); }
  void Reset() { Ref().swap(*this); }
  void swap(Ref& other) noexcept { std::swap(p_, other.p_); }

 private:
  explicit Ref(T* p) : p_(p) {}
  T* p_ = nullptr;
};

// A new engine object with one reference, owned by the returned Ref.
template <class T, class... Args>
Ref<T> Make(Args&&... args) {
  return Ref<T>::Adopt(new T(std::forward<Args>(args)...));
}

}  // namespace engine
