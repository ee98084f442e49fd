#pragma once
// Seq: a finite persistent sequence with constant-time length, indexing and
// splitting. A sequence is a view (offset, length) of a shared immutable block
// of deferred elements; splitting shares the block, building operations make
// one new block. Elements are deferred, the spine is not.
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ranges>
#include <utility>
#include <vector>

#include <Data/Functor.hpp>
#include <Data/Functor/WithIndex.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/List.hpp>

namespace Data::Sequence {

using Platform::Int;
using Platform::Lazy;

template <class T>
class Seq {
 public:
  using value_type = T;

  // The empty sequence.
  Seq() noexcept = default;
  Seq(std::initializer_list<T> xs) {
    std::vector<Lazy<T>> items;
    items.reserve(xs.size());
    for (const T& x : xs) items.push_back(Lazy<T>::value(x));
    *this = fromLazies(std::move(items));
  }

  // A sequence of these deferred elements. O(n), one block.
  static Seq fromLazies(std::vector<Lazy<T>> items) {
    Seq s;
    s.len_ = static_cast<Int>(items.size());
    if (s.len_ > 0) s.block_ = std::make_shared<const std::vector<Lazy<T>>>(std::move(items));
    return s;
  }

  // The number of elements. O(1).
  Int length() const noexcept { return len_; }
  bool null() const noexcept { return len_ == 0; }

  // Element i, deferred / forced; 0 <= i < length() is the caller's obligation.
  const Lazy<T>& lazyAt(Int i) const { return (*block_)[static_cast<std::size_t>(off_ + i)]; }
  decltype(auto) index(Int i) const { return lazyAt(i).get(); }

  // The first i elements and the rest (i clamped to 0..length). O(1), no copy.
  std::pair<Seq, Seq> splitAt(Int i) const {
    Int k = std::clamp<Int>(i, 0, len_);
    Seq a = *this, b = *this;
    a.len_ = k;
    b.off_ = off_ + k;
    b.len_ = len_ - k;
    return {a.normal(), b.normal()};
  }

  // The elements, forced, front first. Valid while the sequence lives.
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using reference = decltype(std::declval<const Lazy<T>&>().get());
    using pointer = void;
    iterator() = default;
    explicit iterator(const Lazy<T>* at) : at_(at) {}
    decltype(auto) operator*() const { return at_->get(); }
    iterator& operator++() {
      ++at_;
      return *this;
    }
    void operator++(int) { ++at_; }
    friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }

   private:
    const Lazy<T>* at_ = nullptr;
  };
  iterator begin() const { return iterator(len_ == 0 ? nullptr : &lazyAt(0)); }
  iterator end() const { return iterator(len_ == 0 ? nullptr : &lazyAt(0) + len_); }

  friend bool operator==(const Seq& a, const Seq& b) {
    if (a.len_ != b.len_) return false;
    for (Int i = 0; i < a.len_; ++i)
      if (!Platform::equalForced(a.lazyAt(i), b.lazyAt(i))) return false;
    return true;
  }

 private:
  Seq normal() const {
    if (len_ == 0) return Seq();
    return *this;
  }

  std::shared_ptr<const std::vector<Lazy<T>>> block_;
  Int off_ = 0;
  Int len_ = 0;
};

// The kind of sequences.
struct SeqK {
  template <class A>
  using Apply = Seq<A>;
};

// The sequence of the range's elements.
template <std::ranges::input_range R>
auto fromList(R&& r) {
  using T = std::ranges::range_value_t<R>;
  std::vector<Lazy<T>> items;
  for (auto&& x : r) items.push_back(Lazy<T>::value(T(x)));
  return Seq<T>::fromLazies(std::move(items));
}

// a followed by b. O(n + m), one block.
template <class T>
Seq<T> append(const Seq<T>& a, const Seq<T>& b) {
  if (a.null()) return b;
  if (b.null()) return a;
  std::vector<Lazy<T>> items;
  items.reserve(static_cast<std::size_t>(a.length() + b.length()));
  for (Int i = 0; i < a.length(); ++i) items.push_back(a.lazyAt(i));
  for (Int i = 0; i < b.length(); ++i) items.push_back(b.lazyAt(i));
  return Seq<T>::fromLazies(std::move(items));
}

