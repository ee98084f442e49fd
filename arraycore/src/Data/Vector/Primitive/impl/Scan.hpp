#pragma once
// Scans of primitive arrays: the module's own versions. The others are the generic
// ones, reached through the module's using-directive.
//
// The postscans are the family's own. Every accumulator they form is written,
// so the plain and the strict form differ only in z: the plain form hands z
// to f as it was given (f decides whether it is computed), the strict form
// computes it once the result's storage is obtained, so a refused allocation
// is reported before a failing z.
#include <utility>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Primitive/impl/Type.hpp>
#include <Platform/Call.hpp>

namespace Data::Vector::Primitive {

namespace detail {
// From the left (f acc x, filled upwards) or the right (f x acc, filled
// downwards); one allocation of the source's length.
template <bool Right, bool Strict, class W, class F, class Z, class T>
auto postscan(F f, Z z, const Vector<T>& v) {
  namespace GD = Generic::detail;
  using Out = GD::ScanResult<W, Z, Vector<T>>;
  using A = Platform::ValueOf<Z>;
  const Int n = v.length();
  Generic::MutableOf<Out> mv = GD::alloc<Out>(n);
  const GD::ForcedStep<Right, A> step;
  if constexpr (Strict) {
    A acc = Platform::forcedAs<A>(std::move(z));
    GD::scanWalk<Right, false, true, Out>(mv, acc, v, 0, n, 0, f, step);
  } else if (n > 0) {
    const Int end = Right ? n - 1 : 0;
    A acc = Platform::forcedAs<A>(GD::scanCall<Right, false>(f, z, end, GD::read(v, end)));
    GD::put<Out>(mv, end, acc);
    GD::scanWalk<Right, false, true, Out>(mv, acc, v, Right ? 0 : 1, Right ? n - 1 : n, 0, f, step);
  }
  return GD::finish<Out>(std::move(mv), n);
}
}  // namespace detail

// From the left: a(1) .. a(n), with a(0) = z and a(i+1) = f a(i) x_i; z is
// computed only if f uses it.
template <class W = void, class F, class Z, class T>
auto postscanl(F f, Z z, const Vector<T>& v) { return detail::postscan<false, false, W>(std::move(f), std::move(z), v); }
// As postscanl, z computed after the allocation, also for an empty source.
template <class W = void, class F, class Z, class T>
auto postscanlPrime(F f, Z z, const Vector<T>& v) { return detail::postscan<false, true, W>(std::move(f), std::move(z), v); }

// From the right: r(0) .. r(n-1), with r(n) = z and r(i) = f x_i r(i+1); z
// is computed only if f uses it.
template <class W = void, class F, class Z, class T>
auto postscanr(F f, Z z, const Vector<T>& v) { return detail::postscan<true, false, W>(std::move(f), std::move(z), v); }
// As postscanr, z computed after the allocation, also for an empty source.
template <class W = void, class F, class Z, class T>
auto postscanrPrime(F f, Z z, const Vector<T>& v) { return detail::postscan<true, true, W>(std::move(f), std::move(z), v); }

}  // namespace Data::Vector::Primitive
