#pragma once
// New: a recipe for one mutable array.
//
// A recipe holds one action: a callable that, each time it is called,
// allocates and fills a fresh mutable array of V's twin type and returns it.
// Building a recipe, and wrapping it with the combinators below, performs
// nothing; only calling the action (runPrim, or Data::Vector::Generic::new_,
// which also freezes the result in place) allocates and writes. Calling it
// twice performs the whole action twice, so every run yields its own array.
//
// The action is a template parameter, held by value: a recipe is an ordinary
// copyable value with no state of its own, and a chain of combinators compiles
// to one nested call. The action must be callable as const (it may run any
// number of times) and return exactly MutableOf<V>.
//
// The state-threading contexts are direct C++ calls, so a recipe runs the same
// way in every context; the array it yields belongs to whoever ran it.
//
// The slicing combinators cut the produced array when the recipe is run, so a
// failing slice check raises from the run (after the inner recipe's effects).
#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

#include <Data/Vector/Fusion/Bundle/Monadic/impl/Core.hpp>
#include <Data/Vector/Generic/Base.hpp>
#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Data/Vector/Generic/Mutable/impl/Access.hpp>
#include <Data/Vector/Generic/Mutable/impl/Materialise.hpp>
#include <Data/Vector/Generic/Mutable/impl/Stream.hpp>
#include <Data/Vector/Internal/Package.hpp>
#include <Data/Vector/Internal/Raise.hpp>

namespace Data::Vector::Generic::New {

inline constexpr std::string_view moduleName = "Data.Vector.Generic.New";
inline constexpr std::string_view sourceFile = "src/Data/Vector/Generic/New";

// The entries this module pushes on a failure.
namespace site {
inline constexpr Data::Vector::Internal::Module here{Data::Vector::Internal::packageId, moduleName, sourceFile};
// `slice`, the bottom of the fixed chain of the slice combinator.
inline constexpr Platform::SrcLoc sliceInSlice = here.at(126, 22, 126, 35);
}  // namespace site

using Data::Vector::Generic::Base::MutableOf;
using Data::Vector::Generic::Base::Vector;
using Platform::Int;

// What a recipe for V can hold: a copyable callable, callable as const with no
// arguments, returning V's twin mutable array.
template <class Act, class V>
concept Action = std::copy_constructible<Act> && std::invocable<const Act&> &&
                 std::same_as<std::invoke_result_t<const Act&>, MutableOf<V>>;

// A recipe for one mutable array of V's twin type; Act is its action.
template <Vector V, Action<V> Act>
class New {
 public:
  using Vec = V;
  using Mutable = MutableOf<V>;

  // The recipe whose action is `action`. Performs nothing.
  explicit New(Act action) : action_(std::move(action)) {}

  // The action, not performed.
  const Act& action() const& noexcept { return action_; }
  Act action() && { return std::move(action_); }