// g applied to every element, each application deferred.
template <class G, class T>
auto fmap(const G& g, const Seq<T>& s) {
  using U = Platform::CallValue<G, const Lazy<T>&>;
  Platform::Shared<G> sg(g);
  std::vector<Lazy<U>> items;
  items.reserve(static_cast<std::size_t>(s.length()));
  for (Int i = 0; i < s.length(); ++i) items.push_back(Platform::deferCall<U>(sg, s.lazyAt(i)));
  return Seq<U>::fromLazies(std::move(items));
}

// g applied to every index (from 0) and element, each application deferred.
template <class G, class T>
auto mapWithIndex(const G& g, const Seq<T>& s) {
  using U = Platform::CallValue<G, const Int&, const Lazy<T>&>;
  Platform::Shared<G> sg(g);
  std::vector<Lazy<U>> items;
  items.reserve(static_cast<std::size_t>(s.length()));
  for (Int i = 0; i < s.length(); ++i) items.push_back(Platform::deferCall<U>(sg, i, s.lazyAt(i)));
  return Seq<U>::fromLazies(std::move(items));
}

namespace detail {
// mk(x, y) for the element handles at each common position.
template <class U, class Mk, class A, class B>
Seq<U> zipLazies(const Mk& mk, const Seq<A>& a, const Seq<B>& b) {
  Int n = std::min(a.length(), b.length());
  std::vector<Lazy<U>> items;
  if (n == 0) return Seq<U>();
  items.reserve(static_cast<std::size_t>(n));
  // Read through plain pointers: the blocks do not change while we write.
  const Lazy<A>* xs = &a.lazyAt(0);
  const Lazy<B>* ys = &b.lazyAt(0);
  for (Int i = 0; i < n; ++i) items.push_back(mk(xs[i], ys[i]));
  return Seq<U>::fromLazies(std::move(items));
}
}  // namespace detail

// g x y at each common position, up to the shorter length; deferred.
template <class G, class A, class B>
auto zipWith(const G& g, const Seq<A>& a, const Seq<B>& b) {
  using U = Platform::CallValue<G, const Lazy<A>&, const Lazy<B>&>;
  return detail::zipLazies<U>(Platform::detail::DeferCallOf<U, G>{Platform::Shared<G>(g)}, a, b);
}

// The pairs at each common position; a pair of evaluated elements is made at
// once, others are deferred.
template <class A, class B>
Seq<std::pair<A, B>> zip(const Seq<A>& a, const Seq<B>& b) {
  return detail::zipLazies<std::pair<A, B>>(Platform::detail::PairOf{}, a, b);
}

// The two sequences of the components of g x; g runs once per element, when
// either component is first used.
template <class G, class T>
auto unzipWith(const G& g, const Seq<T>& s) {
  using P = Platform::CallValue<G, const Lazy<T>&>;
  using A = typename P::first_type;
  using B = typename P::second_type;
  Platform::Shared<G> sg(g);
  std::vector<Lazy<A>> as;
  std::vector<Lazy<B>> bs;
  as.reserve(static_cast<std::size_t>(s.length()));
  bs.reserve(static_cast<std::size_t>(s.length()));
  for (Int i = 0; i < s.length(); ++i) {
    Lazy<P> p = Platform::deferCall<P>(sg, s.lazyAt(i));
    as.push_back(Lazy<A>::deferAfter(p, [p]() -> A { return p.get().first; }));
    bs.push_back(Lazy<B>::deferAfter(p, [p]() -> B { return p.get().second; }));
  }
  return std::pair<Seq<A>, Seq<B>>(Seq<A>::fromLazies(std::move(as)), Seq<B>::fromLazies(std::move(bs)));
}

template <class A, class B>
std::pair<Seq<A>, Seq<B>> unzip(const Seq<std::pair<A, B>>& s) {
  return Data::Sequence::unzipWith([](const Lazy<std::pair<A, B>>& p) { return p.get(); }, s);
}

}  // namespace Data::Sequence

namespace Data::Functor {
template <class T>
struct KindOf<Data::Sequence::Seq<T>> {
  using type = Data::Sequence::SeqK;
};
template <>
struct Functor<Data::Sequence::SeqK> {
  template <class G, class T>
  static auto fmap(const G& g, const Data::Sequence::Seq<T>& s) {
    return Data::Sequence::fmap(g, s);
  }
};
}  // namespace Data::Functor

namespace Data::Functor::WithIndex {
template <>
struct FunctorWithIndex<Data::Sequence::SeqK> {
  using Index = Platform::Int;
  template <class G, class T>
  static auto imap(const G& g, const Data::Sequence::Seq<T>& s) {
    return Data::Sequence::mapWithIndex(g, s);
  }
};
}  // namespace Data::Functor::WithIndex
