#pragma once
// Walking a list (any input range) cell by cell as a stream steps: the list
// is held once for both of a bundle's streams and read no further than the
// steps go.
#include <iterator>
#include <memory>
#include <ranges>
#include <type_traits>
#include <utility>

#include <Platform/Optional.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic::detail {

// A list the stream walks, held once for both of the bundle's streams. The
// state is a ListPosition; the list is read cell by cell as it is stepped,
// never before.
template <class R>
struct HeldList {
  std::shared_ptr<const R> list;
  using It = std::ranges::iterator_t<const R>;
  using Elem = std::remove_cvref_t<std::ranges::range_reference_t<const R>>;
  It begin() const { return std::ranges::begin(*list); }
  bool atEnd(const It& it) const { return it == std::ranges::end(*list); }
};

template <class R>
HeldList<std::remove_cvref_t<R>> holdList(R&& xs) {
  return {std::make_shared<const std::remove_cvref_t<R>>(std::forward<R>(xs))};
}

// The position of the element given last, or nothing before the first
// step. A walk moves on from it only when it wants the next element, so the
// cell after the last element wanted is never reached (moving onto a cell may
// read it).
template <class It>
using ListPosition = Platform::Optional<It>;

// The position of the next element: the start, or one past the one given last.
template <class It, class Start>
It positionAfter(const ListPosition<It>& given, const Start& start) {
  return given ? std::ranges::next(*given) : start();
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic::detail
