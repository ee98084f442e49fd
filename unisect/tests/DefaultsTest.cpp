// The class defaults (through two test kinds that each supply one operation
// of every pair), the free functions, the concepts and the re-exports.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <Data/Align.hpp>
#include <Data/Unisect.hpp>
#include <Data/Unisect/Indexed.hpp>
#include <Data/Zip.hpp>

#include "Support.hpp"

using namespace unisecttest;
namespace I = Data::Unisect::Internal;
namespace U = Data::Unisect;

// Two kinds over lists. LeftK supplies align, unalign, zip and unzip and
// takes the other operation of each pair from the defaults; RightK supplies
// alignWith, unalignWith, zipWith and unzipWith. Both take every indexed
// operation from the defaults.
struct LeftK {
  // LeftK names the plain list as its container, so each operation it gets from the defaults can
  // be checked against the list's own operation on the same values.
  template <class A>
  using Apply = List<A>;
};
// RightK has the same container as LeftK; it is a distinct type so that it can supply the other
// operation of each pair.
struct RightK {
  template <class A>
  using Apply = List<A>;
};

namespace {
// Unalignment of a list: the left values and the right values, in order.
template <class A, class B>
std::pair<List<A>, List<B>> splitThese(const List<These<A, B>>& ts) {
  // Values are collected in input order, and a These holding both values adds one to each side:
  // [This 1, These 2 3, That 4] splits into ([1, 2], [3, 4]).
  std::vector<A> as;
  std::vector<B> bs;
  for (const auto& t : ts) {
    if (t.hasHere()) as.push_back(t.here());
    if (t.hasThere()) bs.push_back(t.there());
  }
  // The whole input is walked before the two lists are built.
  return {Platform::fromRange(as), Platform::fromRange(bs)};
}
}  // namespace

namespace Data::Functor {
// Both kinds reuse the list's mapping by inheriting its instance, which fits because their Apply
// is the list itself.
template <>
struct Functor<LeftK> : Functor<ListK> {};
template <>
struct Functor<RightK> : Functor<ListK> {};
}  // namespace Data::Functor
namespace Data::Functor::WithIndex {
template <>
struct FunctorWithIndex<LeftK> : FunctorWithIndex<ListK> {};
template <>
struct FunctorWithIndex<RightK> : FunctorWithIndex<ListK> {};
}  // namespace Data::Functor::WithIndex

namespace Data::Unisect::Internal {
// Only align is written, forwarding to the list; UnisectDefaults, given this class as its second
// argument, supplies alignWith from it.
template <>
struct Unisect<LeftK> : UnisectDefaults<LeftK, Unisect<LeftK>> {
  template <class A, class B>
  static auto align(const List<A>& a, const List<B>& b) {
    return Unisect<ListK>::align(a, b);
  }
};
// unalign is the split above; unalignWith comes from UnalignDefaults.
template <>
struct Unalign<LeftK> : UnalignDefaults<LeftK, Unalign<LeftK>> {
  template <class A, class B>
  static auto unalign(const List<These<A, B>>& ts) {
    return splitThese(ts);
  }
};
template <>
struct Zip<LeftK> : ZipDefaults<LeftK, Zip<LeftK>> {
  template <class A, class B>
  static auto zip(const List<A>& a, const List<B>& b) {
    return Zip<ListK>::zip(a, b);
  }
};
// Both kinds forward repeat to the list themselves, so of the repeat operations only irepeat comes
// from the defaults.
template <>
struct Repeat<LeftK> : RepeatDefaults<LeftK, Repeat<LeftK>> {
  template <class A>
  static auto repeat(const A& x) {
    return Repeat<ListK>::repeat(x);
  }
};
template <>
struct Unzip<LeftK> : UnzipDefaults<LeftK, Unzip<LeftK>> {
  template <class A, class B>
  static auto unzip(const List<std::pair<A, B>>& ps) {
    return Unzip<ListK>::unzip(ps);
  }
};
// The indexed classes have empty bodies, so every indexed operation is the default one.
template <>
struct UnisectWithIndex<LeftK> : UnisectWithIndexDefaults<LeftK, UnisectWithIndex<LeftK>> {};
template <>
struct ZipWithIndex<LeftK> : ZipWithIndexDefaults<LeftK, ZipWithIndex<LeftK>> {};
template <>
struct RepeatWithIndex<LeftK> : RepeatWithIndexDefaults<LeftK, RepeatWithIndex<LeftK>> {};

// The mirror of LeftK: each class writes the With form and takes the plain form from its defaults.
template <>
struct Unisect<RightK> : UnisectDefaults<RightK, Unisect<RightK>> {
  template <class G, class A, class B>
  static auto alignWith(const G& g, const List<A>& a, const List<B>& b) {
    return Unisect<ListK>::alignWith(g, a, b);
  }
};
template <>
struct Unalign<RightK> : UnalignDefaults<RightK, Unalign<RightK>> {
  template <class G, class C>
  static auto unalignWith(const G& g, const List<C>& cs) {
    // g turns each element into a These, and the split then sends each value to its side.
    return splitThese(Platform::map(g, cs));
  }
};
template <>
struct Zip<RightK> : ZipDefaults<RightK, Zip<RightK>> {
  template <class G, class A, class B>
  static auto zipWith(const G& g, const List<A>& a, const List<B>& b) {
    return Zip<ListK>::zipWith(g, a, b);
  }
};
template <>
struct Repeat<RightK> : RepeatDefaults<RightK, Repeat<RightK>> {
  template <class A>
  static auto repeat(const A& x) {
    return Repeat<ListK>::repeat(x);
  }
};
template <>
struct Unzip<RightK> : UnzipDefaults<RightK, Unzip<RightK>> {
  template <class G, class C>
  static auto unzipWith(const G& g, const List<C>& cs) {
    return Unzip<ListK>::unzipWith(g, cs);
  }
};
template <>
struct UnisectWithIndex<RightK> : UnisectWithIndexDefaults<RightK, UnisectWithIndex<RightK>> {};
template <>
struct ZipWithIndex<RightK> : ZipWithIndexDefaults<RightK, ZipWithIndex<RightK>> {};
template <>
struct RepeatWithIndex<RightK> : RepeatWithIndexDefaults<RightK, RepeatWithIndex<RightK>> {};
}  // namespace Data::Unisect::Internal

