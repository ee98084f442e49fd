// Arrays built from lazy lists: the boxed builds store each element's handle
// as the list holds it (only the list's cells are forced), the strict
// families evaluate each element as they store it; concatenations of a list
// of arrays read any input range once. Long lists build in constant stack.
#include <Data/Vector.hpp>
#include <Data/Vector/Primitive.hpp>
#include <Data/Vector/Storable.hpp>
#include <Data/Vector/Unboxed.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <Platform/Context.hpp>
#include <Platform/List.hpp>

#include "Boxed.hpp"
#include "Heap.hpp"
#include "Lazies.hpp"

namespace boxed_list_build_test {

constexpr int n = 1'000'000;

namespace V = Data::Vector;
namespace G = Data::Vector::Generic;
using boxed::values;
using lazies::failureOf;
using Platform::Int;
using Platform::Lazy;
using Platform::List;

// The elements of a range, in order.
template <class R>
std::vector<int> collect(const R& r) {
  std::vector<int> out;
  for (auto&& x : r) out.push_back(x);
  return out;
}

// An element whose use raises "element", counting the calls of its computation.
Lazy<int> counted(int& calls) {
  return Lazy<int>::defer([&calls]() -> int {
    ++calls;
    throw std::runtime_error("element");
  });
}

// A list whose first cell, once forced, raises "cell".
List<int> failingCell() {
  return List<int>::lazily([]() -> List<int>::Node { throw std::runtime_error("cell"); });
}

// The boxed builds of an array from a list, each given the list [x0, x1, ...].
using Build = std::function<V::Vector<int>(const List<int>&)>;
struct NamedBuild {
  const char* name;
  Build build;
};
std::vector<NamedBuild> boxedBuilds() {
  using Vec = V::Vector<int>;
  // A list reader that gives the one parse (xs, "").
  const auto reader = [](const List<int>& xs) {
    return [xs](std::string_view) { return std::vector<std::pair<List<int>, std::string_view>>{{xs, ""}}; };
  };
  return {
      {"fromList", [](const List<int>& xs) { return V::fromList(xs); }},
      {"fromList (moved)", [](const List<int>& xs) { return V::fromList(List<int>(xs)); }},
      {"fromListN 3", [](const List<int>& xs) { return V::fromListN(3, xs); }},
      {"fromListN 10", [](const List<int>& xs) { return V::fromListN(10, xs); }},
      {"generic fromList", [](const List<int>& xs) { return G::fromList<Vec>(xs); }},
      {"generic fromListN 10", [](const List<int>& xs) { return G::fromListN<Vec>(10, xs); }},
      {"liftReadsPrec",
       [reader](const List<int>& xs) {
         auto parses = V::liftReadsPrec(0, reader(xs), 0, std::string_view("[..]"));
         return std::move(parses.at(0).first);
       }},
      {"gmapT", [](const List<int>& xs) { return V::gmapT([&xs](const auto&) { return xs; }, V::fromList({9})); }},
      {"gmapM",
       [](const List<int>& xs) {
         return *V::gmapM<Platform::Maybe>([&xs](const auto&) { return std::optional(xs); }, V::fromList({9}));
       }},
      {"gunfold's fromList", [](const List<int>& xs) { return G::FromList<Vec>{}(xs); }},
  };
}

TEST(BoxedListBuild, EveryBuildStoresTheElementsUnevaluated) {
  for (const NamedBuild& b : boxedBuilds()) {
    SCOPED_TRACE(b.name);
    int calls = 0;
    const List<int> xs = List<int>::cons(counted(calls), List<int>{2, 3});
    const V::Vector<int> v = b.build(xs);
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(V::length(v), 3);
    EXPECT_EQ(V::at(v, 1).get(), 2);
    EXPECT_EQ(V::at(v, 2).get(), 3);
    EXPECT_EQ(calls, 0);
    // The element raises where it is used, computed once: the slot holds the
    // list's own handle.
    EXPECT_EQ(failureOf([&] { (void)V::at(v, 0).get(); }), "element");
    EXPECT_EQ(failureOf([&] { (void)xs.headLazy().get(); }), "element");
    EXPECT_EQ(calls, 1);
  }
}

TEST(BoxedListBuild, AFailingCellRaisesWhenTheBuildReachesIt) {
  int calls = 0;
  const List<int> xs = List<int>::cons(counted(calls), List<int>::cons(Lazy<int>::value(2), failingCell()));
  for (const NamedBuild& b : boxedBuilds()) {
    SCOPED_TRACE(b.name);
    // fromListN 3 reads the third cell too: it may hold the third element.
    EXPECT_EQ(failureOf([&] { (void)b.build(xs); }), "cell");
  }
  EXPECT_EQ(calls, 0);
}

TEST(BoxedListBuild, FromListNReadsNoCellPastTheNth) {
  int calls = 0;
  const List<int> xs = List<int>::cons(counted(calls), List<int>::cons(Lazy<int>::value(2), failingCell()));
  using Vec = V::Vector<int>;
  // n: elements taken; the failing cell is the third.
  struct Case {
    Int n;
    Int length;
  };
  for (const Case c : {Case{2, 2}, Case{1, 1}, Case{0, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(c.n);
    const Vec a = V::fromListN(c.n, xs);
    const Vec b = G::fromListN<Vec>(c.n, xs);
    EXPECT_EQ(V::length(a), c.length);
    EXPECT_EQ(V::length(b), c.length);
  }
  // Nothing wanted: the list itself is not looked at.
  EXPECT_EQ(V::length(V::fromListN(0, failingCell())), 0);
  EXPECT_EQ(V::length(G::fromListN<Vec>(0, failingCell())), 0);
  EXPECT_EQ(calls, 0);
}

TEST(BoxedListBuild, ElementsOfAnotherTypeAreConvertedWhenUsed) {
  int calls = 0;
  const List<int> xs = List<int>::cons(counted(calls), List<int>{2});
  const V::Vector<double> v = V::fromList<double>(xs);
  const V::Vector<double> w = V::fromListN<double>(5, xs);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(V::at(v, 1).get(), 2.0);
  EXPECT_EQ(V::at(w, 1).get(), 2.0);
  EXPECT_EQ(failureOf([&] { (void)V::at(v, 0).get(); }), "element");
  EXPECT_EQ(calls, 1);
}

TEST(BoxedListBuild, StrictFamiliesEvaluateEachElementAsTheyStoreIt) {
  namespace P = Data::Vector::Primitive;
  namespace S = Data::Vector::Storable;
  namespace U = Data::Vector::Unboxed;
  const std::vector<std::pair<const char*, std::function<void(const List<int>&)>>> builds = {
      {"Primitive.fromList", [](const List<int>& xs) { (void)P::fromList(xs); }},
      {"Primitive.fromListN", [](const List<int>& xs) { (void)P::fromListN(2, xs); }},
      {"Storable.fromList", [](const List<int>& xs) { (void)S::fromList(xs); }},
      {"Storable.fromListN", [](const List<int>& xs) { (void)S::fromListN(2, xs); }},
      {"Unboxed.fromList", [](const List<int>& xs) { (void)U::fromList(xs); }},
      {"Unboxed.fromListN", [](const List<int>& xs) { (void)U::fromListN(2, xs); }},
  };
  for (const auto& [name, build] : builds) {
    SCOPED_TRACE(name);
    int calls = 0;
    // The element at 1 raises; the cell after it would raise too, but the
    // element is evaluated as it is stored, before that cell is read.
    const List<int> xs = List<int>::cons(Lazy<int>::value(1), List<int>::cons(counted(calls), failingCell()));
    EXPECT_EQ(failureOf([&] { build(xs); }), "element");
    EXPECT_EQ(calls, 1);
  }
  EXPECT_EQ(collect(P::toList(P::fromList(List<int>{1, 2, 3}))), (std::vector<int>{1, 2, 3}));
}

// The list 0 .. n-1, its cells evaluated.
List<int> naturals() {
  List<int> xs;
  for (int i = n; i-- > 0;) xs = List<int>::cons(i, std::move(xs));
  return xs;
}

TEST(BoxedListBuild, AMillionElementsBuildOnASmallStack) {
  heap::onSmallStack([] {
    int calls = 0;
    // Cells made as the builds reach them, each element a deferred
    // application of f.
    const List<int> xs = Platform::map(
        [&calls](int i) {
          ++calls;
          return i * 2;
        },
        naturals());
    const V::Vector<int> v = V::fromList(xs);
    const V::Vector<int> w = G::fromList<V::Vector<int>>(xs);
    const V::Vector<int> u = V::fromListN(n, xs);
    EXPECT_EQ(calls, 0);
    for (const V::Vector<int>* a : {&v, &w, &u}) {
      ASSERT_EQ(V::length(*a), n);
      EXPECT_EQ(V::at(*a, n - 1).get(), 2 * (n - 1));
    }
    // The three arrays hold the list's handles: one computation each.
    EXPECT_EQ(calls, 1);
  });
}

// ===========================================================================
// Concatenation of a list of arrays.

// An input range that can be walked only once: a second begin() fails the
// test. Counts the arrays it hands out.
template <class A>
class OnePass {
 public:
  explicit OnePass(std::vector<A> xs) : xs_(std::move(xs)) {}
  class iterator {
   public:
    using value_type = A;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(OnePass* r) : r_(r) {}
    const A& operator*() const {
      ++r_->reads;
      return r_->xs_[r_->at_];
    }
    iterator& operator++() {
      ++r_->at_;
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& it, std::default_sentinel_t) {
      return it.r_->at_ == it.r_->xs_.size();
    }

   private:
    OnePass* r_ = nullptr;
  };
  iterator begin() {
    EXPECT_FALSE(begun_) << "walked twice";
    begun_ = true;
    return iterator(this);
  }
  std::default_sentinel_t end() { return {}; }
  int reads = 0;
  std::vector<A> xs_;
  std::size_t at_ = 0;
  bool begun_ = false;
};

template <class Vec, class Concat>
void concatenatesAnyList(const Concat& concat, const std::function<Vec(std::vector<int>)>& make,
                         const std::function<std::vector<int>(const Vec&)>& elems) {
  static_assert(std::ranges::input_range<OnePass<Vec>> && !std::ranges::forward_range<OnePass<Vec>>);
  const std::vector<int> want{1, 2, 3, 4, 5, 6};
  const List<Vec> xs{make({1, 2}), make({}), make({3}), make({4, 5, 6})};
  EXPECT_EQ(elems(concat(xs)), want);
  EXPECT_EQ(elems(concat(List<Vec>{})), std::vector<int>{});
  OnePass<Vec> once({make({1}), make({2, 3, 4}), make({5, 6})});
  EXPECT_EQ(elems(concat(once)), want);
  EXPECT_EQ(once.reads, 3);
}

TEST(ListConcat, EveryFamilyTakesAListAndASinglePassRange) {
  namespace P = Data::Vector::Primitive;
  namespace S = Data::Vector::Storable;
  namespace U = Data::Vector::Unboxed;
  {
    SCOPED_TRACE("boxed");
    using Vec = V::Vector<int>;
    const auto make = [](std::vector<int> x) { return V::fromList(x); };
    const auto elems = [](const Vec& v) { return values(v); };
    concatenatesAnyList<Vec>([](auto&& r) { return V::concat(r); }, make, elems);
    concatenatesAnyList<Vec>([](auto&& r) { return V::mconcat(r); }, make, elems);
    concatenatesAnyList<Vec>([](auto&& r) { return G::concat(r); }, make, elems);
    // The elements of the arrays stay as they are.
    int calls = 0;
    const V::Vector<int> v = V::concat(List<Vec>{V::fromList({Lazy<int>::value(1), counted(calls)})});
    EXPECT_EQ(V::length(v), 2);
    EXPECT_EQ(calls, 0);
  }
  {
    SCOPED_TRACE("primitive");
    using Vec = P::Vector<int>;
    concatenatesAnyList<Vec>([](auto&& r) { return P::concat(r); }, [](std::vector<int> x) { return P::fromList(x); },
                             [](const Vec& v) { return collect(P::toList(v)); });
    concatenatesAnyList<Vec>([](auto&& r) { return P::sconcat(r); }, [](std::vector<int> x) { return P::fromList(x); },
                             [](const Vec& v) { return collect(P::toList(v)); });
  }
  {
    SCOPED_TRACE("storable");
    using Vec = S::Vector<int>;
    concatenatesAnyList<Vec>([](auto&& r) { return S::concat(r); }, [](std::vector<int> x) { return S::fromList(x); },
                             [](const Vec& v) { return collect(S::toList(v)); });
  }
  {
    SCOPED_TRACE("unboxed");
    using Vec = U::Vector<int>;
    concatenatesAnyList<Vec>([](auto&& r) { return U::concat(r); }, [](std::vector<int> x) { return U::fromList(x); },
                             [](const Vec& v) { return collect(U::toList(v)); });
  }
}

TEST(ListConcat, AMillionArraysOnASmallStack) {
  heap::onSmallStack([] {
    const auto one = [](int i) { return V::singleton(i); };
    const V::Vector<int> v = V::concat(Platform::map(one, naturals()));
    ASSERT_EQ(V::length(v), n);
    EXPECT_EQ(V::at(v, n - 1).get(), n - 1);
    namespace U = Data::Vector::Unboxed;
    const auto uone = [](int i) { return U::singleton(i); };
    const U::Vector<int> u = U::concat(Platform::map(uone, naturals()));
    ASSERT_EQ(U::length(u), n);
    EXPECT_EQ(U::last(u), n - 1);
  });
}

}  // namespace boxed_list_build_test
