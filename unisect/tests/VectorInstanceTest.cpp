// alignVectorWith over array families, and the instances for boxed arrays.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <Data/Functor/Compose.hpp>
#include <Data/Functor/Product.hpp>
#include <Data/Unisect.hpp>
#include <Data/Vector.hpp>
#include <Data/Vector/Mutable.hpp>
#include <Data/Vector/Unboxed.hpp>
#include <Data/Zip.hpp>
#include <Platform/Error.hpp>

#include "Support.hpp"

namespace vector_instance_test {

using namespace unisecttest;
namespace U = Data::Unisect;
namespace DV = Data::Vector;
using Data::Unisect::Internal::VectorK;
using DV::Vector;

namespace {

// Reads `v.length` elements starting at `v.offset` in the backing array and forces each one, so a
// slice is read from its own first element and a failing element raises here.
template <class T>
std::vector<T> values(const Vector<T>& v) {
  std::vector<T> out;
  for (Int i = 0; i < v.length; ++i) out.push_back(v.array.index(v.offset + i).get());
  return out;
}

// Builds a boxed array whose elements are the given values in order.
Vector<int> boxed(std::vector<int> xs) { return DV::fromList(xs); }

// An array of n elements, element k failing when used.
Vector<int> failingAt(Int n, Int k) {
  std::vector<Lazy<int>> xs;
  // Only position k holds the failing element `boom()`; every other position i holds i itself, so
  // with k outside [0, n) nothing fails.
  for (Int i = 0; i < n; ++i) xs.push_back(i == k ? boom() : Lazy<int>::value(static_cast<int>(i)));
  return DV::fromList<int>(xs);
}

// Renders an alignment element as text, checking `These` before `This` and treating anything else
// as `That`.
std::string tagOf(const TI& t) {
  if (t.isThese()) return "These " + std::to_string(t.here()) + " " + std::to_string(t.there());
  if (t.isThis()) return "This " + std::to_string(t.here());
  return "That " + std::to_string(t.there());
}

}  // namespace

TEST(BoxedAlign, EveryPositionOfTheLongerArray) {
  struct Case {
    std::vector<int> a, b;
    std::vector<std::string> want;
  };
  // The result has the longer length: {1,2,3} against {10} gives `These` at 0, then `This` for the
  // left's extra positions; the mirrored case gives `That`; two empty arrays give an empty result.
  for (const Case& c : {Case{{1, 2, 3}, {10}, {"These 1 10", "This 2", "This 3"}},
                        Case{{1}, {10, 20, 30}, {"These 1 10", "That 20", "That 30"}}, Case{{}, {}, {}}}) {
    auto r = U::alignWith([](const TI& t) { return tagOf(t); }, boxed(c.a), boxed(c.b));
    EXPECT_EQ(values(r), c.want);
    // Offset 0 and a backing array exactly as long as the result show that the alignment writes a
    // fresh array of its own.
    EXPECT_EQ(r.offset, 0);
    EXPECT_EQ(r.array.size(), static_cast<Int>(c.want.size()));
  }
  // `nil` has no positions, so each element of the other side comes out as `That`.
  EXPECT_EQ(values(U::align(U::nil<VectorK, int>(), boxed({4, 5}))), (std::vector<TI>{That(4), That(5)}));
  EXPECT_EQ((U::nil<VectorK, int>().length), 0);
  // Neither the function nor the elements run while the array is built.
  int calls = 0;
  // Both inputs hold a failing element (position 0 of the first, 1 of the second), yet the length
  // max(2, 3) = 3 is known and `calls` stays 0.
  auto w = U::alignWith(
      [&calls](const TI&) {
        ++calls;
        return 0;
      },
      failingAt(2, 0), failingAt(3, 1));
  EXPECT_EQ(w.length, 3);
  EXPECT_EQ(calls, 0);
  // Aligning arrays whose elements fail still yields length max(2, 1) = 2 without raising.
  EXPECT_EQ(U::align(failingAt(2, 0), failingAt(1, 0)).length, 2);
}

TEST(BoxedAlign, IndexedForms) {
  // The index passed is the result position: {5,6} against {7} gives "0:These 5 7" then "1:This
  // 6".
  auto ia = U::ialignWith([](Int k, const TI& t) { return std::to_string(k) + ":" + tagOf(t); }, boxed({5, 6}), boxed({7}));
  EXPECT_EQ(values(ia), (std::vector<std::string>{"0:These 5 7", "1:This 6"}));
  // `izipWith` stops at the shorter length 2: position 0 gives 0·100 + 1·4 = 4, position 1 gives
  // 100 + 2·5 = 110.
  auto iz = U::izipWith([](Int k, int x, int y) { return k * 100 + x * y; }, boxed({1, 2, 3}), boxed({4, 5}));
  EXPECT_EQ(values(iz), (std::vector<Int>{4, 110}));
}

// An unwritten slot is the uninitialised element to every alignment and
// zip that reads it: using its side raises that element's error.
TEST(BoxedAlign, AnUnwrittenSlotIsTheUninitialisedElement) {
  // The exact text the uninitialised element raises; each case below must match it.
  const std::string uninitialised =
      "Data.Vector.Mutable: uninitialised element. If you are trying to compact a vector, use the "
      "'Data.Vector.force' function to remove uninitialised elements from the underlying array.";
  const auto mv = Data::Vector::Mutable::new_<int>(3);
  Data::Vector::Mutable::write(mv, 0, 4);
  Data::Vector::Mutable::write(mv, 2, 6);
  // Freezing without writing position 1 leaves a hole there, while positions 0 and 2 hold 4 and 6.
  const Vector<int> holes = DV::unsafeFreeze(mv);  // element 1 unwritten
  const Vector<int> four = boxed({1, 2, 3, 4});
  const Vector<int> one = boxed({1});
  const auto here = [](const TI& t) { return t.here(); };
  const auto there = [](const TI& t) { return t.there(); };
  // Every case reads position 1 of its result, which draws on the unwritten slot of `holes`. The
  // "alone" cases pair `holes` with the one-element array, so position 1 is `This` or `That` and
  // takes its value from `holes` only.
  const std::vector<std::pair<const char*, std::function<int()>>> cases{
      {"align", [&] { return U::align(holes, four).array.index(1).get().here(); }},
      {"align, right side", [&] { return U::align(four, holes).array.index(1).get().there(); }},
      {"alignWith", [&] { return U::alignWith(here, holes, four).array.index(1).get(); }},
      {"ialignWith", [&] { return U::ialignWith([&](Int, const TI& t) { return here(t); }, holes, four).array.index(1).get(); }},
      {"ialignWith, right side", [&] { return U::ialignWith([&](Int, const TI& t) { return there(t); }, four, holes).array.index(1).get(); }},
      {"ialignWith, left side alone", [&] { return U::ialignWith([&](Int, const TI& t) { return here(t); }, holes, one).array.index(1).get(); }},
      {"ialignWith, right side alone", [&] { return U::ialignWith([&](Int, const TI& t) { return there(t); }, one, holes).array.index(1).get(); }},
      {"izipWith", [&] { return static_cast<int>(U::izipWith([](Int, int x, int y) { return x + y; }, holes, four).array.index(1).get()); }},
  };
  // A case that returns normally is recorded as a failure; a raised `Platform::Error` must carry
  // exactly the uninitialised text.
  for (const auto& [name, use] : cases) {
    try {
      (void)use();
      ADD_FAILURE() << name << ": nothing raised";
    } catch (const Platform::Error& e) {
      EXPECT_EQ(e.message(), uninitialised) << name;
    }
  }
}

TEST(BoxedZip, ShorterLengthAndSlices) {
  // `zip` takes the shorter length, 3, whichever side is longer.
  for (const auto& [a, b] : {std::pair(boxed({1, 2, 3}), boxed({1, 2, 3, 4, 5})), std::pair(boxed({1, 2, 3, 4, 5}), boxed({1, 2, 3}))})
    EXPECT_EQ(U::zip(a, b).length, 3);
  EXPECT_EQ(U::zip(boxed({}), boxed({1})).length, 0);
  // A slice is read from its own first element.
  auto whole = boxed({1, 2, 3, 4});
  // Offset 1 and length 2 over {1,2,3,4} give the slice {2,3}; zipping it with {10,20,30} pairs
  // from the slice's own start, and `zipWith` against {1} gives 2 − 1 = 1.
  auto mid = Data::Vector::Generic::Base::VectorImpl<Vector<int>>::basicUnsafeSlice(1, 2, whole);
  EXPECT_EQ(values(U::zip(mid, boxed({10, 20, 30}))), (std::vector<std::pair<int, int>>{{2, 10}, {3, 20}}));
  EXPECT_EQ(values(U::zipWith([](int x, int y) { return x - y; }, mid, boxed({1}))), (std::vector<int>{1}));
  // Zipping evaluates nothing.
  EXPECT_EQ(U::zip(failingAt(2, 0), failingAt(2, 1)).length, 2);
}

TEST(BoxedUnzip, FullLengthAndOneApplicationPerElement) {
  // The first source is {0, fail, 2}, the second {7,8,9}; `unzip` keeps the full length 3 on both
  // sides.
  auto pairs = U::zip(failingAt(3, 1), boxed({7, 8, 9}));
  auto [xs, ys] = U::unzip(pairs);
  EXPECT_EQ(xs.length, 3);
  EXPECT_EQ(ys.length, 3);
  EXPECT_EQ(xs.array.index(xs.offset).get(), 0);
  // The second component at position 1 has source value 8, yet reading it raises: the pair there,
  // built with the failing element, is forced to reach either component.
  EXPECT_THROW((void)ys.array.index(ys.offset + 1).get(), std::runtime_error);
  // Nothing runs while unzipping. Reading `bs` applies the function once per element (2 calls),
  // and reading `as` afterwards adds none, so each application is shared by both halves.
  int calls = 0;
  auto [as, bs] = U::unzipWith(
      [&calls](int x) {
        ++calls;
        return std::pair(x, -x);
      },
      boxed({1, 2}));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(values(bs), (std::vector<int>{-1, -2}));
  EXPECT_EQ(values(as), (std::vector<int>{1, 2}));
  EXPECT_EQ(calls, 2);
}

TEST(AlignVectorWith, WritesTheSameFamily) {
  namespace UV = Data::Vector::Unboxed;
  // A missing side counts as 0, so {1,2,3} against {10} gives 11, 2, 3.
  auto ints = U::alignVectorWith([](const TI& t) { return (t.hasHere() ? t.here() : 0) + (t.hasThere() ? t.there() : 0); },
                                 UV::fromList<int>({1, 2, 3}), UV::fromList<int>({10}));
  // The result stays in the unboxed family of the inputs rather than falling back to a boxed
  // array.
  EXPECT_TRUE((std::is_same_v<decltype(ints), UV::Vector<int>>));
  std::vector<int> got;
  for (Int i = 0; i < Data::Vector::Generic::length(ints); ++i) got.push_back(Data::Vector::Generic::unsafeIndex(ints, i));
  EXPECT_EQ(got, (std::vector<int>{11, 2, 3}));
  // Pairs of doubles: an unboxed pair array, written column by column.
  auto ps = U::alignVectorWith(
      [](const These<double, double>& t) { return std::pair(t.hasHere() ? t.here() : -1.0, t.hasThere() ? t.there() : -1.0); },
      UV::fromList<double>({1.5}), UV::fromList<double>({2.5, 3.5}));
  // Position 1 has no left element, so its first component is the −1.0 default and its second is
  // 3.5.
  EXPECT_TRUE((std::is_same_v<decltype(ps), UV::Vector<std::pair<double, double>>>));
  EXPECT_EQ(Data::Vector::Generic::length(ps), 2);
  EXPECT_EQ(Data::Vector::Generic::unsafeIndex(ps, 1), std::pair(-1.0, 3.5));
}

TEST(AlignVectorWith, StrictFamilyEveryPositionInOrder) {
  // Slices of unboxed arrays (read from their own first element); f runs
  // once per position, in position order, as the array is written.
  namespace UV = Data::Vector::Unboxed;
  namespace VG = Data::Vector::Generic;
  // Dropping the first element makes each input a slice with offset 1, so the leading 0 in each
  // case below is never aligned.
  const auto tail = [](std::vector<int> xs) { return VG::drop(1, UV::fromList<int>(xs)); };
  struct Case {
    std::vector<int> a, b;
    std::vector<std::string> want;
  };
  for (const Case& c : {Case{{0, 1, 2, 3}, {0, 10}, {"These 1 10", "This 2", "This 3"}},
                        Case{{0, 1}, {0, 10, 20, 30}, {"These 1 10", "That 20", "That 30"}},
                        Case{{0, 1, 2}, {0, 10, 20}, {"These 1 10", "These 2 20"}}, Case{{0}, {0, 10}, {"That 10"}},
                        Case{{0}, {0}, {}}}) {
    // `calls` records each tag in the order f sees it; returning the running count makes element i
    // equal i + 1 only if f ran exactly once per position, in position order.
    std::vector<std::string> calls;
    auto r = U::alignVectorWith(
        [&calls](const TI& t) {
          calls.push_back(tagOf(t));
          return static_cast<int>(calls.size());
        },
        tail(c.a), tail(c.b));
    EXPECT_EQ(calls, c.want);
    ASSERT_EQ(VG::length(r), static_cast<Int>(c.want.size()));
    for (Int i = 0; i < VG::length(r); ++i) EXPECT_EQ(VG::unsafeIndex(r, i), i + 1);
  }
}

// A function that raises part-way through an alignment of a strict family
// (applied at once, position by position) raises at that position and leaves
// no array behind; in a boxed alignment or zip it raises where its element is
// used, again each time, and every other element reads as without it.
TEST(AlignVectorWith, AFunctionRaisingPartWayLeavesNothingHalfBuilt) {
  namespace UV = Data::Vector::Unboxed;
  // Takes the left value when present, else the right; since both inputs hold 0..n−1, that value
  // equals the position.
  const auto raiseAt = [](int at, const TI& t) {
    const int k = t.hasHere() ? t.here() : t.there();
    if (k == at) throw std::runtime_error("at " + std::to_string(at));
    return k;
  };
  // 0 is the first position, 3 the first `This` position after the three `These` positions, and 6
  // the last.
  for (const int at : {0, 3, 6}) {
    SCOPED_TRACE(testing::Message() << "raising at " << at);
    int calls = 0;
    const auto strict = [&] {
      // The comma expression counts the call before `raiseAt` may throw; pairing with 0.5 makes
      // the result an unboxed pair array.
      return U::alignVectorWith([&](const TI& t) { return ++calls, std::pair(raiseAt(at, t), 0.5); },
                                UV::fromList<int>({0, 1, 2, 3, 4, 5, 6}), UV::fromList<int>({0, 1, 2}));
    };
    EXPECT_EQ(raisedText(strict), "at " + std::to_string(at));
    // Positions 0 through `at` each ran f once before the raise, so f ran at + 1 times and nothing
    // later ran.
    EXPECT_EQ(calls, at + 1);
    const auto a = boxed({0, 1, 2, 3, 4, 5, 6});
    const auto b = boxed({0, 1, 2});
    // These are built here without raising. `ialignWith` takes its inputs swapped, so positions
    // 3–6 are `That` and `raiseAt` reads their right side; `zipWith` pairs `a` with itself,
    // keeping length 7.
    const std::vector<std::pair<const char*, Vector<int>>> lazy = {
        {"alignWith", U::alignWith([&](const TI& t) { return raiseAt(at, t); }, a, b)},
        {"ialignWith", U::ialignWith([&](Int, const TI& t) { return raiseAt(at, t); }, b, a)},
        {"zipWith", U::zipWith([&](int x, int y) { return raiseAt(at, TI(x, y)); }, a, a)},
    };
    for (const auto& [name, r] : lazy) {
      SCOPED_TRACE(name);
      ASSERT_EQ(r.length, 7);
      for (Int k = 0; k < 7; ++k) {
        const auto use = [&] { return r.array.index(r.offset + k).get(); };
        // The raising position is read twice, and both reads must raise the same text.
        if (k == at) {
          EXPECT_EQ(raisedText(use), "at " + std::to_string(at));
          EXPECT_EQ(raisedText(use), "at " + std::to_string(at));
        } else {
          EXPECT_EQ(use(), k);
        }
      }
    }
  }
}

// A boxed array stands in a product, in a composition (outer or inner) and
// in the position-wise wrapper as any container of its classes does.
TEST(BoxedAlign, AsAComponentOfOtherKinds) {
  using P = Data::Functor::Product::Product<VectorK, ListK, int>;
  // Builds a product whose first component is a boxed array and whose second is a list.
  auto pair = [](std::vector<int> v, List<int> l) {
    return P{Lazy<Vector<int>>::value(boxed(std::move(v))), Lazy<List<int>>::value(std::move(l))};
  };
  // Alignment runs per component: the arrays {1,2}/{3} give `TI(1,3)` and `This 2`, the lists
  // {7}/{8,9} give `TI(7,8)` and `That 9`.
  auto p = U::align(pair({1, 2}, List<int>{7}), pair({3}, List<int>{8, 9}));
  EXPECT_EQ(values(p.first.get()), (std::vector<TI>{TI(1, 3), This(2)}));
  EXPECT_EQ(Platform::toVector(p.second.get()), (std::vector<TI>{TI(7, 8), That(9)}));
  // Zip also works per component; the arrays give the shorter length 1.
  EXPECT_EQ(values(U::zip(pair({1, 2}, List<int>{}), pair({3}, List<int>{})).first.get()),
            (std::vector<std::pair<int, int>>{{1, 3}}));

  // `These` sums both sides, `This` negates the left, and `That` adds 1000 to the right, so every
  // output shows which case produced it.
  auto h = [](const TI& t) { return t.isThese() ? t.here() + t.there() : t.isThis() ? -t.here() : 1000 + t.there(); };
  using Outer = Data::Functor::Compose::Compose<VectorK, ListK, int>;
  const Outer x{DV::fromList(std::vector<List<int>>{{1, 2}, {3}})};
  const Outer y{DV::fromList(std::vector<List<int>>{{10}})};
  std::vector<std::vector<int>> rows;
  // Outer arrays align by row, then each row's lists align: {1,2} against {10} gives 11, −2, and
  // the unmatched row {3} gives −3. The inner composition below must produce the same rows.
  for (const List<int>& r : values(U::alignWith(h, x, y).getCompose)) rows.push_back(Platform::toVector(r));
  EXPECT_EQ(rows, (std::vector<std::vector<int>>{{11, -2}, {-3}}));
  using Inner = Data::Functor::Compose::Compose<ListK, VectorK, int>;
  rows.clear();
  for (const Vector<int>& r : Platform::toVector(U::alignWith(h, Inner{List<Vector<int>>{boxed({1, 2}), boxed({3})}},
                                                                 Inner{List<Vector<int>>{boxed({10})}})
                                                     .getCompose))
    rows.push_back(values(r));
  EXPECT_EQ(rows, (std::vector<std::vector<int>>{{11, -2}, {-3}}));

  namespace Z = Data::Zip;
  using ZS = Z::Zippy<VectorK, std::string>;
  const ZS s{DV::fromList(std::vector<std::string>{"a", "b", "c"})};
  const ZS t{DV::fromList(std::vector<std::string>{"x", "y"})};
  // Combining concatenates strings position by position, stopping at the shorter length 2;
  // `applyRight` keeps the right values at those positions.
  EXPECT_EQ(values(Z::combine(s, t).getZippy), (std::vector<std::string>{"ax", "by"}));
  EXPECT_EQ(values(Z::fmap([](const std::string& v) { return v + "!"; }, t).getZippy),
            (std::vector<std::string>{"x!", "y!"}));
  EXPECT_EQ(values(Z::applyRight(s, t).getZippy), (std::vector<std::string>{"x", "y"}));
}

}  // namespace vector_instance_test
