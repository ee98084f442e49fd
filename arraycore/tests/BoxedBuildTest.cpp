// Building boxed arrays and using them as containers: deferred elements
// (computed at most once, errors raised only when used), the storage each
// build leaves behind, lists in and out, folds, traversals, full evaluation.
#include <Data/Vector.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <Platform/Context.hpp>
#include <Platform/Error.hpp>

#include "AllocCount.hpp"
#include "Boxed.hpp"
#include "Chains.hpp"
#include "Counted.hpp"
#include "Heap.hpp"

namespace boxed_build_test {

namespace V = Data::Vector;
namespace VM = Data::Vector::Mutable;
using chains::Entry;
using Platform::Int;
using Platform::Lazy;
using boxed::failing;
using boxed::values;


// The vector holds one deferred application of f per input, so length and null read only the count
// and leave calls at 0. Each element is computed on its first get and kept, and an error is kept
// the same way.
TEST(BoxedDeferred, MapStoresApplicationsThatRunOnceWhenUsed) {
  int calls = 0;
  const auto f = [&calls](int x) {
    ++calls;
    if (x == 2) throw std::runtime_error("two");
    return x * 10;
  };
  const V::Vector<int> v = V::map(f, V::fromList({1, 2, 3}));
  EXPECT_EQ(V::length(v), 3);
  EXPECT_FALSE(V::null(v));
  EXPECT_EQ(calls, 0);

  // Element 2 is 3 * 10 = 30. The second get returns the stored result instead of running f again,
  // which is why calls is 1 at the next check.
  EXPECT_EQ(V::at(v, 2).get(), 30);
  EXPECT_EQ(V::at(v, 2).get(), 30);
  EXPECT_EQ(calls, 1);

  // The failing element raises when used, the same error each time, and f
  // is not run again for it.
  const Lazy<int> bad = V::at(v, 1);
  // Captures the message of the first raise so it can be compared. If get returns normally, the
  // lambda yields a string that cannot equal "two", and the check below fails.
  const std::string first = [&] {
    try {
      (void)bad.get();
    } catch (const std::runtime_error& e) {
      return std::string(e.what());
    }
    return std::string();
  }();
  EXPECT_EQ(first, "two");
  // A fresh handle from at(v, 1) raises again. calls reaching 2 (one run for element 2, one for
  // element 1) shows that f ran for element 1 only once across both reads.
  EXPECT_THROW((void)V::at(v, 1).get(), std::runtime_error);
  EXPECT_EQ(calls, 2);
  // Element 0 is 1 * 10 = 10, and this is the first run for that index, taking calls to 3.
  EXPECT_EQ(V::at(v, 0).get(), 10);
  EXPECT_EQ(calls, 3);
}

// Three builds over g, each counting its calls in the same counter. The assertions follow which of
// the chained applications each get forces.
TEST(BoxedDeferred, ImapGenerateAndAccumDeferTheirFunctions) {
  int calls = 0;
  const V::Vector<int> g = V::generate(4, [&calls](Int i) {
    ++calls;
    return static_cast<int>(i * i);
  });
  const V::Vector<int> im = V::imap(
      [&calls](Int i, int x) {
        ++calls;
        return static_cast<int>(i) + x;
      },
      g);
  const V::Vector<int> ac = V::accum([&calls](int a, int b) {
    ++calls;
    return a + b;
  }, g, std::vector<std::pair<Int, int>>{{1, 10}, {1, 5}});
  // Both lengths (4 + 4) are read without running any of the three functions.
  EXPECT_EQ(V::length(im) + V::length(ac), 8);
  EXPECT_EQ(calls, 0);
  // 3 + g[3] = 3 + 3 * 3 = 12. The imap application and generate's for index 3 each run once,
  // giving 2.
  EXPECT_EQ(V::at(im, 3).get(), 12);  // imap's call, then generate's
  EXPECT_EQ(calls, 2);
  // g[1] is 1 * 1 = 1, then the two updates at index 1 apply in list order. That is two accum
  // calls plus one generate call, taking calls from 2 to 5.
  EXPECT_EQ(V::at(ac, 1).get(), 16);  // (1 + 10) + 5, then generate's
  EXPECT_EQ(calls, 5);
  // values forces every element of ac. Indices 0, 2 and 3 are g's own elements: 0 and 2 run
  // generate (0 * 0, 2 * 2), while 3 reuses the value imap already forced.
  EXPECT_EQ(values(ac), (std::vector<int>{0, 16, 4, 9}));
  EXPECT_EQ(calls, 7);  // element 3 was computed for imap already
}

// replicate stores the same handle in every slot rather than one computation per slot, and
// singleton keeps a failing handle without evaluating it.
TEST(BoxedDeferred, ReplicateSharesOneValueAndSingletonStoresAnError) {
  int calls = 0;
  const Lazy<int> x = Lazy<int>::defer([&calls] { return ++calls; });
  const V::Vector<int> r = V::replicate(1000, x);
  EXPECT_EQ(calls, 0);
  // sameCell checks that the first, middle and last slots hold x's own cell.
  for (Int i : {0, 499, 999}) EXPECT_TRUE(sameCell(V::at(r, i), x));
  // The sum is 1000 slots times the value 1. Because all slots share x's cell, the deferred
  // function ran once, so calls is 1.
  EXPECT_EQ(V::sum(r), 1000);
  EXPECT_EQ(calls, 1);
  // A negative count yields an empty vector instead of raising.
  EXPECT_EQ(V::length(V::replicate(-3, x)), 0);

  // Storing the failing handle does not raise. Only head(...).get() does.
  const V::Vector<int> s = V::singleton(failing("elem"));
  EXPECT_EQ(V::length(s), 1);
  EXPECT_THROW((void)V::head(s).get(), std::runtime_error);
}

TEST(BoxedDeferred, ToListReadsAnElementOnlyWhenReached) {
  // Slot 2 was never written: a walk that stops before it is fine, and the
  // view itself allocates nothing.
  const VM::MVector<int> m = VM::new_<int>(3);
  VM::write(m, 0, 7);
  VM::write(m, 1, 8);
  const V::Vector<int> v = V::unsafeFreeze(m);
  // A baseline count, so that walking the first two elements can be shown to allocate nothing.
  const std::size_t before = alloccount::allocations();
  const auto xs = V::toList(v);
  auto it = xs.begin();
  // 7 from slot 0 plus 8 from slot 1 makes 15.
  int sum = (*it).get();
  ++it;
  sum += (*it).get();
  EXPECT_EQ(alloccount::allocations(), before);
  EXPECT_EQ(sum, 15);
  // Advancing onto slot 2 does not raise. The error comes only when its handle's get runs.
  ++it;
  const Platform::Error e = chains::raisedBy([&] { (void)(*it).get(); });
  // The first 44 characters are exactly the fixed message prefix, including its trailing space, so
  // whatever text follows it is not compared.
  EXPECT_EQ(e.message().substr(0, 44), "Data.Vector.Mutable: uninitialised element. ");
  // The list of a slice holds just the slice.
  EXPECT_EQ(V::toList(V::slice(1, 1, v)).size(), 1u);
}

// Each case names a build and the length and storage size it must leave. Offset is always expected
// to be 0, since every build starts its own storage.
TEST(BoxedBuild, StorageLeftBehindByEachBuild) {
  struct Case {
    const char* name;
    V::Vector<int> v;
    Int length, capacity;
  };
  // count(k) gives an unfold step that emits s and moves to s + 1 while s < k. So count(5) from
  // seed 0 yields 0, 1, 2, 3, 4, and count(0) yields nothing.
  const auto count = [](int k) {
    return [k](int s) { return s < k ? std::optional(std::pair(s, s + 1)) : std::nullopt; };
  };
  const V::Vector<int> five = V::fromListN(5, {1, 2, 3, 4, 5});
  // Worked cases: fromListN 5 of two allocates the 5 requested slots and fills 2. unfoldrN 3 stops
  // at length 3 in storage of 4. force trims to the length, giving 2 for the slice. zipWithM takes
  // the shorter input's 3. filterM keeps two of five in five slots.
  const std::vector<Case> cases = {
      {"fromList of five", V::fromList({1, 2, 3, 4, 5}), 5, 8},
      {"fromList of one", V::fromList({1}), 1, 1},
      {"fromList of none", V::fromList(std::vector<int>{}), 0, 0},
      {"fromListN 5 of two", V::fromListN(5, {1, 2}), 2, 5},
      {"fromListN 3 of five", V::fromListN(3, {1, 2, 3, 4, 5}), 3, 3},
      {"unfoldr of five", V::unfoldr(count(5), 0), 5, 8},
      {"unfoldr of none", V::unfoldr(count(0), 0), 0, 0},
      {"unfoldrN 3 of five", V::unfoldrN(3, count(5), 0), 3, 4},
      {"force of fromList", V::force(V::fromList({1, 2, 3, 4, 5})), 5, 5},
      {"force of a slice", V::force(V::slice(1, 2, V::fromList({1, 2, 3, 4, 5}))), 2, 2},
      {"concatMap three by three", V::concatMap([](int x) { return V::replicate(3, x); }, V::fromList({1, 2, 3})), 9,
       12},
      {"concatMap to empties", V::concatMap([](int) { return V::empty<int>(); }, V::fromList({1, 2, 3})), 0, 0},
      // The builds with actions: a count known before the actions gives one
      // allocation of it, an unfold grows, a filter keeps its input's length.
      {"generateM 3", *V::generateM<Platform::Maybe>(3, [](Int i) { return std::optional(static_cast<int>(i)); }), 3, 3},
      {"replicateM -1", V::replicateM<Platform::Id>(-1, [] { return 1; }), 0, 0},
      {"unfoldrExactNM 4", V::unfoldrExactNM<Platform::Id>(4, [](int s) { return std::pair(s, s + 1); }, 0), 4, 4},
      {"iterateNM 3", V::iterateNM<Platform::Id>(3, [](int x) { return x + 1; }, 0), 3, 3},
      {"unfoldrNM 3 of five", V::unfoldrNM<Platform::Id>(3, count(5), 0), 3, 4},
      {"unfoldrM of five", V::unfoldrM<Platform::Id>(count(5), 0), 5, 8},
      {"mapM over five", *V::mapM<Platform::Maybe>([](int x) { return std::optional(x); }, five), 5, 5},
      {"filterM keeping two of five", *V::filterM<Platform::Maybe>([](int x) { return std::optional(x % 2 == 0); }, five),
       2, 5},
      {"zipWithM of five and three", V::zipWithM<Platform::Id>(std::plus<>{}, five, V::fromList({1, 2, 3})), 3, 3},
  };
  // SCOPED_TRACE tags each failure with the case name, because one loop checks every build.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.v.offset, 0);
    EXPECT_EQ(c.v.length, c.length);
    EXPECT_EQ(c.v.array.size(), c.capacity);
  }
}

