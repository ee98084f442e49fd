#pragma once
// The checked operations of a family's mutable module whose failures carry
// fixed chains: the generic checks and steps, with each failure's chain
// ending at the module's own entry instead of taking the caller's. S names
// the module's entries (S::slice, S::new_, S::grow, S::read, S::write,
// S::modify, S::modifyM, S::swap, S::exchange, S::copy, S::move); a family
// module forwards its operations here, so the logic is written once.
#include <utility>

#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Internal/Raise.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Internal {

namespace GM = Data::Vector::Generic::Mutable;

template <class S>
struct FixedChecks {
  using Site = FixedSite;
  template <class MV>
  using MI = GM::Base::MVectorImpl<MV>;

  // The m elements from i, checked as slice checks.
  template <GM::Base::MVector MV>
  static MV slice(Int i, Int m, const MV& v) {
    return sliceFrom<MI<MV>>(Site{"slice", S::slice}, GM::site::checkSliceInSlice, i, m, v);
  }
  // n initialised elements; n checked as new checks it.
  template <GM::Base::MVector MV>
  static MV new_(Int n) {
    GM::detail::checkLengthAt(Site{"new", S::new_}, GM::site::checkLengthInNew, n);
    return GM::detail::newInitialised<MV>(n);
  }
  // v grown by by, the new elements initialised; by checked as grow checks
  // it. The new length is the family's grow's to judge.
  template <GM::Base::MVector MV>
  static MV grow(const MV& v, Int by) {
    GM::detail::checkLengthAt(Site{"grow", S::grow}, GM::site::checkLengthInGrow, by);
    MV w = MI<MV>::basicUnsafeGrow(v, by);
    MI<MV>::basicInitialize(MI<MV>::basicUnsafeSlice(MI<MV>::basicLength(v), by, w));
    return w;
  }
  template <GM::Base::MVector MV>
  static auto read(const MV& v, Int i) {
    GM::detail::checkIndexAt(Site{"read", S::read}, GM::site::checkIndexInRead, i, v);
    return GM::unsafeRead(v, i);
  }
  template <GM::Base::MVector MV, class X>
  static void write(const MV& v, Int i, const X& x) {
    GM::detail::checkIndexAt(Site{"write", S::write}, GM::site::checkIndexInWrite, i, v);
    GM::unsafeWrite(v, i, x);
  }
  template <GM::Base::MVector MV, class F>
  static void modify(const MV& v, F f, Int i) {
    GM::detail::checkIndexAt(Site{"modify", S::modify}, GM::site::checkIndexInModify, i, v);
    GM::unsafeModify(v, std::move(f), i);
  }
  template <GM::Base::MVector MV, class F>
  static void modifyM(const MV& v, F f, Int i) {
    GM::detail::checkIndexAt(Site{"modifyM", S::modifyM}, GM::site::checkIndexInModifyM, i, v);
    GM::unsafeModifyM(v, std::move(f), i);
  }
  // i is checked before j, each with its own chain.
  template <GM::Base::MVector MV>
  static void swap(const MV& v, Int i, Int j) {
    const Site at{"swap", S::swap};
    GM::detail::checkIndexAt(at, GM::site::checkIndexInSwapI, i, v);
    GM::detail::checkIndexAt(at, GM::site::checkIndexInSwapJ, j, v);
    GM::unsafeSwap(v, i, j);
  }
  template <GM::Base::MVector MV, class X>
  static auto exchange(const MV& v, Int i, const X& x) {
    GM::detail::checkIndexAt(Site{"exchange", S::exchange}, GM::site::checkIndexInExchange, i, v);
    return GM::unsafeExchange(v, i, x);
  }
  template <GM::Base::MVector MV>
  static void copy(const MV& dst, const MV& src) {
    GM::detail::copyChecked(Site{"copy", S::copy}, dst, src);
  }
  template <GM::Base::MVector MV>
  static void move(const MV& dst, const MV& src) {
    GM::detail::moveChecked(Site{"move", S::move}, dst, src);
  }
};

}  // namespace Data::Vector::Internal
