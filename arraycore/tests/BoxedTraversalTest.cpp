// The bulk traversals of boxed arrays: zips and unzips that defer every
// element, filters and partitions over one buffer of the input's length,
// searches, folds with their empty-array failures (chains as data), scans,
// and the maps, zips and folds that run actions in a caller's context.
#include <Data/Vector.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include <Platform/Context.hpp>
#include <Platform/Error.hpp>
#include <Platform/Ord.hpp>

#include "Boxed.hpp"
#include "Chains.hpp"
#include "Counted.hpp"

namespace boxed_traversal_test {

namespace V = Data::Vector;
namespace VM = Data::Vector::Mutable;
using boxed::failing;
using boxed::values;
using chains::Entry;
using Platform::Int;
using Platform::Lazy;

namespace {

V::Vector<int> ints(std::vector<int> xs) { return V::fromList(xs); }

// 0, 1, ..., with an element at position `bad` whose use raises.
V::Vector<int> withErrorAt(int n, int bad) {
  std::vector<Lazy<int>> xs;
  for (int i = 0; i < n; ++i) xs.push_back(i == bad ? failing("bad") : Lazy<int>::value(i));
  return V::fromList(xs);
}

}  // namespace

TEST(BoxedZips, ZipWith3RaisesOnlyWhereTheFailingElementIsUsed) {
  int calls = 0;
  const auto f = [&](int a, int b, int c) { return ++calls, a + b + c; };
  const V::Vector<int> z = V::zipWith3(f, withErrorAt(3, 1), ints({10, 20, 30, 40, 50}), ints({100, 200, 300}));
  EXPECT_EQ(V::length(z), 3);
  EXPECT_EQ(z.offset, 0);
  EXPECT_EQ(z.array.size(), 3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(V::at(z, 2).get(), 332);
  EXPECT_EQ(V::at(z, 0).get(), 110);
  EXPECT_THROW((void)V::at(z, 1).get(), std::runtime_error);
  EXPECT_EQ(V::at(z, 0).get(), 110);
  EXPECT_EQ(calls, 2);

  // Indices count positions in the result, whatever the inputs' offsets.
  const V::Vector<int> a = V::drop(4, ints({0, 0, 0, 0, 1, 2, 3}));
  const V::Vector<int> b = V::drop(7, ints({0, 0, 0, 0, 0, 0, 0, 5, 6, 7, 8}));
  EXPECT_EQ(values(V::izipWith([](Int i, int x, int y) { return static_cast<int>(i) * 100 + x * 10 + y; }, a, b)),
            (std::vector<int>{15, 126, 237}));
  EXPECT_EQ(V::length(V::zip6(ints({1, 2, 3, 4, 5, 6}), ints({1, 2, 3, 4, 5}), ints({1, 2, 3, 4}), ints({1, 2, 3}),
                              ints({1, 2}), ints({1}))),
            1);
  const V::Vector<int> none = V::zipWith([](int x, int y) { return x + y; }, V::empty<int>(), ints({1}));
  EXPECT_EQ(V::length(none), 0);
}

TEST(BoxedZips, UnzipOfALazilyMappedArrayCallsFOncePerElementWhenEitherSideIsUsed) {
  int calls = 0;
  const V::Vector<std::pair<int, int>> pairs =
      V::map([&](int x) { return ++calls, std::pair(x, x * 10); }, ints({1, 2, 3}));
  const auto [firsts, seconds] = V::unzip(pairs);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(V::length(firsts), 3);
  EXPECT_EQ(V::length(seconds), 3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(V::at(seconds, 1).get(), 20);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(V::at(firsts, 1).get(), 2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(values(firsts), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(values(seconds), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(calls, 3);

  // A failing tuple disturbs only its own position, in every component.
  const V::Vector<std::tuple<int, int, int>> triples =
      V::map([](int x) {
        if (x == 1) throw std::runtime_error("tuple");
        return std::tuple(x, x, x);
      }, ints({0, 1, 2}));
  const auto [c1, c2, c3] = V::unzip3(triples);
  for (const V::Vector<int>& c : {c1, c2, c3}) {
    EXPECT_EQ(V::length(c), 3);
    EXPECT_EQ(V::at(c, 2).get(), 2);
    EXPECT_THROW((void)V::at(c, 1).get(), std::runtime_error);
  }
  // Components of a slice start at offset 0 over storage of their own.
  const auto [d1, d2] = V::unzip(V::drop(1, V::zip(ints({1, 2, 3}), ints({4, 5, 6}))));
  EXPECT_EQ(d1.offset, 0);
  EXPECT_EQ(d2.array.size(), 2);
  EXPECT_EQ(values(d2), (std::vector<int>{5, 6}));
}

TEST(BoxedZips, TheZipInterfaceBehavesAsZipZipWithAndUnzip) {
  using Z = V::MonadZip;
  const V::Vector<int> a = ints({1, 2, 3}), b = ints({4, 5});
  EXPECT_EQ(values(Z::mzipWith([](int x, int y) { return x * y; }, a, b)), (std::vector<int>{4, 10}));
  const auto [l, r] = Z::munzip(Z::mzip(a, b));
  EXPECT_EQ(values(l), (std::vector<int>{1, 2}));
  EXPECT_EQ(values(r), (std::vector<int>{4, 5}));
}

TEST(BoxedFilters, ResultsArePrefixesOfOneBufferOfTheInputsLength) {
  const V::Vector<int> v = ints({1, 2, 3, 4, 5});
  struct Case {
    const char* name;
    V::Vector<int> result;
    std::vector<int> expected;
  };
  const auto even = [](int x) { return x % 2 == 0; };
  const auto half = [](int x) { return x % 2 == 0 ? std::optional(x / 2) : std::nullopt; };
  const std::vector<Case> cases = {
      {"filter", V::filter(even, v), {2, 4}},
      {"filter none", V::filter([](int) { return false; }, v), {}},
      {"ifilter on a slice", V::ifilter([](Int i, int) { return i % 2 == 0; }, V::drop(1, v)), {2, 4}},
      {"mapMaybe", V::mapMaybe(half, v), {1, 2}},
      {"imapMaybe", V::imapMaybe([](Int i, int x) { return i == 4 ? std::optional(x) : std::nullopt; }, v), {5}},
      {"catMaybes", V::catMaybes(V::fromList({std::optional(1), std::optional<int>(), std::optional(3)})), {1, 3}},
      {"uniq", V::uniq(ints({1, 1, 2, 2, 2, 1, 0})), {1, 2, 1, 0}},
      {"takeWhile", V::takeWhile([](int x) { return x < 3; }, v), {1, 2}},
      {"findIndices", V::map([](Int i) { return static_cast<int>(i); }, V::findIndices(even, V::drop(1, v))), {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(values(c.result), c.expected);
    EXPECT_EQ(c.result.offset, 0);
  }
  // The storage behind a filter has the input's length; the rest of it is
  // never part of the result.
  EXPECT_EQ(V::filter([](int) { return false; }, v).array.size(), 5);
  EXPECT_EQ(V::filter(even, v).array.size(), 5);
  const V::Vector<int> all = V::filter([](int) { return true; }, v);
  EXPECT_NE(all.array.data(), v.array.data());
  const V::Vector<int> whole = V::takeWhile([](int) { return true; }, v);
  EXPECT_NE(whole.array.data(), v.array.data());
  EXPECT_EQ(V::elemIndices(2, ints({2, 1, 2})).array.size(), 3);

  // Kept elements are stored as they are: an error kept by a test that does
  // not look at it raises only when used.
  const V::Vector<int> kept = V::ifilter([](Int, const Lazy<int>&) { return true; }, withErrorAt(3, 1));
  EXPECT_EQ(V::length(kept), 3);
  EXPECT_THROW((void)V::at(kept, 1).get(), std::runtime_error);
}

namespace {

// The message that using x raises ("" when it raises none).
template <class T>
std::string messageOf(const Lazy<T>& x) {
  try {
    (void)x.get();
  } catch (const Platform::Error& e) {
    return e.message();
  }
  return "";
}

// Every slot of r's storage, read directly, through an array over all of
// it, and in a copy of it: the kept prefix holds values, every slot past it
// the uninitialised element.
template <class T>
void expectSpareSlotsUninitialised(const V::Vector<T>& r) {
  const std::string uninitialised =
      "Data.Vector.Mutable: uninitialised element. If you are trying to compact a vector, use the "
      "'Data.Vector.force' function to remove uninitialised elements from the underlying array.";
  const auto [storage, offset, length] = V::toArraySlice(r);
  EXPECT_EQ(offset, 0);
  const V::Vector<T> whole = V::fromArray(storage);
  const V::Vector<T> copied = V::fromArray(Data::Primitive::cloneArray(storage, 0, storage.size()));
  for (Int i = 0; i < storage.size(); ++i) {
    const std::string direct = messageOf(Data::Vector::Mutable::detail::element(storage.index(i)));
    EXPECT_EQ(direct, i < length ? "" : uninitialised) << "slot " << i;
    EXPECT_EQ(messageOf(V::at(whole, i)), direct) << "slot " << i;
    EXPECT_EQ(messageOf(V::at(copied, i)), direct) << "slot " << i;
  }
}

}  // namespace

TEST(BoxedFilters, TheSpareSlotsOfTheStorageReadAsTheUninitialisedElement) {
  std::vector<double> doubles(100);
  for (std::size_t i = 0; i < doubles.size(); ++i) doubles[i] = static_cast<double>(i);
  std::vector<std::string> strings;
  for (int i = 0; i < 40; ++i) strings.push_back(std::string(30, static_cast<char>('a' + i % 26)));
  const V::Vector<double> ds = V::fromList(doubles);
  const V::Vector<std::string> ss = V::fromList(strings);
  const auto every = [](long m) { return [m](double x) { return static_cast<long>(x) % m == 0; }; };
  struct Case {
    const char* name;
    V::Vector<double> result;
  };
  const std::vector<Case> cases = {
      {"none kept", V::filter([](double) { return false; }, ds)},
      {"every third kept", V::filter(every(3), ds)},
      {"all but the last kept", V::filter([](double x) { return x < 99; }, ds)},
      {"on a slice", V::filter(every(2), V::slice(5, 60, ds))},
      {"mapMaybe", V::mapMaybe([](double x) { return x > 90 ? std::optional(x) : std::nullopt; }, ds)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectSpareSlotsUninitialised(c.result);
  }
  SCOPED_TRACE("strings, every other kept");
  expectSpareSlotsUninitialised(V::ifilter([](Int i, const std::string&) { return i % 2 == 0; }, ss));

  // Longer runs of spare slots are written other ways (a block of a few
  // hundred slots and one past the cache): every one of them is empty,
  // whatever slot the run starts at and however long it is.
  std::vector<double> many(200'001);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<double>(i);
  const V::Vector<double> ms = V::fromList(many);
  for (const auto& [n, below] : std::vector<std::pair<Int, double>>{
           {200'001, 0}, {200'001, 1}, {200'001, 2}, {200'001, 7}, {200'001, 100'000},
           {1'001, 0}, {1'001, 1}, {1'001, 7}, {1'001, 872}, {1'001, 873}, {1'001, 874}}) {
    SCOPED_TRACE(testing::Message() << n << " below " << below);
    const V::Vector<double> r = V::filter([below](double x) { return x < below; }, V::slice(0, n, ms));
    const auto [storage, offset, length] = V::toArraySlice(r);
    ASSERT_EQ(storage.size(), n);
    ASSERT_EQ(length, static_cast<Int>(below));
    Int spare = 0;
    for (Int i = 0; i < storage.size(); ++i) {
      if (i < length)
        EXPECT_EQ(storage.index(i).get(), static_cast<double>(i));
      else
        spare += storage.index(i).empty() ? 1 : 0;
    }
    EXPECT_EQ(spare, storage.size() - length);
    EXPECT_EQ(messageOf(V::at(V::fromArray(storage), storage.size() - 1)).substr(0, 40),
              "Data.Vector.Mutable: uninitialised eleme");
  }
}

using counted::Counted;

// The slots of a filter's buffer past the kept elements are never part of
// the result: letting go of the result, as it is or thawed and written,
// drops each kept element once and nothing else, for every shape of kept
// prefix, and a test that throws midway leaves nothing behind.
TEST(BoxedFilters, ResultsDropTheirKeptElementsOnceAndNothingElse) {
  struct Case {
    const char* name;
    int n;
    std::function<bool(int)> keep;
  };
  const std::vector<Case> cases = {
      {"none", 40, [](int) { return false; }},
      {"all", 40, [](int) { return true; }},
      {"first", 40, [](int x) { return x == 0; }},
      {"all but the last", 40, [](int x) { return x != 39; }},
      {"every third", 40, [](int x) { return x % 3 == 0; }},
      {"one element, kept", 1, [](int) { return true; }},
      {"one element, dropped", 1, [](int) { return false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> expected;
    for (int i = 0; i < c.n; ++i)
      if (c.keep(i)) expected.push_back(i);
    Counted::live = 0;
    {
      // Half the elements evaluated, half deferred.
      std::vector<Lazy<Counted>> xs;
      for (int i = 0; i < c.n; ++i)
        xs.push_back(i % 2 == 0 ? Lazy<Counted>::value(Counted(i)) : Lazy<Counted>::defer([i] { return Counted(i); }));
      const V::Vector<Counted> v = V::fromList(xs);
      xs.clear();
      const auto p = [&](const Counted& t) { return c.keep(t.v); };
      const V::Vector<Counted> kept = V::filter(p, v);
      EXPECT_EQ(kept.array.size(), c.n);
      std::vector<int> got;
      for (const Counted& t : values(kept)) got.push_back(t.v);
      EXPECT_EQ(got, expected);
      // Thawed and written: the written element replaces a kept one.
      V::Vector<Counted> again = V::filter(p, v);
      if (V::length(again) > 0) {
        const VM::MVector<Counted> m = V::unsafeThaw(again);
        VM::write(m, 0, Counted(-1));
        again = V::Vector<Counted>();
      }
    }
    EXPECT_EQ(Counted::live, 0);
    {
      // The test throws at the element 20 (when there is one), after it
      // kept some.
      const V::Vector<Counted> v = V::generate(c.n, [](Int i) { return Counted(static_cast<int>(i)); });
      const auto p = [&](const Counted& t) {
        if (t.v == 20) throw std::runtime_error("at 20");
        return c.keep(t.v);
      };
      if (c.n > 20)
        EXPECT_THROW((void)V::filter(p, v), std::runtime_error);
      else
        EXPECT_EQ(V::length(V::filter(p, v)), static_cast<Int>(expected.size()));
    }
    EXPECT_EQ(Counted::live, 0);
  }
  // A result of values held in their handles, thawed and given a cell: the
  // cell goes with the storage.
  Counted::live = 0;
  {
    V::Vector<int> evens = V::filter([](int x) { return x % 2 == 0; }, V::generate(40, [](Int i) { return static_cast<int>(i); }));
    std::vector<int> upTo40(40);
    for (int i = 0; i < 40; ++i) upTo40[static_cast<std::size_t>(i)] = i;
    V::Vector<int> evaluated = V::filter([](int x) { return x % 2 == 0; }, V::fromList(upTo40));
    for (V::Vector<int>* r : {&evens, &evaluated}) {
      const VM::MVector<int> m = V::unsafeThaw(*r);
      const Counted held(7);
      VM::write(m, 1, Lazy<int>::defer([held] { return held.v; }));
    }
    // The two closures, not run yet.
    EXPECT_EQ(Counted::live, 2);
    EXPECT_EQ(V::length(evaluated), 20);
    EXPECT_EQ(V::at(evaluated, 2).get(), 4);
  }
  EXPECT_EQ(Counted::live, 0);
}

namespace {
// Equal when they differ by at most 1; counts the comparisons.
int nearCalls = 0;
struct Near {
  int v;
  friend bool operator==(const Near& a, const Near& b) { return ++nearCalls, std::abs(a.v - b.v) <= 1; }
};
}  // namespace

TEST(BoxedFilters, UniqComparesWithTheLastElementKept) {
  nearCalls = 0;
  const V::Vector<Near> kept = V::uniq(V::fromList(std::vector<Near>{{1}, {2}, {3}}));
  std::vector<int> got;
  for (const Near& x : values(kept)) got.push_back(x.v);
  EXPECT_EQ(got, (std::vector<int>{1, 3}));
  EXPECT_EQ(nearCalls, 2);
  // One element: kept as it is, without a comparison.
  const V::Vector<int> one = V::uniq(V::fromList({failing("only")}));
  EXPECT_EQ(V::length(one), 1);
}

TEST(BoxedFilters, ContextFiltersStopWhereTheContextFails) {
  std::vector<int> ran;
  const auto upTo3 = [&](int x) -> std::optional<bool> {
    ran.push_back(x);
    if (x > 3) return std::nullopt;
    return x % 2 == 1;
  };
  EXPECT_FALSE(V::filterM<Platform::Maybe>(upTo3, ints({1, 2, 4, 5})).has_value());
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 4}));
  const auto odd = V::filterM<Platform::Maybe>(upTo3, ints({1, 2, 3}));
  ASSERT_TRUE(odd.has_value());
  EXPECT_EQ(values(*odd), (std::vector<int>{1, 3}));
  EXPECT_EQ(odd->array.size(), 3);
  const auto halves =
      V::imapMaybeM<Platform::Maybe>([](Int i, int x) { return std::optional<std::optional<int>>(i == 1 ? std::optional(x) : std::nullopt); },
                                     ints({7, 8, 9}));
  EXPECT_EQ(values(*halves), (std::vector<int>{8}));
}

TEST(BoxedPartitions, SplitsAndGroups) {
  const auto big = [](int x) { return x > 2; };
  const V::Vector<int> v = ints({5, 1, 4, 2, 3});
  const auto [yes, no] = V::partition(big, v);
  EXPECT_EQ(values(yes), (std::vector<int>{5, 4, 3}));
  EXPECT_EQ(values(no), (std::vector<int>{1, 2}));
  EXPECT_EQ(yes.array.data(), no.array.data());
  const auto [uyes, uno] = V::unstablePartition(big, v);
  EXPECT_EQ(values(uyes), (std::vector<int>{5, 4, 3}));
  EXPECT_EQ(values(uno), (std::vector<int>{2, 1}));
  const auto [nothing, everything] = V::partition([](int) { return false; }, v);
  EXPECT_EQ(V::length(nothing), 0);
  EXPECT_EQ(values(everything), (std::vector<int>{5, 1, 4, 2, 3}));

  using E = Platform::Either<int, std::string>;
  const auto [lefts, rights] =
      V::partitionWith([](int x) { return x > 2 ? E::left(x) : E::right(std::to_string(x)); }, ints({5, 4}));
  EXPECT_EQ(values(lefts), (std::vector<int>{5, 4}));
  EXPECT_EQ(V::length(rights), 0);
  EXPECT_EQ(rights.array.size(), 2);

  // span cuts slices; when everything passes, the rest is empty.
  const auto [front, rest] = V::span([](int x) { return x > 3; }, v);
  EXPECT_EQ(values(front), (std::vector<int>{5}));
  EXPECT_EQ(rest.array.data(), v.array.data());
  const auto [allOf, none] = V::span([](int) { return true; }, v);
  EXPECT_EQ(allOf.array.data(), v.array.data());
  EXPECT_TRUE(V::null(none));
  const auto [b1, b2] = V::break_([](int x) { return x == 4; }, v);
  EXPECT_EQ(values(b1), (std::vector<int>{5, 1}));
  EXPECT_EQ(values(b2), (std::vector<int>{4, 2, 3}));
  EXPECT_EQ(values(V::dropWhile([](int x) { return x != 2; }, v)), (std::vector<int>{2, 3}));

  std::vector<std::vector<int>> groups;
  for (const V::Vector<int>& g : V::groupBy([](int a, int b) { return std::abs(a - b) <= 1; }, ints({1, 2, 3, 4})))
    groups.push_back(values(g));
  EXPECT_EQ(groups, (std::vector<std::vector<int>>{{1, 2}, {3, 4}}));
  groups.clear();
  for (const V::Vector<int>& g : V::group(ints({1, 1, 2, 1}))) groups.push_back(values(g));
  EXPECT_EQ(groups, (std::vector<std::vector<int>>{{1, 1}, {2}, {1}}));
}

TEST(BoxedSearches, StopAtTheFirstMatch) {
  // Behind the match sits an element whose use raises: never compared.
  const V::Vector<int> v = V::fromList({Lazy<int>::value(0), Lazy<int>::value(1), failing("behind")});
  EXPECT_TRUE(V::elem(1, v));
  EXPECT_FALSE(V::notElem(1, v));
  EXPECT_EQ(V::elemIndex(1, v), std::optional<Int>(1));
  EXPECT_EQ(V::findIndex([](int x) { return x == 1; }, v), std::optional<Int>(1));
  EXPECT_FALSE(V::elem(1, V::empty<int>()));
  EXPECT_TRUE(V::notElem(1, V::empty<int>()));
  // find hands back the element unevaluated when the test does not look.
  const auto found = V::find([](const Lazy<int>&) { return true; }, withErrorAt(2, 0));
  ASSERT_TRUE(found.has_value());
  EXPECT_THROW((void)found->get(), std::runtime_error);
}

// x == y evaluates x first: the sought value before each element (elem and
// its relatives), the new element before the one kept last (uniq). Of two
// that fail, the left one's error is raised, for elements whose == is a
// call (strings) as for numbers.
TEST(BoxedSearches, EqualityFormsEvaluateTheirLeftOperandFirst) {
  using S = std::string;
  const auto failingS = [](const char* what) { return Lazy<S>::defer([what]() -> S { throw std::runtime_error(what); }); };
  const V::Vector<S> strs = V::fromList(std::vector<Lazy<S>>{failingS("s0"), failingS("s1")});
  const V::Vector<int> nums = V::fromList({failing("n0"), failing("n1")});
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* raised;
  };
  const std::vector<Case> cases = {
      {"uniq, strings", [&] { (void)values(V::uniq(strs)); }, "s1"},
      {"uniq, numbers", [&] { (void)values(V::uniq(nums)); }, "n1"},
      {"elem", [&] { (void)V::elem(failingS("x"), strs); }, "x"},
      {"notElem", [&] { (void)V::notElem(failing("x"), nums); }, "x"},
      {"elemIndex", [&] { (void)V::elemIndex(failingS("x"), strs); }, "x"},
      {"elemIndices", [&] { (void)V::elemIndices(failing("x"), nums); }, "x"},
      {"elem of a value", [&] { (void)V::elem(S("x"), strs); }, "s0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.run();
      ADD_FAILURE() << "no error raised";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.raised);
    }
  }
  // The sought value is evaluated by the first comparison: an empty array
  // compares nothing.
  EXPECT_FALSE(V::elem(failingS("x"), V::empty<S>()));
}

TEST(BoxedFolds, EmptyArrayFailuresCarryTheirFixedChains) {
  const V::Vector<int> none = V::empty<int>();
  const auto plus = [](int a, int b) { return a + b; };
  const auto cmp = [](int a, int b) { return Platform::compare(a, b); };
  const auto key = [](int a) { return -a; };
  const auto plusM = [](int a, int b) { return std::optional(a + b); };
  const std::vector<Entry> l1 = chains::emptyFoldChain(947, "foldl1M", 566, 13, 22);
  const std::vector<Entry> l1p = chains::emptyFoldChain(995, "foldl1M'", 597, 14, 24);
  const std::vector<Entry> r1 = chains::emptyFoldChain(1036, "foldr1M", 622, 13, 22);
  struct Case {
    const char* name;
    std::function<void()> run;
    const std::vector<Entry>& chain;
  };
  const std::vector<Case> cases = {
      {"foldl1", [&] { (void)V::foldl1(plus, none).get(); }, l1},
      {"foldl1'", [&] { (void)V::foldl1Prime(plus, none); }, l1p},
      {"foldr1", [&] { (void)V::foldr1(plus, none).get(); }, r1},
      {"foldr1'", [&] { (void)V::foldr1Prime(plus, none); }, l1p},
      {"maximum", [&] { (void)V::maximum(none); }, l1p},
      {"minimum", [&] { (void)V::minimum(none); }, l1p},
      {"maximumBy", [&] { (void)V::maximumBy(cmp, none); }, l1p},
      {"minimumBy", [&] { (void)V::minimumBy(cmp, none); }, l1p},
      {"maximumOn", [&] { (void)V::maximumOn(key, none); }, l1p},
      {"minimumOn", [&] { (void)V::minimumOn(key, none); }, l1p},
      {"maxIndex", [&] { (void)V::maxIndex(none); }, l1p},
      {"minIndex", [&] { (void)V::minIndex(none); }, l1p},
      {"maxIndexBy", [&] { (void)V::maxIndexBy(cmp, none); }, l1p},
      {"minIndexBy", [&] { (void)V::minIndexBy(cmp, none); }, l1p},
      {"fold1M", [&] { (void)V::fold1M<Platform::Maybe>(plusM, none); }, l1},
      {"fold1M_", [&] { (void)V::fold1M_<Platform::Maybe>(plusM, none); }, l1},
      {"fold1M'", [&] { (void)V::fold1MPrime<Platform::Maybe>(plusM, none); }, l1p},
      {"fold1M'_", [&] { (void)V::fold1MPrime_<Platform::Maybe>(plusM, none); }, l1p},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Platform::Error e = chains::raisedBy(c.run);
    EXPECT_EQ(e.message(), "Data.Stream.Monadic: empty stream");
    EXPECT_EQ(chains::entriesOf(e.callStack()), c.chain);
  }
}

using boxed::Tagged;

// Extrema over arrays long enough to be read in blocks: an element not
// evaluated yet is evaluated once, in order, and the first failing element
// raises.
TEST(BoxedFolds, ExtremaEvaluateDeferredElementsInOrder) {
  constexpr int n = 100;
  int runs = 0;
  const auto make = [&](int extreme, std::vector<std::pair<int, const char*>> bad) {
    std::vector<Lazy<int>> xs;
    for (int i = 0; i < n; ++i) xs.push_back(Lazy<int>::value(i % 7));
    xs[40] = Lazy<int>::defer([&runs, extreme] { return ++runs, extreme; });
    for (const auto& [at, what] : bad) xs[static_cast<std::size_t>(at)] = failing(what);
    return V::fromList(xs);
  };
  const V::Vector<int> high = make(1000, {});
  EXPECT_EQ(V::maximum(high), 1000);
  EXPECT_EQ(V::maxIndex(high), 40);
  EXPECT_EQ(V::minimum(high), 0);
  const V::Vector<int> low = make(-5, {});
  EXPECT_EQ(V::minimum(low), -5);
  EXPECT_EQ(V::minIndex(V::drop(3, low)), 37);
  EXPECT_EQ(runs, 2);
  const V::Vector<int> broken = make(1, {{90, "ninety"}, {70, "seventy"}});
  for (const auto& extreme : std::vector<std::function<void()>>{[&] { (void)V::maximum(broken); },
                                                                [&] { (void)V::minIndex(broken); }}) {
    try {
      extreme();
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "seventy");
    }
  }
  EXPECT_EQ(runs, 3);
}

TEST(BoxedFolds, TiesAndWhatEachFoldEvaluates) {
  EXPECT_EQ(V::maxIndex(ints({3, 1, 3})), 0);
  EXPECT_EQ(V::minIndex(ints({1, 2, 1})), 0);
  EXPECT_EQ(V::maxIndex(V::drop(2, ints({9, 9, 1, 5, 2}))), 1);
  const V::Vector<Tagged> tagged = V::fromList(std::vector<Tagged>{{1, 'a'}, {1, 'b'}});
  EXPECT_EQ(V::maximum(tagged).tag, 'b');
  EXPECT_EQ(V::maximumBy([](const Tagged& a, const Tagged& b) { return Platform::compare(a.key, b.key); }, tagged).tag,
            'a');
  EXPECT_EQ(V::maximumOn([](const Tagged& a) { return a.key; }, tagged).get().tag, 'a');
  EXPECT_EQ(V::minimumOn([](const Tagged& a) { return a.key; }, tagged).get().tag, 'a');

  // A one-element array: no call of f or cmp.
  const auto never = [](int, int) -> int { throw std::logic_error("called"); };
  EXPECT_EQ(V::foldl1(never, ints({4})).get(), 4);
  EXPECT_EQ(V::foldr1(never, ints({4})).get(), 4);
  EXPECT_EQ(V::maximumBy([](int, int) -> Platform::Ordering { throw std::logic_error("called"); }, ints({4})), 4);

  // The lazy forms look only where f looks; the strict ones at every
  // accumulator.
  const V::Vector<int> firstBad = withErrorAt(3, 0);
  const auto second = [](const Lazy<int>&, const Lazy<int>& b) { return b.get(); };
  EXPECT_EQ(V::foldl1(second, firstBad).get(), 2);
  EXPECT_THROW((void)V::foldl1Prime(second, firstBad), std::runtime_error);
  const V::Vector<int> lastBad = withErrorAt(3, 2);
  const auto first = [](const Lazy<int>& a, const Lazy<int>&) { return a.get(); };
  EXPECT_EQ(V::foldr1(first, lastBad).get(), 0);
  EXPECT_THROW((void)V::foldr1Prime(first, lastBad), std::runtime_error);

  // and / all stop at the first false.
  EXPECT_FALSE(V::and_(V::fromList({Lazy<bool>::value(true), Lazy<bool>::value(false),
                                    Lazy<bool>::defer([]() -> bool { throw std::runtime_error("and"); })})));
  EXPECT_FALSE(V::all([](int x) { return x != 1; }, V::take(3, withErrorAt(3, 2))));
  EXPECT_TRUE(V::all([](int) { return false; }, V::empty<int>()));
  EXPECT_EQ(V::sum(V::empty<int>()), 0);
  EXPECT_EQ(V::product(V::empty<int>()), 1);
}

TEST(BoxedScans, EveryScanOnOneInput) {
  // Left f acc x = acc * 10 + x appends digits; right f x acc = x * 10 + acc.
  const auto l = [](int acc, int x) { return acc * 10 + x; };
  const auto r = [](int x, int acc) { return x * 10 + acc; };
  const V::Vector<int> v = V::drop(1, ints({9, 1, 2, 3}));
  struct Case {
    const char* name;
    V::Vector<int> result;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {"prescanl", V::prescanl(l, 5, v), {5, 51, 512}},
      {"prescanl'", V::prescanlPrime(l, 5, v), {5, 51, 512}},
      {"postscanl", V::postscanl(l, 5, v), {51, 512, 5123}},
      {"postscanl'", V::postscanlPrime(l, 5, v), {51, 512, 5123}},
      {"scanl", V::scanl(l, 5, v), {5, 51, 512, 5123}},
      {"scanl'", V::scanlPrime(l, 5, v), {5, 51, 512, 5123}},
      {"iscanl", V::iscanl([](Int i, int acc, int x) { return acc * 10 + x + static_cast<int>(i); }, 0, v),
       {0, 1, 13, 135}},
      {"scanl1", V::scanl1(l, v), {1, 12, 123}},
      {"scanl1'", V::scanl1Prime(l, v), {1, 12, 123}},
      {"prescanr", V::prescanr(r, 5, v), {55, 35, 5}},
      {"prescanr'", V::prescanrPrime(r, 5, v), {55, 35, 5}},
      {"postscanr", V::postscanr(r, 5, v), {65, 55, 35}},
      {"postscanr'", V::postscanrPrime(r, 5, v), {65, 55, 35}},
      {"scanr", V::scanr(r, 5, v), {65, 55, 35, 5}},
      {"scanr'", V::scanrPrime(r, 5, v), {65, 55, 35, 5}},
      {"iscanr", V::iscanr([](Int i, int x, int acc) { return x * 10 + acc + static_cast<int>(i); }, 0, v),
       {63, 53, 32, 0}},
      {"scanr1", V::scanr1(r, v), {33, 23, 3}},
      {"scanr1'", V::scanr1Prime(r, v), {33, 23, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(values(c.result), c.expected);
    EXPECT_EQ(c.result.offset, 0);
    EXPECT_EQ(c.result.array.size(), static_cast<Int>(c.expected.size()));
  }
  // Empty input: the seeded scans never call f; the lazy scans store z
  // unevaluated, the strict prescans still evaluate it.
  const auto never = [](int, int) -> int { throw std::logic_error("called"); };
  EXPECT_EQ(V::length(V::scanl1(never, V::empty<int>())), 0);
  EXPECT_EQ(V::length(V::scanl(l, failing("z"), V::empty<int>())), 1);
  EXPECT_THROW((void)V::prescanlPrime(l, failing("z"), V::empty<int>()), std::runtime_error);
}

// An accumulator that raises whenever it is copied (storing one copies it).
struct CopyRaises {
  int n = 0;
  CopyRaises() = default;
  CopyRaises(const CopyRaises&) { throw std::runtime_error("copied"); }
  CopyRaises(CopyRaises&&) noexcept = default;
  CopyRaises& operator=(CopyRaises&&) noexcept = default;
};

// The strict builders write their fresh slots without emptying them first:
// a throw part-way must leave a whole array behind (the sanitizers see a
// slot released unwritten or a count lost; a slot released unwritten, whose
// bytes are a fresh block's, only a checker of uninitialised reads sees), and
// a finished one must hold shared elements with their counts. Strings live
// in cells, element 2 raises; a CopyRaises accumulator raises as z is stored.
TEST(BoxedStrictBuilds, AThrowPartWayLeavesNothingHalfBuilt) {
  std::vector<Lazy<std::string>> xs{Lazy<std::string>::value("a"), Lazy<std::string>::value("b"),
                                    Lazy<std::string>::defer([]() -> std::string { throw std::runtime_error("bad"); }),
                                    Lazy<std::string>::value("d")};
  const V::Vector<std::string> v = V::fromList(xs);
  const auto cat = [](const std::string& a, const std::string& b) { return a + b; };
  const std::vector<std::pair<const char*, std::function<void()>>> cases{
      {"filter", [&] { (void)V::filter([](const std::string& x) { return x != "b"; }, v); }},
      {"scanl'", [&] { (void)V::scanlPrime(cat, std::string("z"), v); }},
      {"iscanl'", [&] { (void)V::iscanlPrime([&](Int, const std::string& a, const std::string& x) { return cat(a, x); }, std::string("z"), v); }},
      {"scanr'", [&] { (void)V::scanrPrime(cat, std::string("z"), v); }},
      {"iscanr'", [&] { (void)V::iscanrPrime([&](Int, const std::string& x, const std::string& a) { return cat(x, a); }, std::string("z"), v); }},
      {"scanl' z", [&] { (void)V::scanlPrime([](const CopyRaises&, const std::string&) { return CopyRaises(); }, CopyRaises(), v); }},
      {"iscanl' z", [&] { (void)V::iscanlPrime([](Int, const CopyRaises&, const std::string&) { return CopyRaises(); }, CopyRaises(), v); }},
      {"scanr' z", [&] { (void)V::scanrPrime([](const std::string&, const CopyRaises&) { return CopyRaises(); }, CopyRaises(), v); }},
      {"iscanr' z", [&] { (void)V::iscanrPrime([](Int, const std::string&, const CopyRaises&) { return CopyRaises(); }, CopyRaises(), v); }},
  };
  for (const auto& [name, run] : cases) EXPECT_THROW(run(), std::runtime_error) << name;
  const V::Vector<std::string> ok = V::slice(0, 2, v);
  EXPECT_EQ(values(V::filter([](const std::string& x) { return x != "a"; }, ok)), std::vector<std::string>{"b"});
  EXPECT_EQ(values(V::scanlPrime(cat, std::string("z"), ok)), (std::vector<std::string>{"z", "za", "zab"}));
  EXPECT_EQ(values(V::scanrPrime(cat, std::string("z"), ok)), (std::vector<std::string>{"abz", "bz", "z"}));
  // A kept element is the input's own handle.
  EXPECT_TRUE(sameCell(V::filter([](const std::string&) { return true; }, ok).array.index(1), v.array.index(1)));
}

TEST(BoxedScans, StrictRightScansCallFFromTheRight) {
  std::vector<std::pair<int, int>> calls;
  const auto r = [&](int x, int acc) { return calls.emplace_back(x, acc), x + acc; };
  (void)V::scanr1Prime(r, ints({1, 2, 3}));
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{2, 3}, {1, 5}}));
  calls.clear();
  (void)V::scanrPrime(r, 0, ints({1, 2, 3}));
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{3, 0}, {2, 3}, {1, 5}}));
  calls.clear();
  (void)V::iscanrPrime([&](Int i, int x, int acc) { return calls.emplace_back(static_cast<int>(i), x), x + acc; }, 0,
                       ints({7, 8}));
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 8}, {0, 7}}));
  // The strict left scans call f left to right, during the call.
  calls.clear();
  const auto l = [&](int acc, int x) { return calls.emplace_back(acc, x), acc + x; };
  (void)V::scanlPrime(l, 0, ints({1, 2}));
  (void)V::iscanlPrime([&](Int, int acc, int x) { return l(acc, x); }, 10, ints({1}));
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {10, 1}}));
  calls.clear();
  const V::Vector<int> lazy = V::scanr(r, 0, ints({1, 2}));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(V::head(lazy).get(), 3);
  EXPECT_EQ(calls.size(), 2u);
}