TEST(BoxedBuild, ListsAreReadNoFurtherThanNeeded) {
  // The iota range is endless, so this ends only because fromListN stops after reading 3 elements.
  const V::Vector<int> first = V::fromListN(3, std::views::iota(10));
  EXPECT_EQ(values(first), (std::vector<int>{10, 11, 12}));
  // n <= 0 never looks at the list.
  struct Exploding {
    int* begin() const { throw std::runtime_error("list read"); }
    int* end() const { throw std::runtime_error("list read"); }
  };
  EXPECT_EQ(V::length(V::fromListN<int>(0, Exploding{})), 0);
  EXPECT_EQ(V::length(V::fromListN<int>(-1, Exploding{})), 0);

  int calls = 0;
  // nat never returns nullopt, so only the count passed to unfoldrN can stop the unfold.
  const auto nat = [&calls](int s) {
    ++calls;
    return std::optional(std::pair(s, s + 1));
  };
  // Three elements take exactly three step calls. No fourth call is made to look ahead.
  EXPECT_EQ(values(V::unfoldrN(3, nat, 0)), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(calls, 3);
  // A count of 0 makes no step call, so calls stays at 3.
  EXPECT_EQ(V::length(V::unfoldrN(0, nat, 0)), 0);
  EXPECT_EQ(calls, 3);
}

TEST(BoxedBuild, AListThatFailsMidwayLeavesNothingBehind) {
  // The cells already stored (deferred ones among them) are released with the
  // half-built storage; the sanitiser build checks that nothing leaks.
  const auto cells = std::views::iota(0) | std::views::transform([](int i) {
                       if (i == 5) throw std::runtime_error("cell 5");
                       return Lazy<int>::defer([i] { return i; });
                     });
  // The raise propagates out of fromList, and its partly filled storage is released as the stack
  // unwinds.
  EXPECT_THROW((void)V::fromList(cells), std::runtime_error);
  // take(5) ends the range before index 5 is produced, so the same transform builds cleanly.
  EXPECT_EQ(values(V::fromList(cells | std::views::take(5))), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(BoxedBuild, ARangeThatKnowsItsSizeIsStoredAtOnce) {
  // A container knows its length: storage of exactly that many slots, while
  // a list written out grows as a list does.
  const std::vector<int> xs = {1, 2, 3, 4, 5};
  const V::Vector<int> v = V::fromList(xs);
  // Exactly 5 slots for a sized range. The braced five-element list in the storage table above is
  // expected to leave 8.
  EXPECT_EQ(v.array.size(), 5);
  EXPECT_EQ(values(v), xs);
  EXPECT_EQ(V::fromList(std::vector<int>{}).array.size(), 0);
  // Failing midway, the handles stored so far are released with the storage
  // (the sanitiser build checks that nothing leaks).
  const std::vector<int> ids = {0, 1, 2, 3, 4, 5, 6};
  // A transform over a vector stays a sized range, so this failure happens on the path that
  // allocates the known size up front.
  const auto cells = ids | std::views::transform([](int i) {
                       if (i == 5) throw std::runtime_error("cell 5");
                       return Lazy<int>::defer([i] { return i; });
                     });
  EXPECT_THROW((void)V::fromList(cells), std::runtime_error);
  // The same when the step past an element raises, after that element's
  // handle was stored.
  struct StepRaises {
    struct It {
      using value_type = Lazy<int>;
      using difference_type = std::ptrdiff_t;
      int i = 0;
      Lazy<int> operator*() const {
        // Each dereference yields a fresh deferred handle for the current position. The position
        // is captured by value, so later increments do not change it.
        return Lazy<int>::defer([k = i] { return k; });
      }
      It& operator++() {
        if (i == 2) throw std::runtime_error("step past 2");
        ++i;
        return *this;
      }
      // A post-increment returning void is enough for an input iterator, and it routes through the
      // raising pre-increment.
      void operator++(int) { ++*this; }
      // The defaulted comparison compares positions, so an iterator equals end once i reaches 7.
      bool operator==(const It&) const = default;
    };
    It begin() const { return {}; }
    It end() const { return {7}; }
    std::size_t size() const { return 7; }
  };
  // Confirms that StepRaises takes the sized-range path the test is about.
  static_assert(std::ranges::sized_range<StepRaises>);
  EXPECT_THROW((void)V::fromList(StepRaises{}), std::runtime_error);
}

namespace {
using counted::Counted;
// Builds Counted values 0 to n-1. reserve means emplace_back never reallocates, so each value is
// constructed once in place.
std::vector<Counted> counted(int n) {
  std::vector<Counted> xs;
  xs.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) xs.emplace_back(i);
  return xs;
}
// Turns a vector of Counted into their v fields so it can be compared with a plain vector of ints.
std::vector<int> numbers(const V::Vector<Counted>& v) {
  std::vector<int> out;
  for (const Counted& c : values(v)) out.push_back(c.v);
  return out;
}
}  // namespace

// A build whose user function or element copy raises at the first, a middle
// or the last element raises that error and leaves nothing half-built: once
// the source is dropped no copy is alive (the sanitiser build also checks the
// storage), the source reads as before, and on an empty input the function
// is never called.
TEST(BoxedBuild, ARaisePartWayThroughABuildLeavesNoElementBehind) {
  // build receives both a vector source and a list source. Each case uses whichever its build
  // consumes and ignores the other.
  struct Case {
    const char* name;
    // Runs the build over src, raising at element `at` (the function) or at
    // the at+1-th copy of an element (copies); gives the result's length.
    std::function<Int(const V::Vector<Counted>& src, const std::vector<Counted>& list, int at)> build;
    // When true, the expected error is "copy", raised by an element copy, instead of "at N" from
    // the user function.
    bool copies = false;
  };
  using counted::raiseAt;
  using Id = Platform::Id;
  // Only the first three cases raise through copies. The rest raise through raiseAt in their
  // function, keyed by the element's index or value.
  const std::vector<Case> cases = {
      {"fromList", [](auto&, const auto& list, int) { return V::length(V::fromList(list)); }, true},
      {"fromListN", [](auto&, const auto& list, int) { return V::length(V::fromListN(100, list)); }, true},
      {"replicateM",
       [](auto&, const auto& list, int) {
         // The action itself never raises here. With copies set, the error comes from copying the
         // returned Counted(1) along the way.
         return V::length(V::replicateM<Id>(static_cast<Int>(list.size()), [] { return Counted(1); }));
       },
       true},
      {"generateM",
       [&](auto&, const auto& list, int at) {
         return V::length(V::generateM<Id>(static_cast<Int>(list.size()), [&](Int i) {
           raiseAt(at, static_cast<int>(i));
           return Counted(static_cast<int>(i));
         }));
       }},
      {"unfoldr",
       [&](auto&, const auto& list, int at) {
         const int n = static_cast<int>(list.size());
         return V::length(V::unfoldr(
             [&](int s) -> std::optional<std::pair<Counted, int>> {
               // The unfold ends when s reaches n. For n = 9 and at = 8, the raise hits the last
               // element before that end.
               if (s == n) return std::nullopt;
               raiseAt(at, s);
               return std::pair(Counted(s), s + 1);
             },
             0));
       }},
      {"unfoldrN",
       [&](auto&, const auto& list, int at) {
         return V::length(V::unfoldrN(static_cast<Int>(list.size()), [&](int s) {
           raiseAt(at, s);
           return std::optional(std::pair(Counted(s), s + 1));
         }, 0));
       }},
      {"mapM",
       [&](const auto& src, auto&, int at) {
         return V::length(V::mapM<Id>([&](const Counted& c) { return raiseAt(at, c.v), Counted(c.v); }, src));
       }},
      {"imapM",
       [&](const auto& src, auto&, int at) {
         return V::length(
             V::imapM<Id>([&](Int i, const Counted& c) { return raiseAt(at, static_cast<int>(i)), Counted(c.v); }, src));
       }},
      {"zipWithM",
       [&](const auto& src, auto&, int at) {
         return V::length(V::zipWithM<Id>(
             [&](const Counted& a, const Counted& b) { return raiseAt(at, a.v), Counted(a.v + b.v); }, src, src));
       }},
      {"concatMap",
       [&](const auto& src, auto&, int at) {
         return V::length(
             V::concatMap([&](const Counted& c) { return raiseAt(at, c.v), V::replicate(2, Counted(c.v)); }, src));
       }},
      {"bind",
       [&](const auto& src, auto&, int at) {
         return V::length(V::bind(src, [&](const Lazy<Counted>& c) {
           // Each source element expands to three fresh Counted values, so the raise comes after
           // earlier elements have already produced nested arrays.
           return raiseAt(at, c.get().v), V::fromList(counted(3));
         }));
       }},
      {"mapMaybe",
       [&](const auto& src, auto&, int at) {
         return V::length(V::mapMaybe(
             [&](const Counted& c) { return raiseAt(at, c.v), std::optional(Counted(c.v)); }, src));
       }},
      {"partition",
       [&](const auto& src, auto&, int at) {
         // Both halves are counted, so an empty input must leave both halves empty.
         const auto parts = V::partition([&](const Counted& c) { return raiseAt(at, c.v), c.v % 2 == 0; }, src);
         return V::length(parts.first) + V::length(parts.second);
       }},
      {"modify",
       [&](const auto& src, auto&, int at) {
         return V::length(V::modify(
             [&](const VM::MVector<Counted>& m) {
               // Overwrites each slot with -1 up to the raising index. The check on src afterwards
               // shows these writes never reach the source.
               for (Int i = 0; i < VM::length(m); ++i) {
                 raiseAt(at, static_cast<int>(i));
                 VM::write(m, i, Counted(-1));
               }
             },
             src));
       }},
  };
  for (const Case& c : cases) {
    // Length 0 checks that nothing runs. For length 9, at = 0, 4 and 8 raise at the first, a
    // middle and the last element.
    for (const int n : {0, 9}) {
      for (const int at : {0, 4, 8}) {
        SCOPED_TRACE(testing::Message() << c.name << ", length " << n << ", raising at " << at);
        // Reset before each run, so that the check after the block counts only this run's objects.
        Counted::live = 0;
        {
          // Inside the block, so that list and src are destroyed before live is checked.
          const std::vector<Counted> list = counted(n);
          const V::Vector<Counted> src = V::fromList(list);
          // With copies, the copy numbered at + 1 raises, so copy 1 is the first when at = 0.
          // Other cases use -1, the same setting restored below.
          Counted::copiesLeft = c.copies ? at + 1 : -1;
          // An empty input must give an empty result without raising, because neither the function
          // nor a copy is reached.
          if (n == 0) {
            EXPECT_EQ(c.build(src, list, at), 0);
          } else {
            try {
              (void)c.build(src, list, at);
              ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& e) {
              // raiseAt's message is "at " followed by the index, so at = 4 gives "at 4".
              EXPECT_EQ(std::string(e.what()), c.copies ? "copy" : "at " + std::to_string(at));
            }
          }
          // Restored before reading src back, so the copies made by numbers cannot reach the copy
          // limit.
          Counted::copiesLeft = -1;
          std::vector<int> upToN(static_cast<std::size_t>(n));
          std::iota(upToN.begin(), upToN.end(), 0);
          // The source must still read 0, 1, ..., n-1, so the failed build changed none of its
          // elements.
          EXPECT_EQ(numbers(src), upToN);
        }
        // Zero live objects means every Counted made in the block, including those from the
        // aborted build, was destroyed.
        EXPECT_EQ(Counted::live, 0);
      }
    }
  }
}

TEST(BoxedBuild, EnumerationsAndIterationComputeElementsWhenUsed) {
  EXPECT_EQ(values(V::enumFromN(5, 3)), (std::vector<int>{5, 6, 7}));
  // Start 1.0, step 0.5, three values: 1.0, 1.5, 2.0.
  EXPECT_EQ(values(V::enumFromStepN(1.0, 0.5, 3)), (std::vector<double>{1.0, 1.5, 2.0}));
  // A negative count yields nothing.
  EXPECT_EQ(V::length(V::enumFromStepN(1, 2, -1)), 0);
  // An upper bound below the start gives an empty range.
  EXPECT_EQ(V::length(V::enumFromTo(1, 0)), 0);
  EXPECT_EQ(values(V::enumFromTo(4, 4)), (std::vector<int>{4}));
  // The step is 7 - 10 = -3, giving 10, 7, 4, 1. The next value, -2, is below the bound 0.
  EXPECT_EQ(values(V::enumFromThenTo(10, 7, 0)), (std::vector<int>{10, 7, 4, 1}));

  int calls = 0;
  // From 1, doubling: 1, 2, 4, 8. Only the three later elements need an application of the
  // function.
  const V::Vector<int> it = V::iterateN(4, [&calls](int x) {
    ++calls;
    return x * 2;
  }, 1);
  EXPECT_EQ(calls, 0);
  // The last element, 8, needs all three applications, and each runs once.
  EXPECT_EQ(V::last(it).get(), 8);
  EXPECT_EQ(calls, 3);
  // With a count of 0 the seed is never evaluated, so the failing seed does not raise.
  EXPECT_EQ(V::length(V::iterateN(0, [](int x) { return x; }, failing("x"))), 0);
}

// Deferred bounds and steps are evaluated in argument order, so of several
// that fail the first one's error is raised.
TEST(BoxedBuild, EnumerationsEvaluateTheirArgumentsInOrder) {
  // An already evaluated handle, used to move the first failure to a later argument.
  const Lazy<int> one = Lazy<int>::value(1);
  struct Case {
    const char* name;
    std::function<V::Vector<int>()> build;
    const char* raised;
  };
  const std::vector<Case> cases = {
      {"enumFromTo", [] { return V::enumFromTo(failing("x"), failing("y")); }, "x"},
      {"enumFromTo, y", [&] { return V::enumFromTo(one, failing("y")); }, "y"},
      {"enumFromThenTo", [] { return V::enumFromThenTo(failing("x"), failing("y"), failing("z")); }, "x"},
      {"enumFromThenTo, y", [&] { return V::enumFromThenTo(one, failing("y"), failing("z")); }, "y"},
      {"enumFromThenTo, z", [&] { return V::enumFromThenTo(one, one, failing("z")); }, "z"},
      {"enumFromStepN", [] { return V::enumFromStepN(failing("x"), failing("y"), 3); }, "x"},
      {"enumFromStepN, no elements", [] { return V::enumFromStepN(failing("x"), failing("y"), 0); }, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      (void)c.build();
      ADD_FAILURE() << "no error raised";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.raised);
    }
  }
}

TEST(BoxedBuild, ConstructNChecksItsLength) {
  // f receives the prefix built so far, so element i is that prefix's length, i. This gives 0, 1,
  // 2, 3.
  const V::Vector<Int> v = V::constructN<Int>(4, [](const V::Vector<Int>& built) { return V::length(built); });
  EXPECT_EQ(values(v), (std::vector<Int>{0, 1, 2, 3}));
  // With a count of 0 the result is empty, whatever f would return.
  EXPECT_EQ(V::length(V::constructN<Int>(0, [](const V::Vector<Int>&) { return Int{1}; })), 0);
  // The expected call chain for a negative length. The two builds differ only in the last entry's
  // position.
  const auto chain = [](int line, int c1, int c2) {
    return std::vector<Entry>{
        chains::arraycoreSite("error", "Data.Vector.Internal.Check", 100, 12, 100, 19),
        chains::arraycoreSite("checkError", "Data.Vector.Internal.Check", 106, 17, 106, 27),
        chains::arraycoreSite("check", "Data.Vector.Internal.Check", 132, 22, 132, 27),
        chains::arraycoreSite("checkLength", "Data.Vector.Generic.Mutable", 465, 9, 465, 20),
        chains::arraycoreSite("new", "Data.Vector.Generic", line, c1, line, c2),
    };
  };
  const auto f = [](const V::Vector<int>&) { return 0; };
  const Platform::Error e = chains::raisedBy([&] { (void)V::constructN<int>(-1, f); });
  // The message carries the negative count as passed.
  EXPECT_EQ(e.message(), "negative length -1");
  EXPECT_EQ(chains::entriesOf(e.callStack()), chain(627, 11, 16));
  const Platform::Error r = chains::raisedBy([&] { (void)V::constructrN<int>(-2, f); });
  EXPECT_EQ(r.message(), "negative length -2");
  EXPECT_EQ(chains::entriesOf(r.callStack()), chain(652, 19, 24));
}

TEST(BoxedBuild, ActionsRunInOrderAndStopAtTheContextsFailure) {
  std::vector<Int> ran;
  const auto f = [&ran](Int i) {
    ran.push_back(i);
    return std::optional<int>(static_cast<int>(i) * 3);
  };
  // In the Maybe context every action succeeds, so elements are i * 3 for i = 0, 1, 2. ran records
  // the index order.
  const std::optional<V::Vector<int>> g = V::generateM<Platform::Maybe>(3, f);
  ASSERT_TRUE(g);
  EXPECT_EQ(values(*g), (std::vector<int>{0, 3, 6}));
  EXPECT_EQ(ran, (std::vector<Int>{0, 1, 2}));

  ran.clear();
  const auto stopAt1 = [&ran](Int i) {
    ran.push_back(i);
    return i == 1 ? std::nullopt : std::optional<int>(1);
  };
  // The nothing at index 1 makes the whole result nothing, and indices 2 and 3 are never run.
  EXPECT_FALSE(V::generateM<Platform::Maybe>(4, stopAt1));
  EXPECT_EQ(ran, (std::vector<Int>{0, 1}));

  int runs = 0;
  // The action runs once per slot in order, storing 1, 2, 3.
  const V::Vector<int> rep = V::replicateM<Platform::Id>(3, [&runs] { return ++runs; });
  EXPECT_EQ(values(rep), (std::vector<int>{1, 2, 3}));
  // A negative count runs no action, so runs stays 3.
  EXPECT_EQ(V::length(V::replicateM<Platform::Id>(-2, [&runs] { return ++runs; })), 0);
  EXPECT_EQ(runs, 3);
  // Results are stored unevaluated: only using the element fails.
  const V::Vector<int> lazy = V::replicateM<Platform::Id>(2, [] { return failing("result"); });
  EXPECT_EQ(V::length(lazy), 2);
  EXPECT_THROW((void)V::head(lazy).get(), std::runtime_error);

  // The outer optional is the context's success. The inner one says whether the unfold continues,
  // and here it always does.
  const auto step = [](int s) { return std::optional<std::optional<std::pair<int, int>>>(std::pair(s, s + 1)); };
  const auto grown = V::unfoldrNM<Platform::Maybe>(5, step, 0);
  ASSERT_TRUE(grown);
  // The step never stops, so the bound of 5 ends the unfold, in storage grown to 8 as in the
  // storage table.
  EXPECT_EQ(grown->array.size(), 8);
  // Two elements from seed 3: emits 3 and moves to 6, then emits 6.
  EXPECT_EQ(values(*V::unfoldrExactNM<Platform::Maybe>(2, [](int s) { return std::optional(std::pair(s, s * 2)); }, 3)),
            (std::vector<int>{3, 6}));
  // The seed 5 is the first element, followed by two applications: 6, 7.
  const auto it = V::iterateNM<Platform::Maybe>(3, [](int x) { return std::optional(x + 1); }, 5);
  EXPECT_EQ(values(*it), (std::vector<int>{5, 6, 7}));
  // Stops when s reaches 3, so the result is 0, 1, 2.
  const auto three = V::unfoldrM<Platform::Id>([](int s) { return s < 3 ? std::optional(std::pair(s, s + 1)) : std::nullopt; }, 0);
  EXPECT_EQ(values(three), (std::vector<int>{0, 1, 2}));
}

TEST(BoxedBuild, CreateFreezesInPlace) {
  VM::MVector<int> kept;
  const V::Vector<int> v = V::create([&kept] {
    VM::MVector<int> m = VM::new_<int>(4);
    for (Int i = 0; i < 4; ++i) VM::write(m, i, static_cast<int>(i));
    // A handle on the whole mutable storage, so the frozen result's data can be compared with it.
    kept = m;
    // Returns the slice starting at index 1 with length 2. The frozen vector keeps that offset and
    // points at the same storage.
    return VM::slice(1, 2, m);
  });
  EXPECT_EQ(v.offset, 1);
  EXPECT_EQ(values(v), (std::vector<int>{1, 2}));
  EXPECT_EQ(v.array.data(), kept._array.data());
  // Both mutable vectors in the pair are frozen: lengths 1 + 2 = 3.
  const auto pair = V::createT<int>([] { return std::pair(VM::new_<int>(1), VM::new_<int>(2)); });
  EXPECT_EQ(pair.first.length + pair.second.length, 3);
}

TEST(BoxedContainer, FoldsTouchWhatTheyNeed) {
  // The third element raises when used. Each fold below shows whether it reaches that element.
  const V::Vector<int> v = V::fromList({Lazy<int>::value(3), Lazy<int>::value(0), failing("third")});
  // A right fold whose function ignores its rest stops at once; && stops at
  // the first false.
  EXPECT_EQ(V::foldr([](int x, const Lazy<int>&) { return x; }, 0, v).get(), 3);
  // The second element is 0, so && makes the result false without reading the rest that holds the
  // failing element.
  EXPECT_FALSE(V::foldr([](int x, const Lazy<bool>& rest) { return x != 0 && rest.get(); }, true, v).get());
  // A lazy left fold whose function returns the accumulator and never reads any element gives the
  // start value, 9.
  EXPECT_EQ(V::foldl([](const Lazy<int>& acc, const Lazy<int>&) { return acc.get(); }, 9, v).get(), 9);
  // The strict left fold evaluates every element in turn and raises at the third.
  EXPECT_THROW(V::foldlPrime([](int a, int x) { return a + x; }, 0, v), std::runtime_error);
  EXPECT_TRUE(V::elem(3, v));  // element 0 matches: nothing else compared
  // length reads the count only, so the failing element does not raise.
  EXPECT_EQ(V::length(v), 3);

  const V::Vector<int> ok = V::fromList({4, 1, 4, 2});
  EXPECT_EQ(V::maximum(ok), 4);
  EXPECT_EQ(V::minimum(ok), 1);
  EXPECT_EQ(V::sum(ok), 11);
  EXPECT_EQ(V::product(ok), 32);
  // Folds from the right with acc starting at 0: 2, then 24, then 241, then 2414.
  EXPECT_EQ(V::foldrPrime([](int x, int acc) { return acc * 10 + x; }, 0, ok), 2414);
  // Left to right from the first element: ((4 - 1) - 4) - 2 = -3.
  EXPECT_EQ(V::foldl1([](int a, int x) { return a - x; }, ok).get(), -3);
  // Right to left from the last element: 4 - (1 - (4 - 2)) = 5.
  EXPECT_EQ(V::foldr1([](int x, int a) { return x - a; }, ok).get(), 5);
  // A monoid given as static mempty and mappend, passed to fold and foldMap as a type argument.
  struct Concat {
    static std::string mempty() { return ""; }
    static std::string mappend(const std::string& a, const std::string& b) { return a + b; }
  };
  EXPECT_EQ(V::fold<Concat>(V::fromList<std::string>({"a", "b", "c"})).get(), "abc");
  // The elements are mapped to "4", "1", "4", "2" and joined in order.
  EXPECT_EQ(V::foldMap<Concat>([](int x) { return std::to_string(x); }, ok).get(), "4142");
  // An empty vector folds to mempty.
  EXPECT_EQ(V::fold<Concat>(V::empty<std::string>()).get(), "");
  EXPECT_EQ(V::sum(V::empty<int>()), 0);
  EXPECT_EQ(V::product(V::empty<int>()), 1);
}

TEST(BoxedContainer, StrictLeftFoldEvaluatesDeferredElementsInPlace) {
  // Each deferred element runs once, when the fold reaches it, and stays
  // evaluated; a failing one raises its own error at every fold; an unwritten
  // slot raises the uninitialised element's error.
  int calls = 0;
  const auto f = [&calls](int x) {
    ++calls;
    if (x == 30) throw std::runtime_error("thirty");
    return x + 1;
  };
  const auto plus = [](int a, int x) { return a + x; };
  const V::Vector<int> v = V::map(f, V::fromList(std::vector<int>{1, 2, 3}));
  // f adds 1 to each element: 2 + 3 + 4 = 9.
  EXPECT_EQ(V::foldlPrime(plus, 0, v), 9);
  // A second fold reuses the stored results, so calls stays 3.
  EXPECT_EQ(V::foldlPrime(plus, 0, v), 9);
  EXPECT_EQ(calls, 3);
  // The head's handle is already evaluated, showing the fold stored results in the array's own
  // cells.
  EXPECT_TRUE(V::head(v).ready());

  // 10 maps to 11, then 30 raises. 20 comes after the failing element.
  const V::Vector<int> bad = V::map(f, V::fromList(std::vector<int>{10, 30, 20}));
  // Two rounds show the stored error is raised again without running f again.
  for (int round = 0; round < 2; ++round) {
    try {
      (void)V::foldlPrime(plus, 0, bad);
      ADD_FAILURE() << "the fold did not raise";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "thirty");
    }
  }
  EXPECT_EQ(calls, 5);  // 10 and 30 ran once each; 20 was never reached

  // Slot 1 is never written, so the fold reaches the uninitialised element there.
  const VM::MVector<int> m = VM::new_<int>(2);
  VM::write(m, 0, 7);
  const Platform::Error e = chains::raisedBy([&] { (void)V::foldlPrime(plus, 0, V::unsafeFreeze(m)); });
  EXPECT_EQ(e.message().substr(0, 44), "Data.Vector.Mutable: uninitialised element. ");
}

