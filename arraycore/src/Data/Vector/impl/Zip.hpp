#pragma once
// Zips and unzips of boxed arrays: the module's own versions (the zip
// interface). The zips and unzips themselves are the generic ones, reached
// through the module's using-directive: one allocation of the result length,
// every element a deferred application or selection.
#include <utility>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/impl/Type.hpp>

namespace Data::Vector {

// ===========================================================================
// The zip interface of boxed arrays: zip, zipWith and unzip, exactly.
struct MonadZip {
  template <class A, class B>
  static auto mzip(const Vector<A>& a, const Vector<B>& b) {
    return Data::Vector::Generic::zip(a, b);
  }
  template <class F, class A, class B>
  static auto mzipWith(F f, const Vector<A>& a, const Vector<B>& b) {
    return Data::Vector::Generic::zipWith(std::move(f), a, b);
  }
  template <class P>
  static auto munzip(const Vector<P>& v) {
    return Data::Vector::Generic::unzip(v);
  }
};

}  // namespace Data::Vector