// A lazy right scan of a long array whose elements are deferred (a map's)
// is a chain of cells from the right end: using its first element forces the
// whole chain in constant stack, as for a left scan, and each element and
// each application runs once.
TEST(BoxedScans, LongRightScansOfDeferredElementsForceInConstantStack) {
  constexpr int n = 300'000;
  int runs = 0;
  const V::Vector<int> ones = V::map([&runs](int x) { return ++runs, x; }, V::replicate(n, 1));
  const auto plus = [](int x, int acc) { return x + acc; };
  struct Case {
    const char* name;
    V::Vector<int> scan;
    int first;
  };
  const std::vector<Case> cases = {
      {"scanr", V::scanr(plus, 0, ones), n},
      {"iscanr", V::iscanr([](Int, int x, int acc) { return x + acc; }, 0, ones), n},
      {"postscanr", V::postscanr(plus, 0, ones), n},
      {"prescanr", V::prescanr(plus, 0, ones), n - 1},
      {"scanr1", V::scanr1(plus, ones), n},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(V::head(c.scan).get(), c.first);
    EXPECT_EQ(V::at(c.scan, n / 2).get(), c.first - n / 2);
  }
  EXPECT_EQ(runs, n);
  const V::Vector<int> left = V::scanl([](int acc, int x) { return acc + x; }, 0, ones);
  EXPECT_EQ(V::last(left).get(), n);
}

