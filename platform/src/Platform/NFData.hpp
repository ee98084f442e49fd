#pragma once
// Full evaluation: NFData<T>::rnf(x) evaluates every deferred part of x and
// gives unit. A type says how by specialising NFData; the unspecialised trait
// is a marker, so the concept NFDataOf<T> is false for it. Plain scalars and
// strings are evaluated already; a Lazy is forced and then its value fully
// evaluated; pairs, tuples, optionals and vectors evaluate their parts in
// order.
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <Platform/Context.hpp>
#include <Platform/Lazy.hpp>

namespace Platform {

template <class T, class = void>
struct NFData {
  using Unspecialised = void;
};

template <class T>
concept NFDataOf = !requires { typename NFData<T>::Unspecialised; };

template <class T>
struct NFData<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>>> {
  static Unit rnf(const T&) noexcept { return {}; }
};
template <>
struct NFData<std::string> {
  static Unit rnf(const std::string&) noexcept { return {}; }
};
template <>
struct NFData<Unit> {
  static Unit rnf(const Unit&) noexcept { return {}; }
};

// Fully evaluates x.
template <NFDataOf T>
Unit rnf(const T& x) {
  return NFData<T>::rnf(x);
}

template <NFDataOf T>
struct NFData<Lazy<T>> {
  static Unit rnf(const Lazy<T>& x) { return Platform::rnf(x.get()); }
};
template <NFDataOf A, NFDataOf B>
struct NFData<std::pair<A, B>> {
  static Unit rnf(const std::pair<A, B>& p) {
    Platform::rnf(p.first);
    return Platform::rnf(p.second);
  }
};
template <NFDataOf... A>
struct NFData<std::tuple<A...>> {
  static Unit rnf(const std::tuple<A...>& t) {
    std::apply([](const A&... a) { (Platform::rnf(a), ...); }, t);
    return {};
  }
};
template <NFDataOf A>
struct NFData<std::optional<A>> {
  static Unit rnf(const std::optional<A>& o) { return o ? Platform::rnf(*o) : Unit{}; }
};
template <NFDataOf A>
struct NFData<std::vector<A>> {
  static Unit rnf(const std::vector<A>& xs) {
    for (const A& x : xs) Platform::rnf(x);
    return {};
  }
};

}  // namespace Platform