namespace defaults_test {

// Every class is checked by its concept.
static_assert(I::IsRepeatWithIndex<LeftK> && I::IsUnalign<LeftK> && I::IsUnzip<LeftK>);
static_assert(I::IsRepeatWithIndex<RightK> && I::IsUnalign<RightK> && I::IsUnzip<RightK>);
// The list and the zip list satisfy every class checked here.
static_assert(I::IsAlign<ListK> && I::IsUnzip<ListK> && I::IsRepeatWithIndex<ListK>);
static_assert(I::IsAlign<Control::Applicative::ZipListK> && I::IsUnzip<Control::Applicative::ZipListK> &&
              I::IsRepeatWithIndex<Control::Applicative::ZipListK>);
// Non-empty lists, sequences and trees satisfy only some classes; the negative asserts below
// record which ones they lack.
static_assert(I::IsUnzip<Data::List::NonEmpty::NonEmptyK> && I::IsRepeatWithIndex<Data::List::NonEmpty::NonEmptyK>);
static_assert(I::IsAlign<Data::Sequence::SeqK> && I::IsUnzip<Data::Sequence::SeqK> &&
              I::IsZipWithIndex<Data::Sequence::SeqK>);
static_assert(I::IsRepeat<Data::Tree::TreeK> && I::IsUnzip<Data::Tree::TreeK>);

// A kind without an implementation is not an error to ask about: the concept
// is false, for a kind nothing knows and for the classes a kind leaves out.
struct UnknownK {
  // No class is specialized for UnknownK here, and each concept over it is false rather than a
  // compile error.
  template <class A>
  using Apply = std::vector<A>;
};
static_assert(!I::IsUnisect<UnknownK> && !I::IsZip<UnknownK> && !I::IsRepeatWithIndex<UnknownK> &&
              !I::IsUnalign<UnknownK> && !I::IsUnzip<UnknownK>);
static_assert(!I::IsUnalign<ListK> && !I::IsAlign<Data::List::NonEmpty::NonEmptyK> &&
              !I::IsRepeat<Data::Sequence::SeqK> && !I::IsRepeatWithIndex<Data::Sequence::SeqK> &&
              !I::IsAlign<Data::Tree::TreeK> && !I::IsUnisectWithIndex<Data::Tree::TreeK>);

// Each operation is called through kind K and again without a kind on the same lists, and the two
// results must be equal for any generated inputs.
template <class K>
void checkDefaultsAgainstTheList(const std::vector<int>& xv, const std::vector<int>& yv) {
  List<int> xs = Platform::fromRange(xv), ys = Platform::fromRange(yv);
  using TI = These<int, int>;
  auto tag = [](const TI& t) {
    // Gives each alignment case its own value: These(5, 3) becomes 2, This 5 becomes 5 and That 3
    // becomes -3.
    return t.isThese() ? Int{t.here()} - t.there() : t.hasHere() ? Int{t.here()} : -Int{t.there()};
  };
  RC_ASSERT(I::align<K>(xs, ys) == I::align(xs, ys));
  RC_ASSERT(I::alignWith<K>(tag, xs, ys) == I::alignWith(tag, xs, ys));
  RC_ASSERT(I::zip<K>(xs, ys) == I::zip(xs, ys));
  RC_ASSERT(I::zipWith<K>(std::plus<Int>{}, xs, ys) == I::zipWith(std::plus<Int>{}, xs, ys));
  // The pairs are made by the list's zip, so both unzips get the same input.
  auto pairs = I::zip(xs, ys);
  RC_ASSERT(I::unzip<K>(pairs) == I::unzip(pairs));
  // Splits each value into quotient and remainder by 2: 7 gives (3, 1), and -3 gives (-1, -1)
  // because C++ division truncates toward zero.
  auto half = [](int x) { return std::pair<int, int>(x / 2, x % 2); };
  RC_ASSERT(I::unzipWith<K>(half, xs) == I::unzipWith(half, xs));
  // Alignment, then unalignment, gives back both sides.
  RC_ASSERT(I::unalign<K>(I::align(xs, ys)) == std::pair(xs, ys));
  // Odd values go left and even values right, so [1, 2, 3] unaligns to ([1, 3], [2]); the expected
  // pair is computed by splitThese on the same mapping.
  RC_ASSERT(I::unalignWith<K>([](int x) { return x % 2 ? TI(This(x)) : TI(That(x)); }, xs) ==
            splitThese(Platform::map([](int x) { return x % 2 ? TI(This(x)) : TI(That(x)); }, xs)));
  // The indexed defaults match the list's own operations.
  auto itag = [](Int i, const TI& t) { return i * 1000 + (t.isThese() ? 1 : 0); };
  // The index times 1000, plus 1 where both sides have a value: a shared position at index 2 gives
  // 2001.
  RC_ASSERT(I::ialignWith<K>(itag, xs, ys) == I::ialignWith(itag, xs, ys));
  auto iz = [](Int i, int x, int y) { return i + Int{x} * y; };
  RC_ASSERT(I::izipWith<K>(iz, xs, ys) == I::izipWith(iz, xs, ys));
  // irepeat is unbounded, so only the first five values are compared: 0, 7, 14, 21, 28.
  RC_ASSERT(firstN(5, I::irepeat<K>([](Int i) { return i * 7; })) == firstN(5, I::irepeat<ListK>([](Int i) { return i * 7; })));
}

// rapidcheck generates the vectors, including empty ones and ones of unequal length.
RC_GTEST_PROP(UnisectDefaults, LeftSuppliedOperationsAgreeWithTheList, (std::vector<int> xs, std::vector<int> ys)) {
  checkDefaultsAgainstTheList<LeftK>(xs, ys);
}
RC_GTEST_PROP(UnisectDefaults, RightSuppliedOperationsAgreeWithTheList, (std::vector<int> xs, std::vector<int> ys)) {
  checkDefaultsAgainstTheList<RightK>(xs, ys);
}

TEST(UnisectDefaults, IzipWithLeavesThePairsUnexamined) {
  // The function ignores both deferred arguments; the result has three positions, the shorter
  // length, and no element of booms is forced.
  auto r = I::izipWith<LeftK>([](Int i, const Lazy<int>&, const Lazy<int>&) { return i; }, booms(3), booms(4));
  EXPECT_EQ(Platform::toVector(r), (std::vector<Int>{0, 1, 2}));
}

TEST(UnisectDefaults, IrepeatCallsOncePerUsedPosition) {
  // The unary plus turns each captureless lambda into a function pointer, so both runs share one
  // type in the initializer list.
  for (auto run : {+[](std::vector<Int>* calls) {
                     return I::irepeat<LeftK>([calls](Int i) {
                       calls->push_back(i);
                       return i;
                     });
                   },
                   +[](std::vector<Int>* calls) {
                     return I::irepeat<RightK>([calls](Int i) {
                       calls->push_back(i);
                       return i;
                     });
                   }}) {
    std::vector<Int> calls;
    List<Int> xs = run(&calls);
    // Walking two tails reaches the third cell without calling the function.
    List<Int> third = xs.tail().tail();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(third.head(), 2);
    // The second head reuses the first result, so position 2 is computed once; position 0 is
    // computed only on its first use, giving the call order 2, 0.
    EXPECT_EQ(third.head(), 2);
    EXPECT_EQ(xs.head(), 0);
    EXPECT_EQ(calls, (std::vector<Int>{2, 0}));
  }
}

TEST(UnisectDefaults, ClassNames) {
  EXPECT_EQ(I::classRep<I::Unisect>.name, "Unisect");
  EXPECT_EQ(I::classRep<I::Unzip>.name, "Unzip");
  EXPECT_EQ(I::classRep<I::RepeatWithIndex>.name, "RepeatWithIndex");
  EXPECT_EQ(I::classRep<I::Align>.module, "Data.Unisect.Internal");
}

// ---------------------------------------------------------------------------
// Free functions.

using MI = std::optional<int>;

TEST(FreeFunctions, SalignCombinesCommonPositions) {
  using S = std::vector<std::string>;
  List<std::string> a1{"a1"}, a12{"a1", "a2"}, b12{"b1", "b2"};
  // Values at a shared position are concatenated, "a1" with "b1"; a position only one side has
  // keeps its value, so "b2" stands alone.
  EXPECT_EQ(Platform::toVector(Data::Align::salign(a1, b12)), (S{"a1b1", "b2"}));
  EXPECT_EQ(Platform::toVector(Data::Align::salign(a12, List<std::string>{})), (S{"a1", "a2"}));
  EXPECT_EQ(U::salign(Data::Sequence::Seq<std::string>{"x"}, Data::Sequence::Seq<std::string>{"y", "z"}),
            (Data::Sequence::Seq<std::string>{"xy", "z"}));
}

// Both values of a position fail: the left one is forced first, so its
// failure surfaces, in every kind.
TEST(FreeFunctions, SalignForcesTheLeftValueFirst) {
  auto failing = [](const char* what) {
    // A deferred string that raises what only when forced.
    return Lazy<std::string>::defer([what]() -> std::string { throw std::runtime_error(what); });
  };
  const List<std::string> l = List<std::string>::cons(failing("left"), {});
  const List<std::string> r = List<std::string>::cons(failing("right"), {});
  // Forcing the head combines the two values; the left one is forced first, so its message is the
  // one seen.
  EXPECT_EQ(raisedText([&] { (void)U::salign(l, r).head(); }), "left");
  const Data::Sequence::Seq<std::string> sl = Data::Sequence::Seq<std::string>::fromLazies({failing("left")});
  const Data::Sequence::Seq<std::string> sr = Data::Sequence::Seq<std::string>::fromLazies({failing("right")});
  EXPECT_EQ(raisedText([&] { (void)U::salign(sl, sr).index(0); }), "left");
}

TEST(FreeFunctions, PadZip) {
  using P = std::pair<MI, MI>;
  // The missing side of each position is an empty optional, and the result is as long as the
  // longer list.
  EXPECT_EQ(Platform::toVector(Data::Align::padZip(List<int>{1}, List<int>{})), (std::vector<P>{{1, {}}}));
  EXPECT_EQ(Platform::toVector(Data::Align::padZip(List<int>{}, List<int>{10})), (std::vector<P>{{{}, 10}}));
  EXPECT_EQ(Platform::toVector(Data::Align::padZip(List<int>{1, 2}, List<int>{10})),
            (std::vector<P>{{1, 10}, {2, {}}}));
  // With 0 in place of a missing value, (1, 3) gives 13 and (2, none) gives 20.
  auto w = Data::Align::padZipWith([](MI a, MI b) { return a.value_or(0) * 10 + b.value_or(0); }, List<int>{1, 2},
                                   List<int>{3});
  EXPECT_EQ(Platform::toVector(w), (std::vector<int>{13, 20}));
  // A pair is computed when it is used: the spine is walked without it, and a
  // function that ignores both optionals never examines the position.
  auto failing = Data::Align::padZip(booms(2), List<int>{4});
  // The spine has two positions, the longer length, and is counted without forcing any pair;
  // forcing the first pair raises.
  EXPECT_EQ(Platform::length(failing), 2);
  EXPECT_THROW((void)failing.head(), std::runtime_error);
  // Three results, from the longer input, each 1 without either optional being forced.
  auto ignoring = Data::Align::padZipWith([](const Lazy<MI>&, const Lazy<MI>&) { return 1; }, booms(2), booms(3));
  EXPECT_EQ(Platform::toVector(ignoring), (std::vector<int>{1, 1, 1}));
}

TEST(FreeFunctions, LpadAndRpadZip) {
  using L = std::pair<MI, int>;
  using R = std::pair<int, MI>;
  // lpadZip keeps every position of its second list and pads the first; rpadZip keeps every
  // position of its first list and pads the second. For {1, 2, 3} and {10}, lpad gives one pair
  // and rpad three.
  struct Case {
    std::vector<int> xs, ys;
    std::vector<L> lpad;
    std::vector<R> rpad;
  };
  for (const Case& c : {Case{{1, 2, 3}, {10}, {{1, 10}}, {{1, 10}, {2, {}}, {3, {}}}},
                        Case{{1}, {10, 20}, {{1, 10}, {{}, 20}}, {{1, 10}}},
                        Case{{1, 2}, {}, {}, {{1, {}}, {2, {}}}}, Case{{}, {7}, {{{}, 7}}, {}},
                        Case{{}, {}, {}, {}}}) {
    EXPECT_EQ(Platform::toVector(Data::Align::lpadZip(c.xs, c.ys)), c.lpad);
    EXPECT_EQ(Platform::toVector(Data::Align::rpadZip(c.xs, c.ys)), c.rpad);
  }
  // Argument order: the optional side is the one that may run out.
  auto l = Data::Align::lpadZipWith([](MI x, char y) { return std::to_string(x.value_or(0)) + y; }, List<int>{1},
                                    List<char>{'a', 'b'});
  // The first list runs out after 1, so the second position has 0 in place of x, giving "0b".
  EXPECT_EQ(Platform::toVector(l), (std::vector<std::string>{"1a", "0b"}));
  auto r = Data::Align::rpadZipWith([](char x, MI y) { return x + std::to_string(y.value_or(0)); },
                                    List<char>{'a', 'b'}, List<int>{1});
  EXPECT_EQ(Platform::toVector(r), (std::vector<std::string>{"a1", "b0"}));
}

TEST(FreeFunctions, PaddedZipsStopWithTheKeptSide) {
  // The kept side is finite and the dropped side unbounded: the result ends.
  auto l = Data::Align::lpadZip(naturals(), List<int>{5, 6});
  // naturals is unbounded, but the kept side has two values, so the result ends after two pairs.
  EXPECT_EQ(Platform::toVector(l), (std::vector<std::pair<std::optional<Int>, int>>{{0, 5}, {1, 6}}));
  auto r = Data::Align::rpadZip(List<int>{5}, naturals());
  EXPECT_EQ(Platform::toVector(r), (std::vector<std::pair<int, std::optional<Int>>>{{5, 0}}));
  // The kept side unbounded: consumed lazily past the end of the other.
  auto u = Data::Align::lpadZip(List<int>{1}, naturals());
  // The kept side is unbounded here, so only three pairs are taken; after the first, the left side
  // is empty.
  EXPECT_EQ(firstN(3, u), (std::vector<std::pair<MI, Int>>{{1, 0}, {{}, 1}, {{}, 2}}));
  // The kept side is examined first at each position.
  std::vector<std::string> log;
  // traced logs each examined cell; the emptiness check examines only the kept side's first cell,
  // "y0", and, finding it empty, never looks at x.
  auto e = Data::Align::lpadZip(traced(log, "x", std::vector<int>{1}), traced(log, "y", std::vector<int>{}));
  EXPECT_TRUE(e.null());
  EXPECT_EQ(log, (std::vector<std::string>{"y0"}));
}

TEST(FreeFunctions, UnzipDefaultSplitsEachHalfOnItsOwn) {
  auto [as, bs] = U::unzipDefault(List<std::pair<int, char>>{{1, 'a'}, {2, 'b'}, {3, 'c'}});
  EXPECT_EQ(Platform::toVector(as), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Platform::toVector(bs), (std::vector<char>{'a', 'b', 'c'}));
  // A single-node tree splits into two single-node trees, one for each half of its pair.
  auto [ts, us] = U::unzipDefault(Data::Tree::Node(std::pair<int, int>(1, 2), {}));
  EXPECT_EQ(ts, Data::Tree::Node(1, {}));
  EXPECT_EQ(us, Data::Tree::Node(2, {}));
}

TEST(ReExports, ModulesOfferTheirNames) {
  List<int> xs{1, 2}, ys{3};
  EXPECT_EQ(Data::Align::align(xs, ys), U::align(xs, ys));
  EXPECT_EQ(Data::Zip::zip(xs, ys), I::zip(xs, ys));
  // repeat is unbounded, so only two values are taken.
  EXPECT_EQ(firstN(2, Data::Zip::repeat<ListK>(1)), (std::vector<int>{1, 1}));
  // ys has one element, so the zip has one position, at index 0.
  EXPECT_EQ(Data::Unisect::Indexed::izipWith([](Int i, int, int) { return i; }, xs, ys), (List<Int>{0}));
  // nil for the list kind is the empty list.
  EXPECT_TRUE((Data::Align::nil<ListK, int>().null()));
}

}  // namespace defaults_test
