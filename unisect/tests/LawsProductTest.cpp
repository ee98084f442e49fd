// The laws of the align and zip classes on products and compositions.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <vector>

#include <Data/Functor/Compose.hpp>
#include <Data/Functor/Product.hpp>

#include "Laws.hpp"

using namespace unisecttest::laws;
using Data::Functor::Compose::Compose;
using Data::Functor::Compose::ComposeK;
using Data::Functor::Product::Product;
using Data::Functor::Product::ProductK;

using ListMaybe = ProductK<ListK, MaybeK>;
using MaybeMaybe = ProductK<MaybeK, MaybeK>;
using ListOfMaybe = ComposeK<ListK, MaybeK>;

namespace unisecttest::laws {
// The values on the first side, and the last one of them on the second.
template <class F, class G>
struct Kind<ProductK<F, G>> {
  static Product<F, G, int> make(const std::vector<int>& v) {
    // The second side is built from v reversed: v = {1, 2, 3} gives F {1, 2, 3} and G {3, 2, 1},
    // so a kind that takes the first value gets 3 on the second side.
    return Data::Functor::Product::Pair(Kind<F>::make(v), Kind<G>::make(std::vector<int>(v.rbegin(), v.rend())));
  }
  template <class X>
  static std::vector<X> values(const Product<F, G, X>& p) {
    // The first side's values come first, then the second's, so the laws compare whole products
    // through one flat vector.
    auto out = Kind<F>::template values<X>(p.first.get());
    for (const X& x : Kind<G>::template values<X>(p.second.get())) out.push_back(x);
    return out;
  }
};
// A list of optional values: multiples of 3 are absent.
template <>
struct Kind<ListOfMaybe> {
  static Compose<ListK, MaybeK, int> make(const std::vector<int>& v) {
    List<Maybe<int>> xs;
    // The list is built back to front with cons, so positions keep v's order.
    for (auto it = v.rbegin(); it != v.rend(); ++it)
      xs = List<Maybe<int>>::cons(*it % 3 == 0 ? Maybe<int>() : Data::Maybe::Just(*it), xs);
    return {xs};
  }
  template <class X>
  static std::vector<X> values(const Compose<ListK, MaybeK, X>& c) {
    std::vector<X> out;
    // Absent positions are skipped, so that example reads back as {4, 7}.
    for (const Maybe<X>& m : Platform::toVector(c.getCompose))
      if (m.isJust()) out.push_back(m.fromJust());
    return out;
  }
};
}  // namespace unisecttest::laws

namespace laws_product_test {

RC_GTEST_PROP(UnisectLaws, Products, (std::vector<int> a, std::vector<int> b, std::vector<int> c, int r)) {
  unisectLaws<ListMaybe>(a, b, c);
  alignNilLaws<ListMaybe>(a);
  zipLaws<ListMaybe>(a, b, c);
  repeatLaws<ListMaybe>(a, r);
  indexedLaws<ListMaybe>(a, b);
  irepeatLaws<ListMaybe>(a, r);
  // The unalign laws are checked only on the product of two optionals.
  unalignLaws<MaybeMaybe>(a, b);
}

RC_GTEST_PROP(UnisectLaws, Compositions, (std::vector<int> a, std::vector<int> b, std::vector<int> c, int r)) {
  unisectLaws<ListOfMaybe>(a, b, c);
  alignNilLaws<ListOfMaybe>(a);
  zipLaws<ListOfMaybe>(a, b, c);
  repeatLaws<ListOfMaybe>(a, r);
  indexedLaws<ListOfMaybe>(a, b);
  irepeatLaws<ListOfMaybe>(a, r);
}

}  // namespace laws_product_test
