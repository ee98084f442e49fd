#pragma once
// The enumeration class of the element types: the lists from x to y, by one
// or by a step.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include <Platform/Int.hpp>

namespace Data::Vector::Generic {

namespace detail {

using Platform::Int;

// The enumeration of a fixed-width integer type: from x by a step (its
// direction and magnitude) while not past `to`, never wrapping; a step of
// magnitude 0 repeats x. Distances are taken modulo 2^64, where every
// difference of two values of T fits.
template <class T>
class IntEnum {
 public:
  IntEnum(T from, bool down, std::uint64_t magnitude, T to, bool empty)
      : from_(from), down_(down), magnitude_(magnitude), to_(to), empty_(empty),
        stride_(down ? std::uint64_t{0} - magnitude : magnitude) {}

  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const IntEnum* e, bool end) : e_(e), cur_(e->from_), end_(end || e->empty_) {}
    T operator*() const { return cur_; }
    iterator& operator++() {
      const std::uint64_t m = e_->magnitude_;
      if (m == 0) return *this;
      const auto u = [](T x) { return static_cast<std::uint64_t>(x); };
      const std::uint64_t room = e_->down_ ? u(cur_) - u(e_->to_) : u(e_->to_) - u(cur_);
      if (room < m)
        end_ = true;
      else
        cur_ = static_cast<T>(e_->down_ ? u(cur_) - m : u(cur_) + m);
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& it, std::default_sentinel_t) noexcept { return it.end_; }

   private:
    const IntEnum* e_ = nullptr;
    T cur_{};
    bool end_ = true;
  };
  iterator begin() const { return iterator(this, false); }
  std::default_sentinel_t end() const noexcept { return {}; }

  // For a build that fills blocks: how many of the values at positions j ..
  // j + most - 1 (0 <= j, 0 <= most) exist, the value at position k, and the
  // value one step after x (a running value with no branch in its step lets
  // the compiler vectorise the fill).
  Int countFrom(Int j, Int most) const noexcept {
    if (empty_ || most == 0) return 0;
    if (magnitude_ == 0) return most;
    const auto u = [](T x) { return static_cast<std::uint64_t>(x); };
    const std::uint64_t last = (down_ ? u(from_) - u(to_) : u(to_) - u(from_)) / magnitude_;
    const auto uj = static_cast<std::uint64_t>(j);
    if (uj > last) return 0;
    return last - uj >= static_cast<std::uint64_t>(most) - 1 ? most : static_cast<Int>(last - uj + 1);
  }
  T at(Int k) const noexcept {
    return static_cast<T>(static_cast<std::uint64_t>(from_) + static_cast<std::uint64_t>(k) * stride_);
  }
  T next(T x) const noexcept { return static_cast<T>(static_cast<std::uint64_t>(x) + stride_); }

 private:
  T from_;
  bool down_;
  std::uint64_t magnitude_;
  T to_;
  bool empty_;
  std::uint64_t stride_;  // the step with its sign, modulo 2^64
};

// The enumeration of a floating-point type: x + k * step for k = 0, 1, ...
// (each value from the count, so no error accumulates) while the value is
// not more than half a step past `to` in the step's direction. A NaN bound
// gives nothing; an infinite one never ends, like the list it stands for.
template <class T>
class FloatEnum {
 public:
  FloatEnum(T from, T step, T to) : from_(from), step_(step), lim_(to + step / T(2)) {}

  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const FloatEnum* e, bool end) : e_(e), end_(end) {
      if (!end_) settle();
    }
    T operator*() const { return cur_; }
    iterator& operator++() {
      k_ += T(1);
      settle();
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& it, std::default_sentinel_t) noexcept { return it.end_; }

   private:
    void settle() {
      cur_ = e_->from_ + k_ * e_->step_;
      end_ = !(e_->step_ >= T(0) ? cur_ <= e_->lim_ : cur_ >= e_->lim_);
    }
    const FloatEnum* e_ = nullptr;
    T k_ = T(0);
    T cur_{};
    bool end_ = true;
  };
  iterator begin() const { return iterator(this, false); }
  std::default_sentinel_t end() const noexcept { return {}; }

 private:
  T from_, step_, lim_;
};

}  // namespace detail

// The enumerations enumFromTo and enumFromThenTo use. StdEnum covers the
// fixed-width integer types and floating point; other element types bring
// their own, with the same two list producers.
template <class T>
struct StdEnum;

template <std::floating_point T>
struct StdEnum<T> {
  // x, x+1, ... while at most y + 1/2.
  static detail::FloatEnum<T> enumFromTo(T x, T y) { return detail::FloatEnum<T>(x, T(1), y); }
  // x, y, x + 2(y - x), ... while not more than half a step past z.
  static detail::FloatEnum<T> enumFromThenTo(T x, T y, T z) { return detail::FloatEnum<T>(x, y - x, z); }
};

template <class T>
struct StdEnum {
  static_assert(std::is_integral_v<T>, "no standard enumeration for this element type: pass an enumeration");
  // x, x+1, ..., y (empty when x > y).
  static detail::IntEnum<T> enumFromTo(T x, T y) { return detail::IntEnum<T>(x, false, 1, y, x > y); }
  // x, y, y + (y - x), ... while not past z in the direction from x to y.
  static detail::IntEnum<T> enumFromThenTo(T x, T y, T z) {
    const bool down = y < x;
    const std::uint64_t magnitude =
        down ? static_cast<std::uint64_t>(x) - static_cast<std::uint64_t>(y)
             : static_cast<std::uint64_t>(y) - static_cast<std::uint64_t>(x);
    return detail::IntEnum<T>(x, down, magnitude, z, down ? x < z : x > z);
  }
};

}  // namespace Data::Vector::Generic
