#pragma once
// Primitive arrays seen as plain data in tests: the elements a slice shows,
// and how many elements its storage holds.
#include <vector>

#include <Data/Vector/Primitive.hpp>

namespace primitive {

template <class T>
std::vector<T> elems(const Data::Vector::Primitive::Vector<T>& v) {
  return std::vector<T>(v.data(), v.data() + v.length());
}

template <class T>
Platform::Int capacity(const Data::Vector::Primitive::Vector<T>& v) {
  return v.byteArray().size() / static_cast<Platform::Int>(sizeof(T));
}

}  // namespace primitive
