#pragma once
// The unboxed mutable arrays and their element class, as this module names
// them: the representations and their class implementations are those of
// Data/Vector/Unboxed/Base.hpp, chosen by the element type.
#include <Data/Vector/Unboxed/Base.hpp>
#include <Data/Vector/Unboxed/Mutable/impl/Module.hpp>

namespace Data::Vector::Unboxed::Mutable {

using Data::Vector::Unboxed::Base::MVector;
using Data::Vector::Unboxed::Base::Unbox;
using Data::Vector::Unboxed::Base::Unboxable;

namespace detail {
template <class T>
using MI = Data::Vector::Generic::Mutable::Base::MVectorImpl<MVector<T>>;
}  // namespace detail

}  // namespace Data::Vector::Unboxed::Mutable
