#pragma once
// The array families every generic operation is checked over, against a
// std::vector model. Elements are compared as values (a deferred family's
// elements are forced to compare them).
//
// To add a family, add its array type at int elements to Families below; each
// Conformance*Test.cpp runs its operations over every one of them. What each
// family module offers under its own name is the family surface table's
// (FamilySurface.hpp).
#include <Data/Vector.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Primitive.hpp>
#include <Data/Vector/Storable.hpp>
#include <Data/Vector/Unboxed.hpp>

#include <gtest/gtest.h>

#include <vector>

#include <Platform/Lazy.hpp>

#include "Recording.hpp"

namespace conformance {

namespace G = Data::Vector::Generic;
using Platform::Int;

using Families = ::testing::Types<recording::Vec<int>, recording::Vec<int, false>, recording::Vec<Platform::Lazy<int>>,
                                  Data::Vector::Vector<int>, Data::Vector::Primitive::Vector<int>,
                                  Data::Vector::Storable::Vector<int>, Data::Vector::Unboxed::Vector<int>>;

using Model = std::vector<int>;

template <class V>
V make(const Model& xs) {
  return G::fromList<V>(xs);
}

// An element as its value.
template <class X>
auto valueOf(const X& x) {
  return Platform::forcedAs<Platform::ValueOf<X>>(x);
}

template <class V>
auto values(const V& v) {
  std::vector<decltype(valueOf(G::unsafeIndex(v, 0)))> out;
  for (const auto& x : G::toList(v)) out.push_back(valueOf(x));
  return out;
}

// Inputs: the empty array, one element, a few, with repeats and negatives.
inline const std::vector<Model>& inputs() {
  static const std::vector<Model> xs = {{}, {7}, {3, -1, 4, 1, -5, 9, 2, 6}, {0, 0, 0}, {-2, 8}};
  return xs;
}

inline Int len(const Model& m) { return static_cast<Int>(m.size()); }
inline Model sub(const Model& m, Int i, Int k) { return Model(m.begin() + i, m.begin() + i + k); }

}  // namespace conformance
