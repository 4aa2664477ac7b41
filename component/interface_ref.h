// One reference to an interface of the component's object model, given
// back when the holder goes: the C++ caller's side of add_ref and release.
#ifndef ZELVO_COMPONENT_INTERFACE_REF_H_
#define ZELVO_COMPONENT_INTERFACE_REF_H_

#include <utility>

namespace zelvo {

template <class I>
class InterfaceRef {
 public:
  InterfaceRef() = default;
  // Takes over the reference p carries.
  explicit InterfaceRef(I* p) : p_(p) {}
  InterfaceRef(const InterfaceRef& other) : p_(other.p_) {
    if (p_) p_->vtbl->add_ref(p_);
  }
  InterfaceRef(InterfaceRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  InterfaceRef& operator=(InterfaceRef other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~InterfaceRef() {
    if (p_) p_->vtbl->release(p_);
  }

  I* get() const { return p_; }
  I* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Where a function that hands out an interface puts it; drops the old one.
  void** out() {
    *this = InterfaceRef();
    return reinterpret_cast<void**>(&p_);
  }

 private:
  I* p_ = nullptr;
};

}  // namespace zelvo

#endif  // ZELVO_COMPONENT_INTERFACE_REF_H_
