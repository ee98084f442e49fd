#pragma once
// What the unboxed-array tests share: the names they use and an array's
// elements as a std::vector.
#include <Data/Vector/Unboxed.hpp>

#include <vector>

#include <Platform/Error.hpp>

#include "Chains.hpp"

namespace U = Data::Vector::Unboxed;
using Data::Vector::Generic::Base::VectorImpl;
using Data::Vector::Generic::Mutable::Base::MVectorImpl;
using Platform::Int;
using Platform::Unit;

using chains::Entry;
using chains::entriesOf;
using chains::raisedBy;

namespace unboxedtest {

template <class T>
std::vector<T> elems(const U::Vector<T>& v) {
  std::vector<T> out;
  for (const T& x : U::toList(v)) out.push_back(x);
  return out;
}

}  // namespace unboxedtest
