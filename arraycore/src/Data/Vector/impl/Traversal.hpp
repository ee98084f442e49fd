#pragma once
// The bulk traversals of boxed arrays that the generic layer does not have.
// Zips, unzips, filters, partitions, searches, folds, scans and the
// traversals in a caller's context are the generic ones: each stores its
// computed elements as deferred applications (unzips as deferred selections
// of one field), builds its result in one allocation of the input's length
// or of the exact result length, and raises the fixed empty-array failures.
#include <optional>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/impl/Type.hpp>

namespace Data::Vector {

// The values that v's optional elements hold, in order. Every element is
// evaluated (to see whether it holds a value); the values are stored as they
// are. One allocation of v's length, the result its filled prefix.
template <class T>
Vector<T> catMaybes(const Vector<std::optional<T>>& v) {
  return Data::Vector::Generic::mapMaybe([](const std::optional<T>& x) { return x; }, v);
}

}  // namespace Data::Vector
