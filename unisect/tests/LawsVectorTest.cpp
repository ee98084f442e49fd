// The laws of the align and zip classes on boxed arrays.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <vector>

#include <Data/Vector.hpp>

#include "Laws.hpp"

using namespace unisecttest::laws;
using Data::Unisect::Internal::VectorK;

namespace Data::Vector {
// Equal lengths and equal elements (forced in index order).
template <class T>
bool operator==(const ::Data::Vector::Vector<T>& a, const ::Data::Vector::Vector<T>& b) {
  return Data::Vector::Generic::eq(a, b);
}
}  // namespace Data::Vector

namespace unisecttest::laws {
template <>
struct Kind<VectorK> {
  static Data::Vector::Vector<int> make(const std::vector<int>& v) { return Data::Vector::fromList(v); }
  template <class X>
  static std::vector<X> values(const Data::Vector::Vector<X>& v) {
    std::vector<X> out;
    for (Int i = 0; i < v.length; ++i) out.push_back(v.array.index(v.offset + i).get());
    return out;
  }
};
}  // namespace unisecttest::laws

namespace laws_vector_test {

RC_GTEST_PROP(UnisectLaws, BoxedArrays, (std::vector<int> a, std::vector<int> b, std::vector<int> c)) {
  unisectLaws<VectorK>(a, b, c);
  alignNilLaws<VectorK>(a);
  zipLaws<VectorK>(a, b, c);
  indexedLaws<VectorK>(a, b);
}

}  // namespace laws_vector_test
