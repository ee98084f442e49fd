#pragma once
// What the primitive family's tests share: arrays as plain vectors, arrays
// cut from larger storage, the room a byte array holds, and the modules'
// call-site entries.
#include <cstddef>
#include <string>
#include <vector>

#include <Data/Vector/Primitive.hpp>

#include "Chains.hpp"

namespace primitive {

using Platform::Int;

// The elements, as a plain vector.
template <class T>
std::vector<T> elems(const Data::Vector::Primitive::Vector<T>& v) {
  return std::vector<T>(v.data(), v.data() + v.length());
}
template <class T>
std::vector<T> elems(const Data::Vector::Primitive::Mutable::MVector<T>& v) {
  return std::vector<T>(v.data(), v.data() + v.length());
}

template <class T>
Data::Vector::Primitive::Vector<T> vec(const std::vector<T>& xs) {
  return Data::Vector::Primitive::fromList(xs);
}

// xs as the slice at `offset` of a larger array (its storage starts with
// `offset` other elements).
template <class T>
Data::Vector::Primitive::Vector<T> sliced(Int offset, const std::vector<T>& xs) {
  std::vector<T> all(static_cast<std::size_t>(offset), T{99});
  all.insert(all.end(), xs.begin(), xs.end());
  return Data::Vector::Primitive::drop(offset, Data::Vector::Primitive::fromList(all));
}

// The elements the byte array holds room for.
template <class T>
Int capacity(const Data::Vector::Primitive::Vector<T>& v) {
  return v.byteArray().size() / static_cast<Int>(sizeof(T));
}

// An entry of one of the modules, by its short name.
inline chains::Entry checkSite(const std::string& fn, int sl, int sc, int el, int ec) {
  return chains::arraycoreSite(fn, "Data.Vector.Internal.Check", sl, sc, el, ec);
}
inline chains::Entry gSite(const std::string& fn, int sl, int sc, int el, int ec) {
  return chains::arraycoreSite(fn, "Data.Vector.Generic", sl, sc, el, ec);
}
inline chains::Entry gmSite(const std::string& fn, int sl, int sc, int el, int ec) {
  return chains::arraycoreSite(fn, "Data.Vector.Generic.Mutable", sl, sc, el, ec);
}
inline chains::Entry pmSite(const std::string& fn, int sl, int sc, int el, int ec) {
  return chains::arraycoreSite(fn, "Data.Vector.Primitive.Mutable", sl, sc, el, ec);
}

// `error` and `checkError` of the check module, then the entries below.
inline std::vector<chains::Entry> checked(const std::vector<chains::Entry>& below) {
  std::vector<chains::Entry> out = {checkSite("error", 100, 12, 100, 19), checkSite("checkError", 106, 17, 106, 27)};
  out.insert(out.end(), below.begin(), below.end());
  return out;
}

}  // namespace primitive