// Forced through the accumulators, each application still takes its element
// before its accumulator: an accumulator raises the error of the first
// failing element at or right of it, whatever failed further right.
TEST(BoxedScans, LazyRightScansRaiseTheFirstFailingElementInCallOrder) {
  const V::Vector<int> xs = V::fromList(std::vector<Lazy<int>>{
      failing("x0"), Lazy<int>::value(1), failing("x2"), Lazy<int>::value(3)});
  const auto plus = [](int x, int acc) { return x + acc; };
  const auto raised = [](const Lazy<int>& x) -> std::string {
    try {
      return std::to_string(x.get());
    } catch (const std::exception& e) {
      return e.what();
    }
  };
  struct Case {
    const char* name;
    std::function<V::Vector<int>()> scan;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"scanr", [&] { return V::scanr(plus, 0, xs); }, {"x0", "x2", "x2", "3", "0"}},
      {"iscanr", [&] { return V::iscanr([](Int, int x, int acc) { return x + acc; }, 0, xs); },
       {"x0", "x2", "x2", "3", "0"}},
      {"postscanr", [&] { return V::postscanr(plus, 0, xs); }, {"x0", "x2", "x2", "3"}},
      {"prescanr", [&] { return V::prescanr(plus, 0, xs); }, {"x2", "x2", "3", "0"}},
      {"scanr1", [&] { return V::scanr1(plus, xs); }, {"x0", "x2", "x2", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first element first: it forces the whole chain.
    const V::Vector<int> r = c.scan();
    std::vector<std::string> got;
    for (Int i = 0; i < V::length(r); ++i) got.push_back(raised(V::at(r, i)));
    EXPECT_EQ(got, c.expected);
  }
}

TEST(BoxedContextMaps, ActionsRunInIndexOrderAndTheContextDecides) {
  std::vector<int> ran;
  const auto upTo2 = [&](int x) -> std::optional<int> {
    ran.push_back(x);
    return x > 2 ? std::nullopt : std::optional(x * 10);
  };
  EXPECT_FALSE(V::mapM<Platform::Maybe>(upTo2, ints({1, 3, 2})).has_value());
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  const auto ok = V::mapM<Platform::Maybe>(upTo2, V::drop(1, ints({3, 1, 2})));
  EXPECT_EQ(values(*ok), (std::vector<int>{10, 20}));
  EXPECT_EQ(ok->array.size(), 2);
  std::vector<Int> indices;
  (void)V::imapM<Platform::Maybe>([&](Int i, int x) { return indices.push_back(i), std::optional(x); },
                                  V::drop(1, ints({3, 1, 2})));
  EXPECT_EQ(indices, (std::vector<Int>{0, 1}));
  // An element is handed over unevaluated; an action's result is stored so.
  int runs = 0;
  V::mapM_<Platform::Id>([&](const Lazy<int>&) { ++runs; return Platform::Unit{}; }, withErrorAt(3, 1));
  EXPECT_EQ(runs, 3);
  const V::Vector<int> stored = V::mapM<Platform::Id>([](const Lazy<int>& x) { return x; }, withErrorAt(2, 1));
  EXPECT_THROW((void)V::at(stored, 1).get(), std::runtime_error);
  // sequence_ runs the stored actions in order and gives unit.
  EXPECT_EQ(V::sequence_<Platform::Maybe>(V::fromList({std::optional(1), std::optional(2)})),
            std::optional(Platform::Unit{}));
  EXPECT_FALSE(V::sequence_<Platform::Maybe>(V::fromList({std::optional(1), std::optional<int>()})).has_value());
}

TEST(BoxedContextZips, OneActionPerPositionOfTheShorterArray) {
  std::vector<std::pair<int, int>> ran;
  const auto act = [&](int a, int b) { return ran.emplace_back(a, b), std::optional(a + b); };
  const auto z = V::zipWithM<Platform::Maybe>(act, ints({1, 2, 3, 4, 5}), ints({10, 20, 30}));
  EXPECT_EQ(values(*z), (std::vector<int>{11, 22, 33}));
  EXPECT_EQ(ran.size(), 3u);
  ran.clear();
  (void)V::zipWithM<Platform::Maybe>(act, V::empty<int>(), ints({1}));
  (void)V::zipWithM<Platform::Maybe>(act, ints({1}), V::empty<int>());
  EXPECT_TRUE(ran.empty());
  std::vector<Int> indices;
  V::izipWithM_<Platform::Id>([&](Int i, int, int) { indices.push_back(i); return Platform::Unit{}; },
                              V::drop(2, ints({0, 0, 1, 2})), ints({5, 6, 7}));
  EXPECT_EQ(indices, (std::vector<Int>{0, 1}));
  EXPECT_FALSE(V::zipWithM<Platform::Maybe>([](int a, int) { return a == 2 ? std::nullopt : std::optional(a); },
                                            ints({1, 2, 3}), ints({1, 2, 3}))
                   .has_value());
}

TEST(BoxedContextFolds, FoldsThreadTheAccumulatorThroughTheContext) {
  std::vector<Int> seen;
  const auto f = [&](int acc, Int i, int x) { return seen.push_back(i), std::optional(acc + x); };
  EXPECT_EQ(V::ifoldM<Platform::Maybe>(f, 0, V::drop(1, ints({9, 1, 2}))), std::optional(3));
  EXPECT_EQ(seen, (std::vector<Int>{0, 1}));
  const auto never = [](int, int) -> std::optional<int> { throw std::logic_error("called"); };
  EXPECT_EQ(V::fold1M<Platform::Maybe>(never, ints({7}))->get(), 7);
  EXPECT_EQ(V::foldM_<Platform::Maybe>([](int a, int x) { return std::optional(a + x); }, 0, ints({1, 2})),
            std::optional(Platform::Unit{}));
  EXPECT_THROW((void)V::foldMPrime<Platform::Maybe>([](int a, int) { return std::optional(a); }, failing("z"),
                                                    V::empty<int>()),
               std::runtime_error);
  EXPECT_FALSE(V::foldM<Platform::Maybe>([](int a, int x) { return x == 2 ? std::nullopt : std::optional(a + x); }, 0,
                                         ints({1, 2, 3}))
                   .has_value());
}

RC_GTEST_PROP(BoxedZips, UnzipUndoesZip, (std::vector<int> a, std::vector<int> b)) {
  const auto [x, y] = V::unzip(V::zip(V::fromList(a), V::fromList(b)));
  const std::size_t n = std::min(a.size(), b.size());
  RC_ASSERT(values(x) == std::vector<int>(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n)));
  RC_ASSERT(values(y) == std::vector<int>(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)));
}