 private:
  Act action_;
};

// ===========================================================================
// Construction and performance

// The recipe whose action is p. Performs nothing.
template <Vector V, class P>
  requires Action<std::decay_t<P>, V>
New<V, std::decay_t<P>> create(P&& p) {
  return New<V, std::decay_t<P>>(std::forward<P>(p));
}

// r's action, handed out unperformed: the caller runs it.
template <class V, class Act>
Act run(const New<V, Act>& r) {
  return r.action();
}

// Performs r's action: a fresh array, the caller's from now on.
template <class V, class Act>
MutableOf<V> runPrim(const New<V, Act>& r) {
  return r.action()();
}

// ===========================================================================
// Extension of the action. Each combinator copies the inner recipe's action
// into the new one; the inner recipe stays usable on its own.

// Performs r, then gives f of its array (f must return V's twin type).
template <class F, class V, class Act>
auto apply(F f, const New<V, Act>& r) {
  static_assert(std::same_as<std::invoke_result_t<const F&, MutableOf<V>>, MutableOf<V>>,
                "apply's function takes and returns the recipe's mutable array type");
  auto act = [f = std::move(f), inner = r.action()]() -> MutableOf<V> { return std::invoke(f, inner()); };
  return New<V, decltype(act)>(std::move(act));
}

// Performs r, then f on its array (f's result is ignored); gives r's array.
template <class F, class V, class Act>
auto modify(F f, const New<V, Act>& r) {
  static_assert(std::invocable<const F&, const MutableOf<V>&>,
                "modify's function takes the recipe's mutable array");
  auto act = [f = std::move(f), inner = r.action()]() -> MutableOf<V> {
    MutableOf<V> a = inner();
    std::invoke(f, std::as_const(a));
    return a;
  };
  return New<V, decltype(act)>(std::move(act));
}

// Performs r, then f on its array and b (f's result is ignored); gives r's
// array. The bundle is copied into the recipe.
template <class F, class V, class Act, Data::Vector::Fusion::Bundle::Monadic::ABundle B>
auto modifyWithBundle(F f, const New<V, Act>& r, const B& b) {
  static_assert(std::invocable<const F&, const MutableOf<V>&, const B&>,
                "modifyWithBundle's function takes the recipe's mutable array and the bundle");
  auto act = [f = std::move(f), inner = r.action(), b]() -> MutableOf<V> {
    MutableOf<V> a = inner();
    std::invoke(f, std::as_const(a), b);
    return a;
  };
  return New<V, decltype(act)>(std::move(act));
}

// ===========================================================================
// Materialisation of a bundle

namespace detail {
template <class V, class B>
using Target = std::conditional_t<std::is_void_v<V>, typename B::Vec, V>;
}  // namespace detail

// A recipe that materialises a pure bundle's chunks in a fresh array (V
// defaults to the bundle's array type). Each run: Exact/Max n allocates n
// once; Unknown starts from 0 and grows by chunk growth (max(max(c, 1),
// i + k - c), new part not initialised). The bundle is copied into the recipe.
template <class V = void, Data::Vector::Fusion::Bundle::Monadic::ABundle B>
auto unstream(const B& b) {
  using Out = detail::Target<V, B>;
  static_assert(Vector<Out>, "unstream's target is an immutable array type");
  auto act = [b]() -> MutableOf<Out> { return Data::Vector::Generic::Mutable::vunstream<Out>(b); };
  return New<Out, decltype(act)>(std::move(act));
}

// A recipe that materialises a pure bundle's elements from the back in a
// fresh array (V defaults to the bundle's array type): the last element
// yielded comes first. Each run: Exact/Max n allocates n once and gives the
// filled back part; Unknown grows at the front by prepend growth.
template <class V = void, Data::Vector::Fusion::Bundle::Monadic::ABundle B>
auto unstreamR(const B& b) {
  using Out = detail::Target<V, B>;
  static_assert(Vector<Out>, "unstreamR's target is an immutable array type");
  auto act = [b]() -> MutableOf<Out> { return Data::Vector::Generic::Mutable::munstreamR<MutableOf<Out>>(b); };
  return New<Out, decltype(act)>(std::move(act));
}

// ===========================================================================
// In-place work on the produced array

// Performs r, then runs the stream transformer t over its array in place
// (Mutable::transform): the slice of t's output at the front. The size
// transformer g is accepted for the interface and not used.
template <class T, class G, class V, class Act>
auto transform(T t, G /*g*/, const New<V, Act>& r) {
  return apply([t = std::move(t)](MutableOf<V> a) { return Data::Vector::Generic::Mutable::transform(t, a); }, r);
}

// The same from the back (Mutable::transformR): the slice of t's output at
// the back, in the array's order.
template <class T, class G, class V, class Act>
auto transformR(T t, G /*g*/, const New<V, Act>& r) {
  return apply([t = std::move(t)](MutableOf<V> a) { return Data::Vector::Generic::Mutable::transformR(t, a); }, r);
}

namespace detail {
template <class V>
using MI = Data::Vector::Generic::Mutable::Base::MVectorImpl<MutableOf<V>>;
// The fixed chain under the slice combinator's check.
struct SliceCombinator {
  Platform::CallStack get() const { return Platform::CallStack().push("slice", site::sliceInSlice); }
};
}  // namespace detail

// The m elements from i of the produced array; fails unless 0 <= i, 0 <= m
// and i + m <= length, with a fixed chain.
template <class V, class Act>
auto slice(Int i, Int m, const New<V, Act>& r) {
  return apply(
      [i, m](MutableOf<V> a) {
        return Data::Vector::Internal::sliceFrom<detail::MI<V>>(
            detail::SliceCombinator{}, Data::Vector::Generic::Mutable::site::checkSliceInSlice, i, m, a);
      },
      r);
}

// All but the last element; fails on an empty array, with a fixed chain.
template <class V, class Act>
auto init(const New<V, Act>& r) {
  return apply([](MutableOf<V> a) { return Data::Vector::Generic::Mutable::init(a); }, r);
}

// All but the first element; fails on an empty array, with a fixed chain.
template <class V, class Act>
auto tail(const New<V, Act>& r) {
  return apply([](MutableOf<V> a) { return Data::Vector::Generic::Mutable::tail(a); }, r);
}

// The first k elements, k clamped to 0..length.
template <class V, class Act>
auto take(Int k, const New<V, Act>& r) {
  return apply([k](MutableOf<V> a) { return Data::Vector::Generic::Mutable::take(k, a); }, r);
}

// All but the first k elements, k clamped to 0..length.
template <class V, class Act>
auto drop(Int k, const New<V, Act>& r) {
  return apply([k](MutableOf<V> a) { return Data::Vector::Generic::Mutable::drop(k, a); }, r);
}

// The m elements from i, unchecked.
template <class V, class Act>
auto unsafeSlice(Int i, Int m, const New<V, Act>& r) {
  return apply([i, m](MutableOf<V> a) { return detail::MI<V>::basicUnsafeSlice(i, m, a); }, r);
}

// All but the last element, unchecked.
template <class V, class Act>
auto unsafeInit(const New<V, Act>& r) {
  return apply([](MutableOf<V> a) { return Data::Vector::Generic::Mutable::unsafeInit(a); }, r);
}

// All but the first element, unchecked.
template <class V, class Act>
auto unsafeTail(const New<V, Act>& r) {
  return apply([](MutableOf<V> a) { return Data::Vector::Generic::Mutable::unsafeTail(a); }, r);
}

}  // namespace Data::Vector::Generic::New
