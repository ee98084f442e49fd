// The instances for products and compositions.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <Data/Functor/Compose.hpp>
#include <Data/Functor/Product.hpp>
#include <Data/Maybe.hpp>
#include <Data/Unisect.hpp>

#include "Support.hpp"

namespace product_instance_test {

using namespace unisecttest;
namespace U = Data::Unisect;
using Data::Functor::Compose::Compose;
using Data::Functor::Compose::ComposeK;
using Data::Functor::Product::Pair;
using Data::Functor::Product::Product;
using Data::Functor::Product::ProductK;
using Data::Maybe::Just;
using Data::Maybe::Maybe;
using Data::Maybe::MaybeK;
using Side = Platform::Either<Int, Int>;

// Each component of a Pair is combined only with the same component of the other Pair, by that
// component's own instance. The first lists [1,2] and [3] pad to TI(1,3), This(2), and the second
// lists [7] and [8,9] to TI(7,8), That(9), while zip cuts the second to its one common position.
TEST(ProductInstance, EachSideByItsOwnKind) {
  auto p = Pair(List<int>{1, 2}, List<int>{7});
  auto q = Pair(List<int>{3}, List<int>{8, 9});
  auto a = U::align(p, q);
  EXPECT_EQ(Platform::toVector(a.first.get()), (std::vector<TI>{TI(1, 3), This(2)}));
  EXPECT_EQ(Platform::toVector(a.second.get()), (std::vector<TI>{TI(7, 8), That(9)}));
  auto z = U::zip(p, q);
  EXPECT_EQ(Platform::toVector(z.second.get()), (std::vector<std::pair<int, int>>{{7, 8}}));
  // nil and repeat fill each side by its kind: an empty list beside Nothing, and an endless list
  // of 5 beside Just(5), so the list side is read only through firstN.
  auto n = U::nil<ProductK<ListK, MaybeK>, int>();
  EXPECT_TRUE(n.first.get().null());
  EXPECT_TRUE(n.second.get().isNothing());
  auto r = U::repeat<ProductK<ListK, MaybeK>>(5);
  EXPECT_EQ(firstN(2, r.first.get()), (std::vector<int>{5, 5}));
  EXPECT_EQ(r.second.get(), Just(5));
}

TEST(ProductInstance, IndexesTellTheSidesApart) {
  auto p = Pair(List<int>{1, 2}, List<int>{7});
  // A product's index is Left i for position i of the first component and Right i for the second.
  // The first side gives 100+0+1 and 100+10+4, and the second side's one position gives 200+0+49.
  auto w = U::izipWith([](const Side& s, int x, int y) { return (s.isLeft() ? 100 : 200) + 10 * (s.isLeft() ? s.fromLeft() : s.fromRight()) + x * y; },
                       p, p);
  EXPECT_EQ(Platform::toVector(w.first.get()), (std::vector<Int>{101, 114}));
  EXPECT_EQ(Platform::toVector(w.second.get()), (std::vector<Int>{249}));
  // Here the optional side's index is Right of Unit, mapped to -1, while the list side counts 0,
  // 1, 2 from Left.
  auto g = U::irepeat<ProductK<ListK, MaybeK>>([](const Platform::Either<Int, Platform::Unit>& s) { return s.isLeft() ? s.fromLeft() : -1; });
  EXPECT_EQ(firstN(3, g.first.get()), (std::vector<Int>{0, 1, 2}));
  EXPECT_EQ(g.second.get(), Just(Int{-1}));
}

TEST(ProductInstance, UnalignSplitsEachSideOnce) {
  int calls = 0;
  auto split = [&calls](int c) {
    ++calls;
    return TI(c, -c);
  };
  // split is not run when the halves are built: calls stays 0 until they are compared, then
  // reaches 2, one per component, so each component's split serves both l and r.
  auto [l, r] = U::unalignWith(split, Pair(Just(1), Just(2)));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(l, Pair(Just(1), Just(2)));
  EXPECT_EQ(r, Pair(Just(-1), Just(-2)));
  EXPECT_EQ(calls, 2);
  // A Nothing component stays Nothing in both halves of the unzip.
  auto [a, b] = U::unzip(Pair(Just(std::pair(1, 'a')), Maybe<std::pair<int, char>>()));
  EXPECT_EQ(a, Pair(Just(1), Maybe<int>()));
  EXPECT_EQ(b, Pair(Just('a'), Maybe<char>()));
}

TEST(ComposeInstance, OuterPositionsFirstThenInner) {
  using C = Compose<ListK, ListK, int>;
  C x{List<List<int>>{{1, 2}, {3}}};
  C y{List<List<int>>{{10}}};
  // h marks each tag by its result: a sum for These, the negated value for This and 1000 plus the
  // value for That.
  auto h = [](const TI& t) { return t.isThese() ? t.here() + t.there() : t.isThis() ? -t.here() : 1000 + t.there(); };
  auto a = U::alignWith(h, x, y);
  // The second outer position is on the left only: its elements are tagged This.
  EXPECT_EQ(Platform::toVector(a.getCompose), (std::vector<List<int>>{{11, -2}, {-3}}));
  // zip cuts both levels: one common outer position, and within it [1,2] against [10] leaves one
  // pair.
  EXPECT_EQ(Platform::toVector(U::zip(x, y).getCompose), (std::vector<List<std::pair<int, int>>>{{{1, 10}}}));
  auto r = U::repeat<ComposeK<ListK, MaybeK>>(4);
  EXPECT_EQ(firstN(2, r.getCompose), (std::vector<Maybe<int>>{Just(4), Just(4)}));
  auto [p, q] = U::unzip(Compose<ListK, MaybeK, std::pair<int, char>>{List<Maybe<std::pair<int, char>>>{Just(std::pair(1, 'a'))}});
  EXPECT_EQ(Platform::toVector(p.getCompose), (std::vector<Maybe<int>>{Just(1)}));
  EXPECT_EQ(Platform::toVector(q.getCompose), (std::vector<Maybe<char>>{Just('a')}));
}

// Two inner containers at one outer place that both fail when examined:
// they are examined in the order of the inner kind's alignment (an optional
// value's examines the first first, a list's the second first).
TEST(ComposeInstance, InnerContainersAreExaminedAsTheInnerAlignmentDoes) {
  // outer builds a one-position outer list whose inner container throws what when first forced, so
  // the text caught names the side examined first.
  auto outer = []<class In>(std::type_identity<In>, const char* what) {
    return List<In>::cons(Lazy<In>::defer([what]() -> In { throw std::runtime_error(what); }), {});
  };
  using CM = Compose<ListK, MaybeK, int>;
  using CL = Compose<ListK, ListK, int>;
  using P = std::pair<Int, Int>;
  const CM ml{outer(std::type_identity<Maybe<int>>{}, "left")}, mr{outer(std::type_identity<Maybe<int>>{}, "right")};
  const CL ll{outer(std::type_identity<List<int>>{}, "left")}, lr{outer(std::type_identity<List<int>>{}, "right")};
  EXPECT_EQ(raisedText([&] { (void)U::align(ml, mr).getCompose.head(); }), "left");
  using PU = std::pair<Int, Platform::Unit>;
  // For a list over optional values the index pair is (outer position, Unit), and the indexed form
  // examines the inner containers in the same order as align.
  EXPECT_EQ(raisedText([&] { (void)U::ialignWith([](const PU& ij, const Lazy<TI>&) { return ij.first; }, ml, mr).getCompose.head(); }),
            "left");
  EXPECT_EQ(raisedText([&] { (void)U::align(ll, lr).getCompose.head(); }), "right");
  EXPECT_EQ(raisedText([&] { (void)U::ialignWith([](const P& ij, const Lazy<TI>&) { return ij; }, ll, lr).getCompose.head(); }),
            "right");
}

TEST(ComposeInstance, IndexIsTheOuterAndInnerPair) {
  using C = Compose<ListK, ListK, int>;
  C x{List<List<int>>{{1, 2}, {3}}};
  C y{List<List<int>>{{10}}};
  using P = std::pair<Int, Int>;
  // The index is (outer position, inner position); the left-only inner element 3 still gets (1,
  // 0).
  auto ia = U::ialignWith([](const P& ij, const Lazy<TI>&) { return ij; }, x, y);
  EXPECT_EQ(Platform::toVector(ia.getCompose), (std::vector<List<P>>{{P(0, 0), P(0, 1)}, {P(1, 0)}}));
  // Zipping x with itself: (0,0) gives 0+0+1, (0,1) gives 0+10+4, (1,0) gives 100+0+9.
  auto iz = U::izipWith([](const P& ij, int a, int b) { return ij.first * 100 + ij.second * 10 + a * b; }, x, x);
  EXPECT_EQ(Platform::toVector(iz.getCompose), (std::vector<List<Int>>{{1, 14}, {109}}));
  // Both levels are endless, so only two rows are taken, and the second row, outer index 1, reads
  // 10 and 11.
  auto ir = U::irepeat<ComposeK<ListK, ListK>>([](const P& ij) { return ij.first * 10 + ij.second; });
  auto rows = Platform::toVector(Platform::take(2, ir.getCompose));
  EXPECT_EQ(firstN(2, rows[1]), (std::vector<Int>{10, 11}));
}

}  // namespace product_instance_test
