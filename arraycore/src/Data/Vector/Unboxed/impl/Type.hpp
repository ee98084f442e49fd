#pragma once
// The unboxed arrays and their element class, as this module names them: the
// representations and their class implementations are those of
// Data/Vector/Unboxed/Base.hpp, chosen by the element type.
#include <Data/Vector/Unboxed/Base.hpp>
#include <Data/Vector/Unboxed/Mutable/impl/Type.hpp>
#include <Data/Vector/Unboxed/impl/Module.hpp>

namespace Data::Vector::Unboxed {

using Data::Vector::Unboxed::Base::MVector;
using Data::Vector::Unboxed::Base::Unbox;
using Data::Vector::Unboxed::Base::Unboxable;
using Data::Vector::Unboxed::Base::Vector;

}  // namespace Data::Vector::Unboxed