TEST(BoxedContainer, FoldsThatNeedAnElementRaiseOnAnEmptyArray) {
  const V::Vector<int> none = V::empty<int>();
  // Extracts the message for comparison.
  const auto message = [](const Platform::Error& e) { return e.message(); };
  struct Case {
    const char* name;
    std::function<void()> run;
    std::vector<Entry> chain;
  };
  const auto plus = [](int a, int b) { return a + b; };
  // Each case raises the same empty-stream message and must carry its own two-entry call chain.
  const std::vector<Case> cases = {
      {"maximum", [&] { (void)V::maximum(none); },
       {chains::streamSite("error", 995, 27, 995, 32), chains::arraycoreSite("foldl1M'", "Data.Vector.Fusion.Bundle.Monadic", 597, 14, 597, 24)}},
      {"minimum", [&] { (void)V::minimum(none); },
       {chains::streamSite("error", 995, 27, 995, 32), chains::arraycoreSite("foldl1M'", "Data.Vector.Fusion.Bundle.Monadic", 597, 14, 597, 24)}},
      {"foldl1", [&] { (void)V::foldl1(plus, none); },
       {chains::streamSite("error", 947, 27, 947, 32), chains::arraycoreSite("foldl1M", "Data.Vector.Fusion.Bundle.Monadic", 566, 13, 566, 22)}},
      {"foldr1", [&] { (void)V::foldr1(plus, none); },
       {chains::streamSite("error", 1036, 27, 1036, 32), chains::arraycoreSite("foldr1M", "Data.Vector.Fusion.Bundle.Monadic", 622, 13, 622, 22)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Platform::Error e = chains::raisedBy(c.run);
    EXPECT_EQ(message(e), "Data.Stream.Monadic: empty stream");
    EXPECT_EQ(chains::entriesOf(e.callStack()), c.chain);
  }
}

TEST(BoxedContainer, TraversalsRunActionsInIndexOrder) {
  const V::Vector<int> v = V::fromList({1, 2, 3});
  // Succeeds only for even numbers, halving them.
  const auto half = [](int x) { return x % 2 == 0 ? std::optional(x / 2) : std::nullopt; };
  // 1 is odd, so the traversal fails as a whole.
  EXPECT_FALSE(V::traverse<Platform::Maybe>(half, v));
  // 2 and 4 halve to 1 and 2.
  const auto all = V::traverse<Platform::Maybe>(half, V::fromList({2, 4}));
  ASSERT_TRUE(all);
  EXPECT_EQ(values(*all), (std::vector<int>{1, 2}));

  std::vector<int> seen;
  // seen records the order in which the Id context runs the actions.
  const V::Vector<int> m = V::mapM<Platform::Id>([&seen](int x) {
    seen.push_back(x);
    return x + 1;
  }, v);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(values(m), (std::vector<int>{2, 3, 4}));

  // A vector of actions. sequence and sequenceA each run them in order and collect the results.
  const V::Vector<std::optional<int>> acts = V::fromList({std::optional(1), std::optional(2)});
  EXPECT_EQ(values(*V::sequence<Platform::Maybe>(acts)), (std::vector<int>{1, 2}));
  EXPECT_EQ(values(*V::sequenceA<Platform::Maybe>(acts)), (std::vector<int>{1, 2}));
  // One nothing among the actions makes the whole result nothing.
  EXPECT_FALSE(V::sequence<Platform::Maybe>(V::fromList({std::optional(1), std::optional<int>()})));
}

TEST(BoxedContainer, FullEvaluationLooksOnlyAtTheVisibleElements) {
  // fromListN's spare slots hold the uninitialised element: not visited.
  EXPECT_NO_THROW(V::rnf(V::fromListN(5, {1, 2})));
  std::vector<int> order;
  // order records which indices were computed. Index 2 raises.
  const V::Vector<int> v = V::generate(4, [&order](Int i) {
    order.push_back(static_cast<int>(i));
    if (i == 2) throw std::runtime_error("two");
    return static_cast<int>(i);
  });
  // rnf forces elements in index order and stops at the first error.
  EXPECT_THROW(V::rnf(v), std::runtime_error);
  // Index 3 was never computed, because the raise at 2 ended the walk.
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  int applied = 0;
  // The supplied function is applied to each of the four handles. It does not force them, so index
  // 2 does not raise.
  V::liftRnf([&applied](const Lazy<int>&) { ++applied; }, v);
  EXPECT_EQ(applied, 4);
  // Nested arrays are evaluated through.
  const V::Vector<V::Vector<int>> nested = V::singleton(V::singleton(failing("inner")));
  EXPECT_THROW(V::rnf(nested), std::runtime_error);
}

RC_GTEST_PROP(BoxedContainer, ListRoundTrip, (std::vector<int> xs)) {
  // Building from a list and reading the values back gives the same list.
  RC_ASSERT(values(V::fromList(xs)) == xs);
  // rapidcheck's inRange excludes its upper end, so n ranges from -2 to size + 2, covering
  // negative, partial and too-long counts.
  const Int n = *rc::gen::inRange<Int>(-2, static_cast<Int>(xs.size()) + 3);
  // The expected prefix length: a negative n gives 0, an n past the end gives the full size. For
  // three elements and n = 5, k is 3.
  const std::size_t k = static_cast<std::size_t>(std::clamp<Int>(n, 0, static_cast<Int>(xs.size())));
  RC_ASSERT(values(V::fromListN(n, xs)) == std::vector<int>(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(k)));
}

RC_GTEST_PROP(BoxedContainer, MapFusesWithFold, (std::vector<int> xs)) {
  // f widens to long and is used by both the reference loop and the fold, so the two add the same
  // values.
  const auto f = [](int x) { return static_cast<long>(x) * 3 - 1; };
  long want = 0;
  for (int x : xs) want += f(x);
  RC_ASSERT(V::foldlPrime([](long a, long x) { return a + x; }, 0L, V::map(f, V::fromList(xs))) == want);
}

// Segments of values held in their handles and of deferred elements, in any
// mix and from any offset: the folds take every element once, in order.
RC_GTEST_PROP(BoxedContainer, FoldsOverMixedHandlesKeepTheOrder,
              (std::vector<std::vector<int>> segments, std::vector<bool> deferred)) {
  // parts holds vectors built plain or through map. all is their concatenation as plain values for
  // reference.
  std::vector<V::Vector<long>> parts;
  std::vector<long> all;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const V::Vector<long> plain = V::fromList(std::vector<long>(segments[i].begin(), segments[i].end()));
    // The flags cycle over the segments. With no flags, every segment is plain.
    const bool lazy = !deferred.empty() && deferred[i % deferred.size()];
    parts.push_back(lazy ? V::map([](long x) { return x; }, plain) : plain);
    all.insert(all.end(), segments[i].begin(), segments[i].end());
  }
  // concat joins the mixed segments. drop then starts the fold at any point, including inside a
  // segment.
  const V::Vector<long> v = V::concat(parts);
  // from may equal the total size, which makes the tail empty.
  const Int from = *rc::gen::inRange<Int>(0, static_cast<Int>(all.size()) + 1);
  const std::vector<long> rest(all.begin() + from, all.end());
  // Unsigned, so that the order shows and nothing overflows.
  const auto step = [](std::uint64_t acc, long x) { return acc * 31 + static_cast<std::uint64_t>(x); };
  // The seed 7 matches the fold's start value below.
  std::uint64_t want = 7;
  for (const long x : rest) want = step(want, x);
  const V::Vector<long> tail = V::drop(from, v);
  RC_ASSERT(V::foldlPrime(step, std::uint64_t{7}, tail) == want);
  RC_ASSERT(V::sum(tail) == std::accumulate(rest.begin(), rest.end(), 0L));
  // maximum raises on an empty input, as tested above, so it is only compared when rest is
  // non-empty.
  if (!rest.empty()) RC_ASSERT(V::maximum(tail) == *std::max_element(rest.begin(), rest.end()));
}

// An element of constructN or constructrN reads the array it belongs to, yet
// does not keep it alive: an array whose elements are never used (or only
// some) is freed with its last handle, and an element used after its array
// has gone still reads the elements before it.
TEST(BoxedBuild, ConstructNElementsDoNotKeepTheirArrayAlive) {
  // Element i is 1 + the sum of the i elements before it: 2^i.
  const auto f = [](const V::Vector<Int>& built) {
    // Element 0 is 1, element 1 is 1 + 1 = 2, and element 2 is 1 + 1 + 2 = 4. In general element i
    // is 1 << i.
    return V::foldlPrime([](Int a, Int x) { return a + x; }, Int{1}, built);
  };
  for (const bool fromEnd : {false, true}) {
    // constructrN fills from the end, so its value 2^i sits at index n - 1 - i.
    const auto build = [&](Int n) { return fromEnd ? V::constructrN<Int>(n, f) : V::constructN<Int>(n, f); };
    (void)V::at(build(100), 50).get();
    const std::size_t before = heap::liveHeapBytes();
    // If these arrays outlived their handles, 200 arrays of 1000 elements would exceed the
    // 4096-byte margin checked below.
    for (int round = 0; round < 100; ++round) {
      const V::Vector<Int> unused = build(1000);
      const V::Vector<Int> someUsed = build(1000);
      // Index 10, or index 989 of 1000 when filling from the end, is 1 << 10 = 1024.
      EXPECT_EQ(V::at(someUsed, fromEnd ? 989 : 10).get(), Int{1} << 10);
    }
    Lazy<Int> outlives;
    Lazy<Int> neverUsed;
    {
      const V::Vector<Int> v = build(41);
      // Takes the element that depends on all 40 before it, then the vector goes out of scope.
      outlives = V::at(v, fromEnd ? 0 : 40);
      neverUsed = V::at(v, 20);
    }
    // The element is used after its array's last handle is gone and still reads the elements
    // before it: 2^40.
    EXPECT_EQ(outlives.get(), Int{1} << 40);
    // Both handles are dropped, so nothing from the 41-element build should remain on the heap
    // when it is measured.
    outlives = Lazy<Int>();
    neverUsed = Lazy<Int>();
    EXPECT_LT(heap::liveHeapBytes(), before + 4096) << (fromEnd ? "constructrN" : "constructN");
  }
}

}  // namespace boxed_build_test
