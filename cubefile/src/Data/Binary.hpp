#pragma once
// Data.Binary: the serialisation class and the decoder and writer it rests on.
//
//   template <> struct Data::Binary::Binary<T> {
//     static void put(const T& x, Builder& out);
//     static T get(Input& in);
//     // optional: template <class R> static void putList(const R& xs, Builder& out);
//   };
//
// The list encoding (the class's own default): the number of elements as a
// big-endian signed 64-bit integer, then each element's encoding.
#include <concepts>
#include <iterator>
#include <ranges>

#include <Data/Binary/Get.hpp>
#include <Data/Binary/Put.hpp>
#include <Platform/Int.hpp>
#include <Platform/Trait.hpp>

namespace Data::Binary {

template <class T>
struct Binary : Platform::Marker {};

template <class T>
concept HasBinary = Platform::Specialised<Binary<T>>;

// put of x.
template <HasBinary T>
void put(const T& x, Builder& out) {
  Binary<T>::put(x, out);
}

// The list encoding of xs: the whole list is counted first.
template <std::ranges::input_range R>
  requires HasBinary<std::remove_cvref_t<std::ranges::range_value_t<R>>>
void putList(const R& xs, Builder& out) {
  using T = std::remove_cvref_t<std::ranges::range_value_t<R>>;
  if constexpr (requires { Binary<T>::putList(xs, out); }) {
    Binary<T>::putList(xs, out);
  } else {
    Platform::Int n = 0;
    for (auto it = std::ranges::begin(xs); it != std::ranges::end(xs); ++it) ++n;
    out.word64be(static_cast<std::uint64_t>(n));
    for (const auto& x : xs) Binary<T>::put(x, out);
  }
}

// The decoder of T.
template <HasBinary T>
T get(Input& in) {
  return Binary<T>::get(in);
}

}  // namespace Data::Binary
