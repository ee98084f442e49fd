#pragma once
// The conversion to JSON values: ToJSON<T>::toJSON(const T&) -> Value.
//
//   template <> struct Data::Json::ToJSON<Point> {
//     static Value toJSON(const Point& p) { return Value(Object{{"x", Data::Json::toJSON(p.x)}}); }
//   };
//
// Given here: values and their parts, integers (any width, and unbounded
// mpz_class), floating point (a finite number from its shortest digits; NaN
// and the infinities, which JSON cannot write, become Null), texts and UTF-8
// strings (checked: invalid UTF-8 raises), truth values, optional values
// (Null when empty), std::vector, std::map with text keys, and boxed arrays
// (whose elements convert when they are first used).
#include <concepts>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <gmpxx.h>

#include <Data/Json/Value.hpp>
#include <Data/Scientific.hpp>
#include <Data/Text.hpp>
#include <Data/Vector.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/Trait.hpp>

namespace Data::Json {

// The conversion of T; unspecialised, a marker.
template <class T>
struct ToJSON : Platform::Marker {};

template <class T>
concept HasToJSON = Platform::Specialised<ToJSON<std::remove_cvref_t<T>>>;

template <class T>
Value toJSON(const T& x) {
  static_assert(HasToJSON<T>, "no conversion to JSON for this type: specialise Data::Json::ToJSON<T>");
  return ToJSON<std::remove_cvref_t<T>>::toJSON(x);
}

template <>
struct ToJSON<Value> {
  static Value toJSON(const Value& v) { return v; }
};
template <>
struct ToJSON<Object> {
  static Value toJSON(const Object& o) { return Value(o); }
};
template <>
struct ToJSON<::Data::Text::Text> {
  static Value toJSON(const ::Data::Text::Text& s) { return Value(s); }
};
template <>
struct ToJSON<std::string> {
  static Value toJSON(const std::string& s) { return Value(::Data::Text::Text(s)); }
};
template <>
struct ToJSON<std::string_view> {
  static Value toJSON(std::string_view s) { return Value(::Data::Text::Text(s)); }
};
template <>
struct ToJSON<const char*> {
  static Value toJSON(const char* s) { return Value(::Data::Text::Text(s)); }
};
template <std::size_t N>
struct ToJSON<char[N]> {
  static Value toJSON(const char (&s)[N]) { return Value(::Data::Text::Text(std::string_view(s))); }
};
template <>
struct ToJSON<bool> {
  static Value toJSON(bool b) { return Value(b); }
};
template <std::integral T>
  requires(!std::same_as<T, bool> && !detail::CharLike<T>)
struct ToJSON<T> {
  static Value toJSON(T x) { return Value(x); }
};
template <>
struct ToJSON<mpz_class> {
  static Value toJSON(const mpz_class& x) { return Value(Data::Scientific::Scientific(x, 0)); }
};
template <std::floating_point T>
struct ToJSON<T> {
  static Value toJSON(T x) { return Value(x); }
};
template <>
struct ToJSON<Data::Scientific::Scientific> {
  static Value toJSON(const Data::Scientific::Scientific& x) { return Value(x); }
};
template <HasToJSON T>
struct ToJSON<std::optional<T>> {
  static Value toJSON(const std::optional<T>& x) { return x ? Data::Json::toJSON(*x) : Value(); }
};
template <HasToJSON T, class A>
struct ToJSON<std::vector<T, A>> {
  static Value toJSON(const std::vector<T, A>& xs) {
    const Int n = static_cast<Int>(xs.size());
    auto m = Data::Primitive::MutableArray<Value>::newArray(n);
    for (Int i = 0; i < n; ++i) m.write(i, Platform::Lazy<Value>::value(Data::Json::toJSON(xs[static_cast<std::size_t>(i)])));
    return Value(Data::Vector::fromArray(Data::Primitive::unsafeFreezeArray(std::move(m))));
  }
};
template <class K, HasToJSON T, class C, class A>
  requires std::constructible_from<::Data::Text::Text, const K&>
struct ToJSON<std::map<K, T, C, A>> {
  static Value toJSON(const std::map<K, T, C, A>& m) {
    std::vector<Member> ms;
    ms.reserve(m.size());
    for (const auto& [k, v] : m) ms.emplace_back(::Data::Text::Text(k), Data::Json::toJSON(v));
    return Value(Object::fromList(std::move(ms)));
  }
};
// A boxed array: each element converts when it is first used.
template <HasToJSON T>
struct ToJSON<Data::Vector::Vector<T>> {
  static Value toJSON(const Data::Vector::Vector<T>& v) {
    if constexpr (std::same_as<T, Value>) {
      return Value(v);
    } else {
      const Int n = v.length;
      auto m = Data::Primitive::MutableArray<Value>::newArray(n);
      for (Int i = 0; i < n; ++i) {
        Platform::Lazy<T> h = v.array.index(v.offset + i);
        if (h.empty()) h = Data::Vector::Mutable::uninitialised<T>();
        m.write(i, Platform::Lazy<Value>::deferAfter(h, [h] { return Data::Json::toJSON(h.get()); }));
      }
      return Value(Data::Vector::fromArray(Data::Primitive::unsafeFreezeArray(std::move(m))));
    }
  }
};

}  // namespace Data::Json
