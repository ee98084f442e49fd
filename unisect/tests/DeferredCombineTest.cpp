// Deferred operands: products and compositions examine their operands as
// their component kinds do, and the position-wise folds zip each operand
// with the deferred fold of the rest.
#include <gtest/gtest.h>

#include <functional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <Data/Functor/Compose.hpp>
#include <Data/Functor/Product.hpp>
#include <Data/HashMap.hpp>
#include <Data/Maybe.hpp>
#include <Data/Unisect.hpp>
#include <Data/Zip.hpp>

#include "Heap.hpp"
#include "Support.hpp"

namespace deferred_combine_test {
namespace {
// A count whose combination adds and counts how often it runs.
struct Tally {
  Platform::Int v;
  friend bool operator==(Tally, Tally) = default;
};
int tallyCombines = 0;
}  // namespace
}  // namespace deferred_combine_test

template <>
struct Data::Semigroup::Semigroup<deferred_combine_test::Tally> {
  static deferred_combine_test::Tally combine(deferred_combine_test::Tally a, deferred_combine_test::Tally b) {
    ++deferred_combine_test::tallyCombines;
    return {a.v + b.v};
  }
};
template <>
struct Data::Monoid::Monoid<deferred_combine_test::Tally> {
  static deferred_combine_test::Tally mempty() { return {0}; }
  static deferred_combine_test::Tally mappend(deferred_combine_test::Tally a, deferred_combine_test::Tally b) {
    ++deferred_combine_test::tallyCombines;
    return {a.v + b.v};
  }
};

