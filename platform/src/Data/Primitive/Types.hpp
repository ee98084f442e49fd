#pragma once
// The primitive element class: element types that lie in a byte array as a
// fixed number of bytes, with typed reads, writes and fills at an element
// index of a byte array or at an address.
//
// Prim<T> is a traits struct; an unspecialised Prim marks a type that is not a
// primitive element, so the concept PrimType<T> is simply false for it. The
// machine's integers (the fixed widths, so Int and Word too), float, double
// and char32_t (a character) have implementations.
//
//   template <> struct Prim<T> {
//     static constexpr Int sizeOf;                    // bytes per element
//     static T indexByteArray(const ByteArray&, Int i);
//     static T readByteArray(const MutableByteArray&, Int i);
//     static void writeByteArray(const MutableByteArray&, Int i, T x);
//     static void setByteArray(const MutableByteArray&, Int i, Int n, T x);
//     static T indexOffAddr(const T*, Int i);
//     static void writeOffAddr(T*, Int i, T x);
//     static void setOffAddr(T*, Int n, T x);
//   };
#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <Data/Primitive/ByteArray.hpp>
#include <Data/Primitive/MemOps.hpp>
#include <Platform/Int.hpp>

namespace Data::Primitive {

template <class T>
struct Prim {
  using Unspecialised = void;
};

template <class T>
concept PrimType = !requires { typename Prim<T>::Unspecialised; } && requires(const T* p, T* q, Int i, const T& x) {
  { Prim<T>::sizeOf } -> std::convertible_to<Int>;
  { Prim<T>::indexOffAddr(p, i) } -> std::same_as<T>;
  Prim<T>::writeOffAddr(q, i, x);
  Prim<T>::setOffAddr(q, i, x);
};

namespace detail {

// The implementation shared by the machine's scalar types: the element is its
// object representation, sizeof(T) bytes.
template <class T>
struct MachinePrim {
  static_assert(alignof(T) <= byteArrayAlignment, "elements are read in place from a byte array's contents");
  static constexpr Int sizeOf = sizeof(T);

  static T indexOffAddr(const T* p, Int i) noexcept { return p[i]; }
  static void writeOffAddr(T* p, Int i, T x) noexcept { p[i] = x; }
  // n elements from p set to x, bit for bit (a NaN keeps its payload).
  static void setOffAddr(T* p, Int n, T x) noexcept {
    using W = typename WordOf<sizeof(T)>::type;
    memsetWord(p, 0, n, std::bit_cast<W>(x));
  }

  static T indexByteArray(const ByteArray& a, Int i) noexcept {
    return indexOffAddr(reinterpret_cast<const T*>(a.contents()), i);
  }
  static T readByteArray(const MutableByteArray& a, Int i) noexcept {
    return indexOffAddr(reinterpret_cast<const T*>(a.contents()), i);
  }
  static void writeByteArray(const MutableByteArray& a, Int i, T x) noexcept {
    writeOffAddr(reinterpret_cast<T*>(a.contents()), i, x);
  }
  static void setByteArray(const MutableByteArray& a, Int i, Int n, T x) noexcept {
    setOffAddr(reinterpret_cast<T*>(a.contents()) + i, n, x);
  }
};

}  // namespace detail

template <>
struct Prim<std::int8_t> : detail::MachinePrim<std::int8_t> {};
template <>
struct Prim<std::int16_t> : detail::MachinePrim<std::int16_t> {};
template <>
struct Prim<std::int32_t> : detail::MachinePrim<std::int32_t> {};
template <>
struct Prim<std::int64_t> : detail::MachinePrim<std::int64_t> {};
template <>
struct Prim<std::uint8_t> : detail::MachinePrim<std::uint8_t> {};
template <>
struct Prim<std::uint16_t> : detail::MachinePrim<std::uint16_t> {};
template <>
struct Prim<std::uint32_t> : detail::MachinePrim<std::uint32_t> {};
template <>
struct Prim<std::uint64_t> : detail::MachinePrim<std::uint64_t> {};
template <>
struct Prim<float> : detail::MachinePrim<float> {};
template <>
struct Prim<double> : detail::MachinePrim<double> {};
template <>
struct Prim<char32_t> : detail::MachinePrim<char32_t> {};

// The element size of T in bytes.
template <PrimType T>
inline constexpr Int sizeOf = Prim<T>::sizeOf;

}  // namespace Data::Primitive
