#pragma once
// The element-layout class: how a value of a type lies in raw memory.
//
//   template <> struct Storable<T> {
//     static constexpr Int sizeOf();      // bytes per element (may be 0)
//     static constexpr Int alignment();   // a power of two
//     static T peekElemOff(Ptr<T> p, Int i);            // element at p + i * sizeOf()
//     static void pokeElemOff(Ptr<T> p, Int i, const T& x);
//   };
//
// Size and alignment are properties of the type alone, so no value is ever
// needed (or evaluated) to ask them. Every read and write is an unaligned
// access (a byte copy or a load at alignment 1): memory a caller hands in
// need not be aligned for T. peek, poke,
// peekByteOff and pokeByteOff are written once on top of the two element
// operations.
//
// Instances: every arithmetic type as its own bytes, except the truth value,
// which is stored as a 4-byte C integer (1 for true; any non-zero value reads
// as true); the unit value, which occupies no bytes; and typed addresses.
#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <Foreign/Ptr.hpp>
#include <Platform/Context.hpp>
#include <Platform/Int.hpp>

namespace Foreign {

using Platform::Int;

// The primary template marks a type without a layout, so IsStorable is false
// for it; using one of its slots names the trait to specialise.
template <class T>
struct Storable {
  using Unspecialised = void;
  template <class... A>
  static void sizeOf(A&&...) {
    static_assert(sizeof(T) == 0, "this type has no element layout: specialise Foreign::Storable for it");
  }
};

namespace detail {

// The layout of a type that is its own bytes.
template <class T>
struct BytesStorable {
  static constexpr Int sizeOf() noexcept { return static_cast<Int>(sizeof(T)); }
  static constexpr Int alignment() noexcept { return static_cast<Int>(alignof(T)); }
  static T peekElemOff(Ptr<T> p, Int i) noexcept {
    T x;
    std::memcpy(&x, p.bytes() + i * static_cast<Int>(sizeof(T)), sizeof(T));
    return x;
  }
  static void pokeElemOff(Ptr<T> p, Int i, const T& x) noexcept {
    std::memcpy(p.bytes() + i * static_cast<Int>(sizeof(T)), &x, sizeof(T));
  }
};

// A number's layout: the same bytes, read and written as a T at alignment 1,
// which the compiler keeps in T's own registers (GCC loads a memcpy'd double
// into an integer register first, one more step on every element).
template <class T>
struct ScalarStorable : BytesStorable<T> {
  using Unaligned [[gnu::aligned(1), gnu::may_alias]] = T;
  static T peekElemOff(Ptr<T> p, Int i) noexcept {
    return *reinterpret_cast<const Unaligned*>(p.bytes() + i * static_cast<Int>(sizeof(T)));
  }
  static void pokeElemOff(Ptr<T> p, Int i, const T& x) noexcept {
    *reinterpret_cast<Unaligned*>(p.bytes() + i * static_cast<Int>(sizeof(T))) = x;
  }
};

}  // namespace detail

template <class T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
struct Storable<T> : detail::ScalarStorable<T> {};

template <class T>
struct Storable<Ptr<T>> : detail::BytesStorable<Ptr<T>> {};

// A truth value is a 4-byte C integer.
template <>
struct Storable<bool> {
  static constexpr Int sizeOf() noexcept { return 4; }
  static constexpr Int alignment() noexcept { return 4; }
  static bool peekElemOff(Ptr<bool> p, Int i) noexcept {
    std::int32_t c;
    std::memcpy(&c, p.bytes() + 4 * i, 4);
    return c != 0;
  }
  static void pokeElemOff(Ptr<bool> p, Int i, bool x) noexcept {
    const std::int32_t c = x ? 1 : 0;
    std::memcpy(p.bytes() + 4 * i, &c, 4);
  }
};

// The unit value occupies nothing: reading gives it, writing stores nothing.
template <>
struct Storable<Platform::Unit> {
  static constexpr Int sizeOf() noexcept { return 0; }
  static constexpr Int alignment() noexcept { return 1; }
  static Platform::Unit peekElemOff(Ptr<Platform::Unit>, Int) noexcept { return {}; }
  static void pokeElemOff(Ptr<Platform::Unit>, Int, Platform::Unit) noexcept {}
};

// A type with an element layout.
template <class T>
concept IsStorable = !requires { typename Storable<T>::Unspecialised; } && requires(Ptr<T> p, Int i, const T& x) {
  { Storable<T>::sizeOf() } -> std::same_as<Int>;
  { Storable<T>::alignment() } -> std::same_as<Int>;
  { Storable<T>::peekElemOff(p, i) } -> std::convertible_to<T>;
  Storable<T>::pokeElemOff(p, i, x);
};

// The size and alignment of T's layout.
template <IsStorable T>
constexpr Int sizeOf() noexcept {
  return Storable<T>::sizeOf();
}
template <IsStorable T>
constexpr Int alignment() noexcept {
  return Storable<T>::alignment();
}

// The element at p + i * sizeOf, and the write of one there.
template <IsStorable T>
T peekElemOff(Ptr<T> p, Int i) {
  return Storable<T>::peekElemOff(p, i);
}
template <IsStorable T>
void pokeElemOff(Ptr<T> p, Int i, const T& x) {
  Storable<T>::pokeElemOff(p, i, x);
}

// The element at p, and the write of one there.
template <IsStorable T>
T peek(Ptr<T> p) {
  return Storable<T>::peekElemOff(p, 0);
}
template <IsStorable T>
void poke(Ptr<T> p, const T& x) {
  Storable<T>::pokeElemOff(p, 0, x);
}

// The element k bytes past the address p.
template <IsStorable T, class U>
T peekByteOff(Ptr<U> p, Int k) {
  return Storable<T>::peekElemOff(p.plusPtr(k).template castPtr<T>(), 0);
}
template <IsStorable T, class U>
void pokeByteOff(Ptr<U> p, Int k, const T& x) {
  Storable<T>::pokeElemOff(p.plusPtr(k).template castPtr<T>(), 0, x);
}

}  // namespace Foreign
