#pragma once
// The names and small helpers every operation of the mutable module is
// written with: the two array classes, the bundle loop, the element-to-slot
// rule and the growth rule.
#include <utility>

#include <Data/Vector/Fusion/Bundle/Monadic/impl/Core.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Drive.hpp>
#include <Data/Vector/Generic/Base.hpp>
#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Data/Vector/Generic/Mutable/impl/Sites.hpp>
#include <Data/Vector/Internal/Growth.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Generic::Mutable {

using Data::Vector::Fusion::Bundle::Monadic::ABundle;
using Data::Vector::Generic::Base::MutableOf;
using Data::Vector::Generic::Base::toSlot;
using Data::Vector::Generic::Base::VectorImpl;
using Data::Vector::Generic::Mutable::Base::MVector;
using Data::Vector::Generic::Mutable::Base::MVectorImpl;

namespace detail {

template <class MV>
using Elem = Data::Vector::Generic::Mutable::Base::ElemOf<MV>;

using Data::Vector::Fusion::Bundle::Monadic::detail::drive;
using Data::Vector::Fusion::Bundle::Monadic::detail::plainContext;
using Data::Vector::Generic::Base::applyToSlot;
using Data::Vector::Internal::addLengths;
using Data::Vector::Internal::growToFit;

// x as a slot of MV.
template <class MV, class X>
void put(const MV& v, Int i, X&& x) {
  MVectorImpl<MV>::basicUnsafeWrite(v, i, toSlot<Elem<MV>>(std::forward<X>(x)));
}

}  // namespace detail

}  // namespace Data::Vector::Generic::Mutable
