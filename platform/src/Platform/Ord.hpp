#pragma once
// Ordering of a type: Ord<T> gives compare, max and min.
//
//   template <> struct Platform::Ord<T> {
//     static Ordering compare(const T&, const T&);
//     static T max(const T&, const T&);
//     static T min(const T&, const T&);
//   };
//
// The unspecialised trait is a marker (OrdOf<T> is false). Every type with
// C++'s <, <= and == has the standard one: compare is Platform::compare (so a
// NaN compares GT both ways); max x y is y when x <= y, else x; min x y is x
// when x <= y, else y. So of two equal values max keeps the second and min
// the first.
#include <concepts>

#include <Platform/Ordering.hpp>

namespace Platform {

template <class T>
struct Ord {
  using Unspecialised = void;
};

template <class T>
concept OrdOf = !requires { typename Ord<T>::Unspecialised; };

template <class T>
concept StdOrdered = requires(const T& a, const T& b) {
  { a < b } -> std::convertible_to<bool>;
  { a <= b } -> std::convertible_to<bool>;
  { a == b } -> std::convertible_to<bool>;
};

template <class T>
  requires StdOrdered<T>
struct Ord<T> {
  static Ordering compare(const T& x, const T& y) { return Platform::compare(x, y); }
  static T max(const T& x, const T& y) { return static_cast<bool>(x <= y) ? y : x; }
  static T min(const T& x, const T& y) { return static_cast<bool>(x <= y) ? x : y; }
};

}  // namespace Platform
