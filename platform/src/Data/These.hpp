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
#include <type_traits>
#include <utility>

#include <Platform/Call.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/ListType.hpp>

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

  These(This<A> x) : a_(present(std::move(x.value))) {}   // NOLINT: implicit by design
  These(That<B> y) : b_(present(std::move(y.value))) {}  // NOLINT: implicit by design
  These(A x, B y) : a_(Lazy<A>::value(std::move(x))), b_(Lazy<B>::value(std::move(y))) {}
  These(Lazy<A> x, Lazy<B> y) : a_(present(std::move(x))), b_(present(std::move(y))) {}
  These(const These&) = default;
  These(These&&) = default;
  These& operator=(const These&) = default;
  These& operator=(These&&) = default;
  // Mostly both sides hold their values in their handles: one test of both
  // words then tells that neither has a cell to let go of.
  ~These() {
    if (((a_.cellHint() | b_.cellHint()) >> 63) == 0) [[likely]] {
      a_.forgetNoCell();
      b_.forgetNoCell();
    }
  }

  bool isThis() const noexcept { return !has(b_); }
  bool isThat() const noexcept { return !has(a_); }
  bool isThese() const noexcept { return has(a_) && has(b_); }
  // A left value is present (This or These) / a right value is present (That or These).
  bool hasHere() const noexcept { return has(a_); }
  bool hasThere() const noexcept { return has(b_); }

  // The left value, forced; requires hasHere(). The deferred handle: hereLazy().
  decltype(auto) here() const { return a_.get(); }
  const Lazy<A>& hereLazy() const noexcept { return a_; }
  // The right value, forced; requires hasThere(). The deferred handle: thereLazy().
  decltype(auto) there() const { return b_.get(); }
  const Lazy<B>& thereLazy() const noexcept { return b_; }

  // Equal shapes and equal values; the values are forced, left first.
  friend bool operator==(const These& s, const These& t) {
    if (s.hasHere() != t.hasHere() || s.hasThere() != t.hasThere()) return false;
    if (s.hasHere() && !Platform::equalForced(s.a_, t.a_)) return false;
    if (s.hasThere() && !Platform::equalForced(s.b_, t.b_)) return false;
    return true;
  }

 private:
  // A side is present when its handle is not empty, so a These is its two
  // handles and no tag (two words for two numbers). An empty handle given
  // for a present side becomes one that raises as an empty handle does.
  template <class T>
  static Lazy<T> present(Lazy<T> x) {
    if (!x.empty()) [[likely]]
      return x;
    return Lazy<T>::defer([]() -> T { Platform::detail::raiseEmptyLazy(); });
  }

  // A side holding its value in its handle is present, which is asked
  // first: a reader that then takes the value (here(), there()) tests that
  // once for both.
  template <class T>
  static bool has(const Lazy<T>& x) noexcept {
    return x.inlineValue() || !x.empty();
  }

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

// Its handles hold no address of their own: a list run may move it as bytes.
template <class A, class B>
struct Platform::MovesAsBytes<Data::These::These<A, B>> {};
// Two one-word handles: a list run keeps one in its list cell.
template <class A, class B>
struct Platform::HeldInListCell<Data::These::These<A, B>>
    : std::bool_constant<Platform::detail::OneWordHandle<A>::value && Platform::detail::OneWordHandle<B>::value> {};
