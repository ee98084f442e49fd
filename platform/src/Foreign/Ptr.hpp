#pragma once
// A bare machine address with no owner, typed by the element it points at.
//
// The address is kept as a byte pointer and every typed access goes through
// the element-layout class (memcpy), so an address that is not aligned for T
// is never read or written as a T. Moving an address by an arbitrary amount
// wraps like a 64-bit machine address and is never undefined behaviour.
#include <cstddef>
#include <cstdint>

#include <Platform/Int.hpp>

namespace Foreign {

template <class T>
class Ptr {
 public:
  using element_type = T;

  constexpr Ptr() noexcept = default;
  explicit Ptr(const void* p) noexcept : p_(static_cast<std::byte*>(const_cast<void*>(p))) {}

  // The address as a byte pointer, for block copies and C interfaces.
  std::byte* bytes() const noexcept { return p_; }
  // The address as a typed pointer, for code that knows the memory holds
  // suitably aligned Ts (as every block of the foreign-memory family does).
  T* get() const noexcept { return reinterpret_cast<T*>(p_); }
  // The address as a number.
  std::uintptr_t address() const noexcept { return reinterpret_cast<std::uintptr_t>(p_); }

  // The address moved by k bytes, wrapping.
  Ptr plusPtr(Platform::Int k) const noexcept {
    return Ptr(reinterpret_cast<void*>(address() + static_cast<std::uintptr_t>(k)));
  }
  // The same address seen as pointing at Us.
  template <class U>
  Ptr<U> castPtr() const noexcept {
    return Ptr<U>(p_);
  }

  friend bool operator==(const Ptr& a, const Ptr& b) noexcept { return a.p_ == b.p_; }

 private:
  std::byte* p_ = nullptr;
};

}  // namespace Foreign