// The extrema of doubles, read in place where evaluated (and forced in order
// where not), are the left folds of the ordering's max and min and the first
// extreme position: the zero that wins between -0 and +0, NaNs and
// infinities included.
RC_GTEST_PROP(BoxedFolds, ExtremaOfDoublesAreTheFolds, (bool deferred)) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const auto xs = *rc::gen::nonEmpty(rc::gen::container<std::vector<double>>(
      rc::gen::elementOf(std::vector<double>{0.0, -0.0, 1.5, -2.0, 3.0, 3.0, 1.5, -2.0, nan, inf, -inf})));
  using Ord = Platform::Ord<double>;
  double mx = xs[0], mn = xs[0];
  Int mxAt = 0, mnAt = 0;
  for (std::size_t i = 1; i < xs.size(); ++i) {
    mx = Ord::max(mx, xs[i]);
    mn = Ord::min(mn, xs[i]);
    if (Ord::compare(xs[static_cast<std::size_t>(mxAt)], xs[i]) == Platform::Ordering::LT) mxAt = static_cast<Int>(i);
    if (Ord::compare(xs[static_cast<std::size_t>(mnAt)], xs[i]) == Platform::Ordering::GT) mnAt = static_cast<Int>(i);
  }
  const V::Vector<double> evaluated = V::fromList(xs);
  const V::Vector<double> v = deferred ? V::map([](double x) { return x; }, evaluated) : evaluated;
  const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); };
  RC_ASSERT(same(V::maximum(v), mx));
  RC_ASSERT(same(V::minimum(v), mn));
  RC_ASSERT(V::maxIndex(v) == mxAt);
  RC_ASSERT(V::minIndex(v) == mnAt);
}

RC_GTEST_PROP(BoxedPartitions, PartitionKeepsInputOrderInBothParts, (std::vector<int> xs)) {
  const auto [yes, no] = V::partition([](int x) { return x % 3 == 0; }, V::fromList(xs));
  std::vector<int> y, n;
  for (int x : xs) (x % 3 == 0 ? y : n).push_back(x);
  RC_ASSERT(values(yes) == y);
  RC_ASSERT(values(no) == n);
}

}  // namespace boxed_traversal_test
