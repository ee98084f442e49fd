#pragma once
// Scans of foreign-memory arrays: the module's own versions. The others are the generic
// ones, reached through the module's using-directive.
//
// The strict postscans are the family's own: they compute z once the
// result's storage is obtained, so a refused allocation is reported before a
// failing z.
#include <utility>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Storable/impl/Type.hpp>

namespace Data::Vector::Storable {

// a(1) .. a(n), with a(0) = z and a(i+1) = f a(i) x_i, every accumulator
// evaluated; z after the allocation, also for an empty source.
template <class W = void, class F, class Z, class T>
auto postscanlPrime(F f, Z z, const Vector<T>& v) {
  return Generic::detail::strictScanN<false, false, W, true>(std::move(f), std::move(z), v);
}

// r(0) .. r(n-1), with r(n) = z and r(i) = f x_i r(i+1), every accumulator
// evaluated; z after the allocation, also for an empty source.
template <class W = void, class F, class Z, class T>
auto postscanrPrime(F f, Z z, const Vector<T>& v) {
  return Generic::detail::strictScanN<true, false, W, true>(std::move(f), std::move(z), v);
}

}  // namespace Data::Vector::Storable