namespace deferred_combine_test {

using namespace unisecttest;
namespace U = Data::Unisect;
namespace Z = Data::Zip;
using Data::Functor::Compose::Compose;
using Data::Functor::Product::Pair;
using Data::Functor::Product::Product;
using Data::Maybe::Just;
using Data::Maybe::Maybe;
using Data::Maybe::MaybeK;
using Z::Zippy;

namespace {

// A deferred value that raises `what` when it is used.
template <class T>
Lazy<T> failing(const char* what) {
  return Lazy<T>::defer([what]() -> T { throw std::runtime_error(what); });
}

// A list whose cells from the n-th on raise "rest" when examined.
template <class T>
List<T> thenFailing(std::vector<Lazy<T>> xs) {
  List<T> acc = List<T>::lazily([]() -> List<T> { throw std::runtime_error("rest"); });
  for (auto it = xs.rbegin(); it != xs.rend(); ++it) acc = List<T>::cons(*it, acc);
  return acc;
}

using PU = std::pair<Int, Platform::Unit>;

}  // namespace

// ---------------------------------------------------------------------------
// A deferred operand is forced only where the kind's zip examines it.

TEST(DeferredOperand, ForcedWhereTheZipExaminesIt) {
  auto plus = [](int a, int b) { return a + b; };
  const auto badMaybe = failing<Maybe<int>>("operand");
  EXPECT_TRUE(U::zipWith(plus, Maybe<int>(), badMaybe).isNothing());
  EXPECT_TRUE(U::zip(Maybe<int>(), badMaybe).isNothing());
  EXPECT_EQ(raisedText([&] { (void)U::zipWith(plus, Just(1), badMaybe); }), "operand");
  EXPECT_EQ(U::zipWith(plus, Just(1), Lazy<Maybe<int>>::value(Just(2))), Just(3));
  // A list zip examines nothing at once; its first cell needs the operand
  // only when the first list has a cell.
  const auto badList = failing<List<int>>("operand");
  EXPECT_TRUE(U::zipWith(plus, List<int>{}, badList).null());
  const auto z = U::zipWith(plus, List<int>{1}, badList);
  EXPECT_EQ(raisedText([&] { (void)z.null(); }), "operand");
  EXPECT_EQ(Platform::toVector(U::zipWith(plus, List<int>{1, 2}, Lazy<List<int>>::value(List<int>{10}))),
            (std::vector<int>{11}));
}

// ---------------------------------------------------------------------------
// Products and compositions zip as their component kinds do.

// The first side is a Nothing: an optional zip gives Nothing without
// examining the other side, whichever form of zip runs.
TEST(DeferredProduct, ZipsLeaveWhatTheComponentZipDoesNotExamine) {
  using PM = Product<MaybeK, MaybeK, int>;
  const PM p{Lazy<Maybe<int>>::value(Maybe<int>()), Lazy<Maybe<int>>::value(Just(1))};
  const PM q{failing<Maybe<int>>("first"), Lazy<Maybe<int>>::value(Just(2))};
  auto plus = [](int a, int b) { return a + b; };
  auto sided = [](const auto& s, int a, int b) { return (s.isLeft() ? 100 : 200) + a + b; };
  EXPECT_TRUE(U::zip(p, q).first.get().isNothing());
  EXPECT_TRUE(U::zipWith(plus, p, q).first.get().isNothing());
  EXPECT_TRUE(U::izipWith(sided, p, q).first.get().isNothing());
  EXPECT_EQ(U::zipWith(plus, p, q).second.get(), Just(3));
  EXPECT_EQ(U::izipWith(sided, p, q).second.get(), Just(203));
  // A Just on the first side examines the second.
  const PM r{Lazy<Maybe<int>>::value(Just(1)), Lazy<Maybe<int>>::value(Just(1))};
  EXPECT_EQ(raisedText([&] { (void)U::zipWith(plus, r, q).first.get(); }), "first");
}

// [Nothing] zipped with [⊥] is [Nothing]: the outer list zip, then the
// inner optional zip, which does not examine ⊥.
TEST(DeferredCompose, InnerZipExaminesAsTheInnerKind) {
  using CM = Compose<ListK, MaybeK, int>;
  const CM x{List<Maybe<int>>{Maybe<int>()}};
  const CM y{List<Maybe<int>>::cons(failing<Maybe<int>>("inner"), {})};
  auto plus = [](int a, int b) { return a + b; };
  auto at = [](const PU& i, int a, int b) { return i.first + a + b; };
  EXPECT_EQ(Platform::toVector(U::zip(x, y).getCompose), (std::vector<Maybe<std::pair<int, int>>>{{}}));
  EXPECT_EQ(Platform::toVector(U::zipWith(plus, x, y).getCompose), (std::vector<Maybe<int>>{{}}));
  EXPECT_EQ(Platform::toVector(U::izipWith(at, x, y).getCompose), (std::vector<Maybe<Int>>{{}}));
  const CM j{List<Maybe<int>>{Just(1)}};
  EXPECT_EQ(raisedText([&] { (void)Platform::toVector(U::zipWith(plus, j, y).getCompose); }), "inner");
}

// With hash maps inside, the right map is evaluated first.
TEST(DeferredProduct, HashMapSidesEvaluateTheRightMapFirst) {
  using H = Data::HashMap::HashMap<int, int>;
  using HK = Data::Functor::KindOfT<H>;
  using PH = Product<HK, HK, int>;
  const PH p{failing<H>("left"), failing<H>("left")};
  const PH q{failing<H>("right"), failing<H>("right")};
  auto plus = [](int a, int b) { return a + b; };
  EXPECT_EQ(raisedText([&] { (void)U::zip(p, q).first.get(); }), "right");
  EXPECT_EQ(raisedText([&] { (void)U::zipWith(plus, p, q).second.get(); }), "right");
  EXPECT_EQ(raisedText([&] { (void)U::izipWith([](const auto&, int a, int b) { return a + b; }, p, q).first.get(); }),
            "right");
  using CH = Compose<ListK, HK, int>;
  const CH x{List<H>::cons(failing<H>("left"), {})}, y{List<H>::cons(failing<H>("right"), {})};
  EXPECT_EQ(raisedText([&] { (void)U::zipWith(plus, x, y).getCompose.head(); }), "right");
}

// Each side of a product alignment is the side kind's alignment: a list
// alignment examines its second list first, an optional one its first.
TEST(DeferredProduct, AlignmentsExamineEachSideAsItsKind) {
  using PL = Product<ListK, MaybeK, int>;
  const PL p{failing<List<int>>("left list"), failing<Maybe<int>>("left maybe")};
  const PL q{failing<List<int>>("right list"), failing<Maybe<int>>("right maybe")};
  auto h = [](const Lazy<TI>&) { return 0; };
  auto ih = [](const auto&, const Lazy<TI>&) { return 0; };
  struct Case {
    const char* name;
    std::function<void(bool)> use;  // true: the list side, false: the optional side
  };
  const Case cases[] = {
      {"align", [&](bool l) { l ? (void)U::align(p, q).first.get().null() : (void)U::align(p, q).second.get(); }},
      {"alignWith", [&](bool l) { l ? (void)U::alignWith(h, p, q).first.get().null() : (void)U::alignWith(h, p, q).second.get(); }},
      {"ialignWith",
       [&](bool l) { l ? (void)U::ialignWith(ih, p, q).first.get().null() : (void)U::ialignWith(ih, p, q).second.get(); }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(raisedText([&] { c.use(true); }), "right list") << c.name;
    EXPECT_EQ(raisedText([&] { c.use(false); }), "left maybe") << c.name;
  }
}

// The unzip of a composition is one deferred outer unzip shared by both
// halves: nothing is examined and h is not called until a half is used, and
// h runs once per element however many halves are used.
TEST(DeferredCompose, UnzipIsDeferredAndSharedByBothHalves) {
  using CL = Compose<ListK, ListK, std::pair<int, int>>;
  const CL bad{List<List<std::pair<int, int>>>::lazily([]() -> List<List<std::pair<int, int>>> {
    throw std::runtime_error("outer");
  })};
  auto [b1, b2] = U::unzip(bad);
  EXPECT_EQ(raisedText([&] { (void)b1.getCompose.null(); }), "outer");
  EXPECT_EQ(raisedText([&] { (void)b2.getCompose.null(); }), "outer");

  int calls = 0;
  auto split = [&calls](int c) {
    ++calls;
    return std::pair(c, -c);
  };
  using CI = Compose<ListK, ListK, int>;
  const CI x{List<List<int>>{{1, 2}, {3}}};
  auto [l, r] = U::unzipWith(split, x);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Platform::toVector(l.getCompose), (std::vector<List<int>>{{1, 2}, {3}}));
  EXPECT_EQ(Platform::toVector(r.getCompose), (std::vector<List<int>>{{-1, -2}, {-3}}));
  EXPECT_EQ(calls, 3);
}

// ---------------------------------------------------------------------------
// The position-wise folds.

using ZM = Zippy<MaybeK, std::string>;
using ZT = Zippy<MaybeK, Tally>;
using ZLT = Zippy<ListK, Tally>;
using NE = NonEmpty<ZM>;

// The folds at the wrappers' element types.
template <class R>
ZM mconcatM(R&& xs) {
  return Z::mconcat<MaybeK, std::string>(std::forward<R>(xs));
}
template <class R>
ZT mconcatT(R&& xs) {
  return Z::mconcat<MaybeK, Tally>(std::forward<R>(xs));
}
template <class R>
ZLT mconcatL(R&& xs) {
  return Z::mconcat<ListK, Tally>(std::forward<R>(xs));
}

// A Nothing operand ends the fold: the operands and the cells after it are
// not examined, and no element is combined.
TEST(DeferredFolds, NothingEndsTheFold) {
  const auto nothing = Lazy<ZM>::value(ZM{Maybe<std::string>()});
  const auto a = Lazy<ZM>::value(ZM{Just(std::string("a"))});
  const auto bad = failing<ZM>("operand");
  EXPECT_TRUE(Z::sconcat(NE{nothing, thenFailing<ZM>({a})}).getZippy.isNothing());
  EXPECT_TRUE(Z::sconcat(NE{a, thenFailing<ZM>({nothing, a})}).getZippy.isNothing());
  EXPECT_TRUE(mconcatM(List<ZM>::cons(nothing, List<ZM>::cons(bad, {}))).getZippy.isNothing());
  EXPECT_TRUE(mconcatM(thenFailing<ZM>({a, a, nothing})).getZippy.isNothing());
  // sconcat examines the rest before each operand, mconcat each operand
  // before the rest after it.
  EXPECT_EQ(raisedText([&] { (void)Z::sconcat(NE{a, thenFailing<ZM>({a})}); }), "rest");
  EXPECT_EQ(raisedText([&] { (void)Z::sconcat(NE{a, thenFailing<ZM>({nothing})}); }), "rest");
  EXPECT_EQ(raisedText([&] { (void)mconcatM(List<ZM>::cons(a, List<ZM>::cons(bad, {}))); }),
            "operand");
  // Without a Nothing, the combination of them all, computed when used.
  tallyCombines = 0;
  const auto z = mconcatT(std::vector<ZT>{ZT{Just(Tally{1})}, ZT{Just(Tally{2})}});
  EXPECT_EQ(tallyCombines, 0);
  EXPECT_EQ(z.getZippy, Just(Tally{3}));
}

// Over an unbounded operand list a fold returns once its answer is known.
TEST(DeferredFolds, UnboundedOperandsStopAtTheAnswer) {
  auto maybes = std::views::iota(0) | std::views::transform([](int i) {
                  return i == 5 ? ZT{Maybe<Tally>()} : ZT{Just(Tally{i})};
                });
  EXPECT_TRUE(mconcatT(maybes).getZippy.isNothing());
  EXPECT_TRUE(Z::sconcat(NonEmpty<ZT>{ZT{Just(Tally{1})}, Platform::fromRange(maybes)}).getZippy.isNothing());
  // Lists: an empty operand ends every position; the result is built at once
  // and examines no operand until it is used.
  auto lists = std::views::iota(0) | std::views::transform([](int i) {
                 return i == 3 ? ZLT{List<Tally>{}} : ZLT{List<Tally>{Tally{i}, Tally{i}}};
               });
  EXPECT_TRUE(mconcatL(lists).getZippy.null());
  EXPECT_TRUE(Z::sconcat(NonEmpty<ZLT>{ZLT{List<Tally>{Tally{1}}}, Platform::fromRange(lists)}).getZippy.null());
}

// mconcat takes any input range of operands: a Platform::List, a
// std::vector, a view that knows no size.
TEST(DeferredFolds, MconcatTakesAnyInputRange) {
  const std::vector<ZLT> ops{ZLT{List<Tally>{Tally{1}, Tally{2}}}, ZLT{List<Tally>{Tally{10}, Tally{20}, Tally{30}}}};
  const std::vector<Tally> want{Tally{11}, Tally{22}};
  EXPECT_EQ(Platform::toVector(mconcatL(ops).getZippy), want);
  EXPECT_EQ(Platform::toVector(mconcatL(Platform::fromRange(ops)).getZippy), want);
  auto all = ops | std::views::filter([](const ZLT&) { return true; });
  EXPECT_EQ(Platform::toVector(mconcatL(all).getZippy), want);
  EXPECT_EQ(firstN(2, mconcatL(List<ZLT>{}).getZippy), (std::vector<Tally>{Tally{0}, Tally{0}}));
}

// 10^6 operands on a small stack: forcing the deferred rests nests no
// frame per operand, for lists (every position of every operand; operands
// read from a view as the fold reaches them, or from a list built at once)
// and for optional values (all Just, or ended by a Nothing at the end).
constexpr Int kOperands = 1000000;
TEST(DeferredFolds, MillionOperandsInConstantStack) {
  heap::onSmallStack([] {
    const auto lists = std::views::iota(Int{0}, kOperands) | std::views::transform([](Int i) { return ZLT{List<Tally>{Tally{1}, Tally{i}}}; });
    std::vector<ZLT> ops;
    for (const ZLT& z : lists) ops.push_back(z);
    const List<ZLT> spine = Platform::fromRange(ops);
    const std::vector<Tally> want{Tally{kOperands}, Tally{(kOperands - 1) * kOperands / 2}};
    EXPECT_EQ(Platform::toVector(mconcatL(lists).getZippy), want);
    EXPECT_EQ(Platform::toVector(Z::sconcat(NonEmpty<ZLT>{spine.head(), spine.tail()}).getZippy), want);

    auto justs = [](bool nothingLast) {
      return std::views::iota(Int{0}, kOperands) | std::views::transform([nothingLast](Int i) {
               return nothingLast && i == kOperands - 1 ? ZT{Maybe<Tally>()} : ZT{Just(Tally{i})};
             });
    };
    EXPECT_TRUE(mconcatT(justs(true)).getZippy.isNothing());
    EXPECT_EQ(mconcatT(justs(false)).getZippy, Just(Tally{(kOperands - 1) * kOperands / 2}));
    const List<ZT> ms = Platform::fromRange(justs(true));
    EXPECT_TRUE(Z::sconcat(NonEmpty<ZT>{ms.head(), ms.tail()}).getZippy.isNothing());
  });
}

}  // namespace deferred_combine_test
