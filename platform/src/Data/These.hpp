#pragma once
// These: a value on the left, on the right, or on both sides.
//
//   These<A, B> t = This(x);        // only the left
//   These<A, B> t = That(y);        // only the right
//   These<A, B> t{x, y};            // both
//
// The fields are deferred like the elements of a list: aligning two
// containers builds These values without evaluating any element, and an
// element is computed when it is first read through here() or there().
#include <cstdint>
#include <type_traits>
#include <utility>

#include <Platform/Call.hpp>
#include <Platform/Lazy.hpp>

namespace Data::These {

using Platform::Lazy;

// The left-only constructor: This(x) converts to any These<A, B>.
template <class A>
struct This {
  Lazy<A> value;
  explicit This(A x) : value(Lazy<A>::value(std::move(x))) {}
  explicit This(Lazy<A> x) : value(std::move(x)) {}
};
template <class A>
This(Lazy<A>) -> This<A>;

// The right-only constructor: That(y) converts to any These<A, B>.
template <class B>
struct That {
  Lazy<B> value;
  explicit That(B y) : value(Lazy<B>::value(std::move(y))) {}
  explicit That(Lazy<B> y) : value(std::move(y)) {}
};
template <class B>
That(Lazy<B>) -> That<B>;

template <class A, class B>
class These {
 public:
  using first_type = A;
  using second_type = B;

  These(This<A> x) : tag_(Tag::Left), a_(std::move(x.value)) {}   // NOLINT: implicit by design
  These(That<B> y) : tag_(Tag::Right), b_(std::move(y.value)) {}  // NOLINT: implicit by design
  These(A x, B y) : tag_(Tag::Both), a_(Lazy<A>::value(std::move(x))), b_(Lazy<B>::value(std::move(y))) {}
  These(Lazy<A> x, Lazy<B> y) : tag_(Tag::Both), a_(std::move(x)), b_(std::move(y)) {}

  bool isThis() const noexcept { return tag_ == Tag::Left; }
  bool isThat() const noexcept { return tag_ == Tag::Right; }
  bool isThese() const noexcept { return tag_ == Tag::Both; }
  // A left value is present (This or These) / a right value is present (That or These).
  bool hasHere() const noexcept { return tag_ != Tag::Right; }
  bool hasThere() const noexcept { return tag_ != Tag::Left; }

  // The left value, forced; requires hasHere(). The deferred handle: hereLazy().
  decltype(auto) here() const { return a_.get(); }
  const Lazy<A>& hereLazy() const noexcept { return a_; }
  // The right value, forced; requires hasThere(). The deferred handle: thereLazy().
  decltype(auto) there() const { return b_.get(); }
  const Lazy<B>& thereLazy() const noexcept { return b_; }

  // Equal tags and equal values; the values are forced, left first.
  friend bool operator==(const These& s, const These& t) {
    if (s.tag_ != t.tag_) return false;
    if (s.tag_ != Tag::Right && !(s.a_.get() == t.a_.get())) return false;
    if (s.tag_ != Tag::Left && !(s.b_.get() == t.b_.get())) return false;
    return true;
  }

 private:
  enum class Tag : std::uint8_t { Left, Right, Both };
  Tag tag_;
  Lazy<A> a_;
  Lazy<B> b_;
};

// The eliminator: f on a left value, g on a right value, h on both. The
// functions go through the call adapter, so they may take Lazy handles.
template <class F, class G, class H, class A, class B>
auto these(const F& f, const G& g, const H& h, const These<A, B>& t) {
  if (t.isThis()) return Platform::call(f, t.hereLazy());
  if (t.isThat()) return Platform::call(g, t.thereLazy());
  return Platform::call(h, t.hereLazy(), t.thereLazy());
}

}  // namespace Data::These
