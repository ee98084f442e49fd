#pragma once
// Representations a client gives a type of its own without array code.
//
// UnboxViaPrim<A>: the arrays are the primitive arrays of A, through A's
// Prim implementation (its size, reads, writes and fills).
// As<A, B>: the arrays are the unboxed arrays of B; IsoUnbox<A, B> converts
// (toURepr as an element is stored, fromURepr as one is read). Its default
// takes an aggregate apart field by field into the pair or tuple (or
// aggregate) B of the same fields, and back.
//
// Neither wrapper has an Unbox implementation of its own. A client type
// adopts one with a single specialisation, and then is unboxed:
//
//   template <> struct Data::Vector::Unboxed::Base::StoredAs<Point>
//       : Data::Vector::Unboxed::Base::UnboxAs<Point, std::tuple<double, double>> {};
//   template <> struct Data::Vector::Unboxed::Base::StoredAs<Pixel>
//       : Data::Vector::Unboxed::Base::UnboxViaPrimOf<Pixel> {};
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include <Data/Primitive/Types.hpp>
#include <Data/Vector/Primitive.hpp>
#include <Data/Vector/Primitive/Mutable.hpp>
#include <Data/Vector/Unboxed/Base/impl/Held.hpp>

namespace Data::Vector::Unboxed::Base {

template <class A>
struct UnboxViaPrim {
  A value;
  friend bool operator==(const UnboxViaPrim&, const UnboxViaPrim&) = default;
};

// B is a type argument only: an element holds an A.
template <class A, class B>
struct As {
  A value;
  friend bool operator==(const As&, const As&) = default;
};

namespace detail {

// Converts anything into braces: counts an aggregate's fields.
struct AnyField {
  template <class T>
  operator T() const;  // NOLINT(google-explicit-constructor): only named in unevaluated probes
};
template <class T, std::size_t... I>
constexpr bool bracesTake(std::index_sequence<I...>) {
  return requires { T{(static_cast<void>(I), AnyField{})...}; };
}
// The number of fields of an aggregate (at most six), found as the largest
// brace initialisation it accepts.
template <class T>
constexpr std::size_t fieldCount() {
  std::size_t n = 0;
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    ((bracesTake<T>(std::make_index_sequence<K + 1>{}) ? (n = K + 1) : n), ...);
  }(std::make_index_sequence<6>{});
  return n;
}

template <class T>
concept TupleLike = requires { std::tuple_size<T>::value; };

// x's fields (or components), in order, as a tuple of copies.
template <class T>
auto fieldsOf(const T& x) {
  if constexpr (TupleLike<T>) {
    return std::apply([](const auto&... c) { return std::tuple{c...}; }, x);
  } else {
    static_assert(std::is_aggregate_v<T>, "the default IsoUnbox conversion takes apart aggregates, pairs and tuples");
    constexpr std::size_t n = fieldCount<T>();
    static_assert(n >= 1 && n <= 6, "the default IsoUnbox conversion handles one to six fields");
    if constexpr (n == 1) {
      const auto& [a] = x;
      return std::tuple{a};
    } else if constexpr (n == 2) {
      const auto& [a, b] = x;
      return std::tuple{a, b};
    } else if constexpr (n == 3) {
      const auto& [a, b, c] = x;
      return std::tuple{a, b, c};
    } else if constexpr (n == 4) {
      const auto& [a, b, c, d] = x;
      return std::tuple{a, b, c, d};
    } else if constexpr (n == 5) {
      const auto& [a, b, c, d, e] = x;
      return std::tuple{a, b, c, d, e};
    } else {
      const auto& [a, b, c, d, e, f] = x;
      return std::tuple{a, b, c, d, e, f};
    }
  }
}

// The value of T with x's fields at the same positions.
template <class T, class S>
T sameFields(const S& x) {
  return std::apply([](const auto&... c) { return T{c...}; }, fieldsOf(x));
}

}  // namespace detail

// The two conversions of As<A, B>. Specialise it for conversions other than
// field by field.
template <class A, class B>
struct IsoUnbox {
  static B toURepr(const A& x) { return detail::sameFields<B>(x); }
  static A fromURepr(const B& y) { return detail::sameFields<A>(y); }
};

// The StoredAs of a type A kept as the unboxed arrays of B, through
// IsoUnbox<A, B>.
template <class A, class B>
struct UnboxAs {
  using Repr = B;
  static B in(const A& x) { return IsoUnbox<A, B>::toURepr(x); }
  static A out(const B& y) { return IsoUnbox<A, B>::fromURepr(y); }
};

// The StoredAs of a type A kept as the primitive arrays of A.
template <Data::Primitive::PrimType A>
struct UnboxViaPrimOf {
  using Repr = A;
  using MArray = Data::Vector::Primitive::Mutable::MVector<A>;
  using VArray = Data::Vector::Primitive::Vector<A>;
  static const A& in(const A& x) noexcept { return x; }
  static const A& out(const A& x) noexcept { return x; }
};

template <class A, class B>
struct StoredAs<As<A, B>> {
  using Repr = B;
  static constexpr bool unbox = false;
  static B in(const As<A, B>& x) { return IsoUnbox<A, B>::toURepr(x.value); }
  static As<A, B> out(const B& y) { return {IsoUnbox<A, B>::fromURepr(y)}; }
};

template <Data::Primitive::PrimType A>
struct StoredAs<UnboxViaPrim<A>> {
  using Repr = A;
  using MArray = Data::Vector::Primitive::Mutable::MVector<A>;
  using VArray = Data::Vector::Primitive::Vector<A>;
  static constexpr bool unbox = false;
  static const A& in(const UnboxViaPrim<A>& x) noexcept { return x.value; }
  static UnboxViaPrim<A> out(const A& y) noexcept { return {y}; }
};

}  // namespace Data::Vector::Unboxed::Base
