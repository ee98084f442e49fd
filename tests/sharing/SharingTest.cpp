// Immutable values shared by eight threads at once: each thread reads,
// forces, copies and drops handles to the same value; every thread sees the
// right values and every deferred computation runs exactly once. This suite
// is also what the ThreadSanitizer build runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <limits>
#include <mutex>
#include <numeric>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <Data/Binary/Get.hpp>
#include <Data/ByteString/Lazy.hpp>
#include <Data/Crosswalk.hpp>
#include <Data/IDX.hpp>
#include <Data/Json/Encode/Pretty.hpp>
#include <Data/Json/Text.hpp>
#include <Data/Json/Value.hpp>
#include <Data/Map.hpp>
#include <Data/Sequence.hpp>
#include <Data/Text.hpp>
#include <Data/Unisect.hpp>
#include <Data/Vector.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Generic/New.hpp>
#include <Data/Vector/Mutable.hpp>
#include <Data/Vector/Primitive.hpp>
#include <Data/Vector/Storable.hpp>
#include <Data/Vector/Unboxed.hpp>
#include <Platform/Error.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/List.hpp>
#include <Platform/Show.hpp>

#include "Heap.hpp"

namespace sharing_test {

namespace {

using Platform::Int;
using Platform::Lazy;
using Platform::List;
namespace V = Data::Vector;

constexpr int kThreads = 8;

// Runs body(t) for t = 0..7 on eight threads released together; rethrows
// the first failure.
template <class F>
void onThreads(F body) {
  std::atomic<int> arrived{0};
  std::vector<std::exception_ptr> errors(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      arrived.fetch_add(1);
      while (arrived.load() < kThreads) std::this_thread::yield();
      try {
        body(t);
      } catch (...) {
        errors[t] = std::current_exception();
      }
    });
  for (auto& th : threads) th.join();
  for (const auto& e : errors)
    if (e) std::rethrow_exception(e);
}

// One run counter per element.
struct RunCounts {
  std::vector<std::atomic<int>> runs;
  explicit RunCounts(Int n) : runs(static_cast<std::size_t>(n)) {}
  void ran(Int i) { runs[static_cast<std::size_t>(i)].fetch_add(1, std::memory_order_relaxed); }
  // The positions whose computation did not run exactly once.
  std::vector<Int> notOnce() const {
    std::vector<Int> bad;
    for (std::size_t i = 0; i < runs.size(); ++i)
      if (runs[i].load() != 1) bad.push_back(static_cast<Int>(i));
    return bad;
  }
};

// The lazy list of scale * x for x = 0 .. n - 1; each cell notes its run.
List<Int> countedList(RunCounts& runs, int n, Int scale) {
  return Platform::map(
      [&runs, scale](int x) {
        runs.ran(x);
        return scale * x;
      },
      Platform::fromRange(std::views::iota(0, n)));
}

// ---------------------------------------------------------------------------
// Deferred values

TEST(SharingLazy, EveryThreadWaitsForTheOneRunOfACellAndSeesItsValueOrError) {
  for (int round = 0; round < 20; ++round) {
    std::atomic<int> runs{0};
    const bool fails = round % 2 == 1;
    const auto cell = Lazy<std::string>::defer([&runs, fails] {
      runs.fetch_add(1);
      // Long enough that the other threads find the cell being forced.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (fails) throw std::runtime_error("failed once");
      return std::string(100, 'x');
    });
    std::atomic<int> values{0}, errors{0};
    onThreads([&](int) {
      Lazy<std::string> mine = cell;
      try {
        if (mine.get() == std::string(100, 'x')) values.fetch_add(1);
      } catch (const std::runtime_error& e) {
        if (std::string(e.what()) == "failed once") errors.fetch_add(1);
      }
      Lazy<std::string> moved = std::move(mine);
      EXPECT_TRUE(moved.ready());
    });
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(fails ? errors.load() : values.load(), kThreads);
  }
}

TEST(SharingLazy, ACellThatForcesItselfFailsWithTheLoopErrorForEveryThread) {
  std::atomic<int> runs{0};
  Lazy<int> self;
  self = Lazy<int>::defer([&self, &runs] {
    runs.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return self.get() + 1;
  });
  std::atomic<int> loops{0};
  onThreads([&](int) {
    try {
      (void)self.get();
    } catch (const Platform::Error& e) {
      if (e.message() == "<<loop>>") loops.fetch_add(1);
    }
  });
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(loops.load(), kThreads);
}

// A lazy scan whose walks start from several points at once and meet.
TEST(SharingLazy, ChainForcedFromManyPointsRunsEachStepOnce) {
  constexpr Int n = 20'000;
  RunCounts counts(n);
  std::vector<Lazy<Int>> cells;
  cells.push_back(Lazy<Int>::defer([&counts] {
    counts.ran(0);
    return Int{0};
  }));
  for (Int i = 1; i < n; ++i)
    cells.push_back(Lazy<Int>::deferAfter(cells.back(), [p = cells.back(), i, &counts] {
      counts.ran(i);
      return p.get() + 1;
    }));
  onThreads([&](int t) {
    for (Int k = 0; k < 4; ++k) {
      const Int i = (n - 1 - (t + kThreads * k) * (n / 40)) % n;
      EXPECT_EQ(cells[static_cast<std::size_t>(i)].get(), i);
    }
    for (Int i = n; i-- > 0;) EXPECT_EQ(cells[static_cast<std::size_t>(i)].get(), i);
  });
  EXPECT_EQ(counts.notOnce(), std::vector<Int>{});
}

// ---------------------------------------------------------------------------
// Boxed arrays

// The evaluated array 0, 1, ..., n - 1.
V::Vector<Int> counting(Int n) {
  std::vector<Int> xs(static_cast<std::size_t>(n));
  std::iota(xs.begin(), xs.end(), Int{0});
  return V::fromList(xs);
}

TEST(SharingBoxed, DeferredElementsForcedAndCopiedFromEveryThreadRunOnce) {
  constexpr Int n = 20'000;
  RunCounts counts(n);
  const V::Vector<Int> v = V::map(
      [&counts](Int x) {
        counts.ran(x);
        return 3 * x;
      },
      counting(n));
  const V::Vector<Int> plain = counting(n);
  onThreads([&](int t) {
    // Each thread starts elsewhere, so the threads meet on every element.
    Int sum = 0;
    for (Int k = 0; k < n; ++k) {
      const Int i = (k + t * (n / kThreads)) % n;
      sum += V::at(v, i).get();
    }
    EXPECT_EQ(sum, 3 * n * (n - 1) / 2);
    // Copies of the evaluated handles, made and dropped together.
    const V::Vector<Int> copy = V::force(V::slice(t, n - kThreads, v));
    EXPECT_EQ(V::foldlPrime([](Int a, Int x) { return a + x; }, Int{0}, copy),
              3 * ((n - kThreads + t) * (n - kThreads + t - 1) / 2 - t * (t - 1) / 2));
    // Copies of storage that holds no cell (copied as bytes) beside copies
    // of counted handles, made and dropped together.
    const auto evenSum = [](const V::Vector<Int>& u) {
      return V::foldlPrime([](Int a, Int x) { return a + x; }, Int{0}, V::filter([](Int x) { return x % 2 == 0; }, u));
    };
    const V::Vector<Int> mixed = V::reverse(V::concat({plain, V::reverse(plain), copy}));
    EXPECT_EQ(evenSum(mixed), evenSum(copy) + n / 2 * (n - 2));
  });
  EXPECT_EQ(counts.notOnce(), std::vector<Int>{});
}

// The elements of a zip and of a pairwise combination (cells made together,
// one block per run) handed out across threads: each thread forces some and
// drops its share in its own order while the arrays go on another thread.
TEST(SharingBoxed, ElementsMadeTogetherForcedAndDroppedOnEveryThread) {
  constexpr Int n = 3'000;
  for (int round = 0; round < 3; ++round) {
    V::Vector<Int> a = counting(n);
    V::Vector<std::string> z = V::zipWith([](Int x, Int y) { return std::to_string(x + y); }, a, V::reverse(a));
    V::Vector<Int> p = V::liftA2([](Int x, Int y) { return x * y; }, V::take(50, a), V::take(60, a));
    std::vector<std::vector<Lazy<std::string>>> strings(kThreads);
    std::vector<std::vector<Lazy<Int>>> numbers(kThreads);
    for (Int i = 0; i < n; ++i) strings[static_cast<std::size_t>(i % kThreads)].push_back(V::at(z, i));
    for (Int i = 0; i < 3000; ++i) numbers[static_cast<std::size_t>(i % kThreads)].push_back(V::at(p, i));
    onThreads([&](int t) {
      auto& mine = strings[static_cast<std::size_t>(t)];
      auto& ours = numbers[static_cast<std::size_t>(t)];
      if (t == 0) {
        z = V::Vector<std::string>();
        p = V::Vector<Int>();
      }
      for (std::size_t k = 0; k < mine.size(); k += 2) EXPECT_EQ(mine[k].get(), std::to_string(n - 1));
      for (std::size_t k = static_cast<std::size_t>(t) % 2; k < ours.size(); k += 2) {
        const Int i = static_cast<Int>(k) * kThreads + t;
        EXPECT_EQ(ours[k].get(), (i / 60) * (i % 60));
      }
      if (t % 2) std::reverse(mine.begin(), mine.end());
      mine = {};
      ours = {};
    });
  }
}

// Each thread makes a zip and a map over it; then all threads force the
// zips one after another, every thread on the same zip at once (some through
// the map, whose cells force the zip's first): every element runs once and
// every thread sees its value. A thread claims the cells it made with plain
// stores until another thread first needs one; each round starts fresh
// threads, so each round races that first need against the maker's claims.
TEST(SharingBoxed, ElementsForcedByTheirMakerAndByOthersAtOnceRunOnce) {
  constexpr Int n = 1'000;
  const V::Vector<Int> a = counting(n);
  for (int round = 0; round < 10; ++round) {
    std::deque<RunCounts> zipped, mapped;
    for (int t = 0; t < kThreads; ++t) {
      zipped.emplace_back(n);
      mapped.emplace_back(n);
    }
    std::vector<V::Vector<Int>> zips(kThreads), maps(kThreads);
    std::atomic<int> made{0};
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
      const auto u = static_cast<std::size_t>(t);
      RunCounts& z = zipped[u];
      RunCounts& m = mapped[u];
      zips[u] = V::zipWith([&z, t](Int x, Int y) { z.ran(x); return x + y + t; }, a, a);
      maps[u] = V::imap([&m](Int i, Int x) { m.ran(i); return x * 3; }, zips[u]);
      made.fetch_add(1);
      while (made.load() < kThreads) std::this_thread::yield();
      // Every thread on the same array at once, element by element; odd
      // threads reach the zip's cells through the map's.
      for (int owner = 0; owner < kThreads; ++owner) {
        const auto o = static_cast<std::size_t>(owner);
        for (Int i = 0; i < n; ++i) {
          const bool viaMap = owner != t && t % 2 == 1;
          if (viaMap && V::at(maps[o], i).get() != 3 * (2 * i + owner)) wrong.fetch_add(1);
          if (V::at(zips[o], i).get() != 2 * i + owner) wrong.fetch_add(1);
        }
      }
    });
    EXPECT_EQ(wrong.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
      EXPECT_EQ(zipped[static_cast<std::size_t>(t)].notOnce(), std::vector<Int>{}) << "zip of thread " << t;
      EXPECT_EQ(mapped[static_cast<std::size_t>(t)].notOnce(), std::vector<Int>{}) << "map of thread " << t;
    }
  }
}

// Every thread folds the same zip and a map over it at once, each from its
// own starting point, so the folds meet on cells that others are forcing:
// each element runs once and every fold sees every value.
TEST(SharingBoxed, StrictFoldsOfOneArrayOnEveryThreadAtOnceRunEachElementOnce) {
  constexpr Int n = 4'000;
  const V::Vector<Int> a = counting(n);
  const auto plus = [](Int acc, Int x) { return acc + x; };
  // x + 2 (n - 1 - x) summed over x.
  constexpr Int zipSum = 2 * (n - 1) * n - n * (n - 1) / 2;
  for (int round = 0; round < 5; ++round) {
    RunCounts zipped(n), mapped(n);
    const V::Vector<Int> z = V::zipWith3(
        [&zipped](Int x, Int y, Int w) {
          zipped.ran(x);
          return x + 2 * y + w - x;
        },
        a, V::reverse(a), a);
    const V::Vector<Int> m = V::imap([&mapped](Int i, Int w) { mapped.ran(i); return 3 * w; }, z);
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
      const Int s = t * (n / kThreads);
      const auto sumOf = [&](const V::Vector<Int>& v) {
        return V::foldlPrime(plus, Int{0}, V::drop(s, v)) + V::foldlPrime(plus, Int{0}, V::take(s, v));
      };
      if (t % 2 == 1 && sumOf(m) != 3 * zipSum) wrong.fetch_add(1);
      if (sumOf(z) != zipSum) wrong.fetch_add(1);
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(zipped.notOnce(), std::vector<Int>{});
    EXPECT_EQ(mapped.notOnce(), std::vector<Int>{});
  }
}

// The thread that made a zip folds it from the front while the others fold
// it from their own places: the maker claims its runs' cells with plain
// stores until another thread first needs one of them, and each element
// still runs once.
TEST(SharingBoxed, TheMakerOfAZipFoldsItWhileEveryOtherThreadDoesAndEachElementRunsOnce) {
  constexpr Int n = 4'000;
  const V::Vector<Int> a = counting(n);
  const auto plus = [](Int acc, Int x) { return acc + x; };
  for (int round = 0; round < 5; ++round) {
    RunCounts zipped(n);
    std::optional<V::Vector<Int>> z;
    std::atomic<bool> built{false};
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
      if (t == 0) {
        z.emplace(V::zipWith(
            [&zipped](Int x, Int y) {
              zipped.ran(x);
              return x + y;
            },
            a, a));
        built.store(true, std::memory_order_release);
      } else {
        while (!built.load(std::memory_order_acquire)) std::this_thread::yield();
      }
      const Int s = t * (n / kThreads);
      const Int sum = V::foldlPrime(plus, Int{0}, V::drop(s, *z)) + V::foldlPrime(plus, Int{0}, V::take(s, *z));
      if (sum != n * (n - 1)) wrong.fetch_add(1);
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(zipped.notOnce(), std::vector<Int>{});
  }
}

// An element of a zip that forces itself, forced by the thread that made
// the zip and by the others at once: it runs once and every thread gets the
// loop error.
TEST(SharingBoxed, AZipElementThatForcesItselfFailsWithTheLoopErrorForItsMakerAndEveryOther) {
  const V::Vector<Int> a = V::fromList(std::vector<Int>(300, 1));
  for (int round = 0; round < 5; ++round) {
    std::atomic<int> runs{0}, loops{0}, made{0};
    V::Vector<Int> z;
    onThreads([&](int t) {
      if (t == 0) {
        z = V::izipWith(
            [&z, &runs](Int i, Int x, Int) {
              if (i != 150) return x;
              runs.fetch_add(1);
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
              return V::at(z, i).get();
            },
            a, a);
        made.store(1);
      }
      while (made.load() == 0) std::this_thread::yield();
      try {
        (void)V::at(z, 150).get();
      } catch (const Platform::Error& e) {
        if (e.message() == "<<loop>>") loops.fetch_add(1);
      }
    });
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(loops.load(), kThreads);
  }
}

// Elements that read their own array (constructN), forced from every
// thread while the array's last handle goes on one of them.
TEST(SharingBoxed, ConstructNElementsForcedAndDroppedFromEveryThread) {
  constexpr Int n = 2'000;
  for (int round = 0; round < 5; ++round) {
    RunCounts counts(n);
    std::vector<V::Vector<Int>> handles(kThreads, V::constructN<Int>(n, [&counts](const V::Vector<Int>& built) {
      counts.ran(V::length(built));
      return V::length(built) == 0 ? Int{0} : V::last(built).get() + 1;
    }));
    std::vector<Lazy<Int>> tails(kThreads);
    onThreads([&](int t) {
      const V::Vector<Int> mine = std::move(handles[static_cast<std::size_t>(t)]);
      const Int i = n - 1 - t * 100;
      EXPECT_EQ(V::at(mine, i).get(), i);
      tails[static_cast<std::size_t>(t)] = V::at(mine, n - 1 - t);
    });
    onThreads([&](int t) { EXPECT_EQ(tails[static_cast<std::size_t>(t)].get(), n - 1 - t); });
    EXPECT_EQ(counts.notOnce(), std::vector<Int>{});
  }
}

// ---------------------------------------------------------------------------
// Lists

TEST(SharingList, ALazyListWalkedByEveryThreadComputesEachCellOnce) {
  constexpr int n = 20'000;
  RunCounts counts(n);
  const List<int> xs = Platform::map(
      [&counts](int x) {
        counts.ran(x);
        return x + 1;
      },
      Platform::fromRange(std::views::iota(0, n)));
  onThreads([&](int) {
    Int sum = 0;
    for (int x : xs) sum += x;
    EXPECT_EQ(sum, Int{n} * (n + 1) / 2);
    EXPECT_EQ(Platform::length(xs), n);
  });
  EXPECT_EQ(counts.notOnce(), std::vector<Int>{});
}

// The last of the threads to let go of a list takes apart the cells that no
// other list holds, while the others drop their own cells in front of it.
TEST(SharingList, ListsDroppedOnEveryThreadFreeEachElementOnce) {
  struct Noted {
    std::atomic<int>* live;
    explicit Noted(std::atomic<int>* l) : live(l) { live->fetch_add(1, std::memory_order_relaxed); }
    Noted(const Noted& o) : live(o.live) { live->fetch_add(1, std::memory_order_relaxed); }
    Noted& operator=(const Noted&) = delete;
    ~Noted() { live->fetch_sub(1, std::memory_order_relaxed); }
  };
  std::atomic<int> live{0};
  {
    List<Noted> xs;
    for (int i = 0; i < 5'000; ++i) xs = List<Noted>::cons(Noted(&live), std::move(xs));
    std::vector<List<Noted>> copies(kThreads, xs);
    xs = List<Noted>();
    onThreads([&](int t) {
      List<Noted> mine = std::move(copies[static_cast<std::size_t>(t)]);
      for (int i = 0; i < 1'000; ++i) mine = List<Noted>::cons(Noted(&live), std::move(mine));
      EXPECT_EQ(Platform::length(mine), 6'000);
    });
  }
  EXPECT_EQ(live.load(), 0);

  // A zip's cells and elements, made together in runs: each thread keeps
  // one element of its own and drops its copy of the list.
  std::vector<Int> v(5'000);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<Int>(i);
  const List<Int> xs = Platform::fromRange(v);
  auto zs = Platform::zip(xs, xs);
  EXPECT_EQ(Platform::length(zs), 5'000);
  std::vector<List<std::pair<Int, Int>>> zipped(kThreads, zs);
  zs = List<std::pair<Int, Int>>();
  onThreads([&](int t) {
    Lazy<std::pair<Int, Int>> kept;
    int i = 0;
    for (List<std::pair<Int, Int>> at = zipped[static_cast<std::size_t>(t)]; !at.null(); at = at.tail(), ++i)
      if (i == 100 * t + 7) kept = at.headLazy();
    zipped[static_cast<std::size_t>(t)] = List<std::pair<Int, Int>>();
    EXPECT_EQ(kept.get().first, 100 * t + 7);
  });
}

// Each thread holds a rest of one zip from inside the same runs and walks
// and drops it while the others do: the cells of one run die on several
// threads, each letting go of its own front up to the next thread's rest.
TEST(SharingList, RestsFromInsideOneRunDroppedOnEveryThreadFreeEachCellOnce) {
  using P = std::pair<Int, Int>;
  std::vector<Int> v(3'000);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<Int>(i);
  const List<Int> xs = Platform::fromRange(v);
  const std::size_t before = heap::liveHeapBytes();
  for (const int step : {1, 5, 37}) {
    auto zs = Platform::zip(xs, xs);
    std::vector<List<P>> rests(kThreads);
    List<P> at = zs;
    for (auto& r : rests) {
      for (int i = 0; i < step; ++i) at = at.tail();
      r = at;
    }
    zs = List<P>();
    at = List<P>();
    onThreads([&](int t) {
      List<P> mine = std::move(rests[static_cast<std::size_t>(t)]);
      const Int from = static_cast<Int>(step) * (t + 1);
      EXPECT_EQ(mine.head(), P(from, from));
      EXPECT_EQ(Platform::length(mine), 3'000 - from);
    });
  }
  EXPECT_LT(heap::liveHeapBytes(), before + 4096);
}

// The elements of alignments made in runs beside their list cells (These
// values of two strings, each side a handle to an input's cell; pairs of
// optional values) outlive the lists: each thread keeps the elements of
// every third position of its copy, drops the copy, and reads and drops what
// it kept while the others do, so the elements of one run, and the input
// cells they hold, die on several threads. Every element and input cell is
// let go of once, and the inputs keep their values.
TEST(SharingUnisect, ElementsOfAlignmentRunsKeptAndDroppedOnEveryThread) {
  namespace U = Data::Unisect;
  using TS = Data::These::These<std::string, std::string>;
  using P = std::pair<std::optional<Int>, std::optional<Int>>;
  constexpr int n = 2'000, m = 1'300;
  std::vector<std::string> left, right;
  std::vector<Int> ints;
  for (int i = 0; i < n; ++i) {
    left.push_back("x" + std::to_string(i));
    ints.push_back(i);
  }
  for (int i = 0; i < m; ++i) right.push_back("y" + std::to_string(i));
  const List<std::string> xs = Platform::fromRange(left), ys = Platform::fromRange(right);
  const List<Int> is = Platform::fromRange(ints);
  const std::vector<Int> js(ints.begin(), ints.begin() + m);
  const List<Int> ks = Platform::fromRange(js);
  // The inputs' cells are evaluated, so the alignments are made in runs.
  ASSERT_EQ(Platform::length(xs) + Platform::length(ys) + Platform::length(is) + Platform::length(ks), 2 * (n + m));
  for (int round = 0; round < 3; ++round) {
    std::vector<List<TS>> aligned(kThreads, U::align(xs, ys));
    std::vector<List<P>> padded(kThreads, U::padZip(is, ks));
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
      std::vector<std::pair<int, Lazy<TS>>> keptThese;
      std::vector<std::pair<int, Lazy<P>>> keptPairs;
      int i = 0;
      for (List<TS> at = std::move(aligned[static_cast<std::size_t>(t)]); !at.null(); at = at.tail(), ++i)
        if (i % 3 == t % 3) keptThese.emplace_back(i, at.headLazy());
      i = 0;
      for (List<P> at = std::move(padded[static_cast<std::size_t>(t)]); !at.null(); at = at.tail(), ++i)
        if (i % 3 == (t + 1) % 3) keptPairs.emplace_back(i, at.headLazy());
      for (const auto& [k, e] : keptThese) {
        const std::string x = "x" + std::to_string(k), y = "y" + std::to_string(k);
        if (!(e.get() == (k < m ? TS(x, y) : TS(Data::These::This(x))))) wrong.fetch_add(1);
      }
      for (const auto& [k, e] : keptPairs)
        if (e.get() != P(k, k < m ? std::optional<Int>(k) : std::nullopt)) wrong.fetch_add(1);
      // Dropped from the back on half the threads, from the front on the others.
      if (t % 2 == 0) {
        while (!keptThese.empty()) keptThese.pop_back();
      } else {
        keptThese.erase(keptThese.begin(), keptThese.begin() + static_cast<std::ptrdiff_t>(keptThese.size() / 2));
      }
    });
    EXPECT_EQ(wrong.load(), 0);
  }
  EXPECT_EQ(Platform::toVector(xs), left);
  EXPECT_EQ(Platform::toVector(ys), right);
}

// An alignment of numbers made in runs holds each position's These in its
// list cell and makes the position a cell of its own when a handle is first
// asked for. Half the threads ask for every position's handle at once
// (racing to make each one) while the others walk their copies of the list,
// and all drop their copies; then every thread reads and drops what it got
// after the list is gone. Each position has one handle for every thread,
// and a side that fails raises its error for every reader.
TEST(SharingUnisect, HandlesOfPositionsHeldInTheirListCellsAskedForByEveryThreadAtOnce) {
  namespace U = Data::Unisect;
  using TI = Data::These::These<Int, Int>;
  constexpr int n = 3'000, m = 2'000;
  List<Int> xs, ys;
  for (int i = n; i-- > 0;)
    xs = List<Int>::cons(i % 11 == 5 ? Lazy<Int>::defer([i]() -> Int { throw std::runtime_error("bad " + std::to_string(i)); })
                                     : Lazy<Int>::value(i),
                         std::move(xs));
  for (int i = m; i-- > 0;) ys = List<Int>::cons(Int{10} * i, std::move(ys));
  // Whether position i reads right (its failing side raising its error).
  const auto right = [&](const TI& x, int i) {
    if (!x.hasHere() || x.hasThere() != (i < m)) return false;
    if (i < m && x.there() != Int{10} * i) return false;
    try {
      return x.here() == i && i % 11 != 5;
    } catch (const std::runtime_error& e) {
      return i % 11 == 5 && std::string(e.what()) == "bad " + std::to_string(i);
    }
  };
  for (int round = 0; round < 3; ++round) {
    List<TI> shared = U::align(xs, ys);
    std::vector<List<TI>> copies(kThreads, shared);
    shared = List<TI>();
    std::vector<std::vector<Lazy<TI>>> got(kThreads);
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
      List<TI> mine = std::move(copies[static_cast<std::size_t>(t)]);
      int i = 0;
      if (t % 2 == 0) {
        auto& g = got[static_cast<std::size_t>(t)];
        for (List<TI> at = mine; !at.null(); at = at.tail(), ++i) g.push_back(at.headLazy());
      } else {
        for (const TI& x : mine) wrong.fetch_add(right(x, i++) ? 0 : 1);
      }
      if (i != n) wrong.fetch_add(1);
    });
    EXPECT_EQ(wrong.load(), 0);
    onThreads([&](int t) {
      const auto& g = got[static_cast<std::size_t>(t & ~1)];
      for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (!sameCell(g[k], got[0][k]) || !right(g[k].get(), i)) wrong.fetch_add(1);
      }
    });
    EXPECT_EQ(wrong.load(), 0);
    // Dropped on the threads that asked, from either end.
    onThreads([&](int t) {
      auto& g = got[static_cast<std::size_t>(t)];
      if (t % 4 == 0) {
        while (!g.empty()) g.pop_back();
      } else {
        g.clear();
      }
    });
  }
}

// ---------------------------------------------------------------------------
// Strict arrays, bundles and recipes

TEST(SharingStrict, ArraysSlicesBundlesAndRecipesServeEveryThread) {
  constexpr int n = 10'000;
  std::vector<double> xs(n);
  std::iota(xs.begin(), xs.end(), 0.0);
  const double total = n * (n - 1) / 2.0;
  const auto unboxed = V::Unboxed::fromList<double>(xs);
  const auto primitive = V::Primitive::fromList<double>(xs);
  const auto storable = V::Storable::fromList<double>(xs);
  namespace B = Data::Vector::Fusion::Bundle::Monadic;
  const auto bundle = B::map([](double x) { return 2 * x; }, B::fromVector<Platform::Id>(unboxed));
  const auto recipe = Data::Vector::Generic::New::unstream<V::Unboxed::Vector<double>>(bundle);
  const auto plus = [](double a, double x) { return a + x; };
  onThreads([&](int t) {
    for (int round = 0; round < 20; ++round) {
      const auto u = unboxed;
      EXPECT_EQ(V::Unboxed::foldlPrime(plus, 0.0, u), total);
      EXPECT_EQ(V::Primitive::foldlPrime(plus, 0.0, V::Primitive::drop(t, primitive)),
                total - t * (t - 1) / 2.0);
      EXPECT_EQ(V::Storable::foldlPrime(plus, 0.0, V::Storable::take(n - t, storable)),
                total - (n - 1.0 + n - t) * t / 2.0);
      EXPECT_EQ(B::foldl(plus, 0.0, bundle), 2 * total);
      const auto built = Data::Vector::Generic::new_(recipe);
      EXPECT_EQ(V::Unboxed::foldlPrime(plus, 0.0, built), 2 * total);
    }
  });
}

// ---------------------------------------------------------------------------
// IDX and JSON values

TEST(SharingValues, IdxAndJsonValuesReadFromEveryThread) {
  using namespace Data::IDX;
  std::vector<Int> items(1000);
  std::iota(items.begin(), items.end(), Int{-500});
  const IDXData idx = IDXInts{IDXInt, V::Unboxed::fromList<Int>({10, 100}), V::Unboxed::fromList<Int>(items)};
  const std::string idxBytes = encodeIDX(idx).toStrict();
  const std::string idxShown = Platform::show(idx);

  using Data::Json::Value;
  std::vector<Value> members;
  for (int i = 0; i < 200; ++i) {
    std::vector<Value> inner{Value(i % 2 == 0), Value(Data::Text::pack(std::to_string(i))), Value(nullptr)};
    members.push_back(Value(V::fromList(inner)));
  }
  const Value json(V::fromList(members));
  const std::string jsonText = Data::Json::Text::encode(json);

  onThreads([&](int) {
    for (int round = 0; round < 10; ++round) {
      const IDXData copy = idx;
      EXPECT_EQ(encodeIDX(copy).toStrict(), idxBytes);
      EXPECT_EQ(Platform::show(idx), idxShown);
      EXPECT_EQ(decodeIDX(encodeIDX(copy)), std::optional<IDXData>(idx));
      const Value j = json;
      EXPECT_EQ(Data::Json::Text::encode(j), jsonText);
    }
  });
}

TEST(SharingValues, OneLazyByteStringReadFromEveryThreadProducesEachChunkOnce) {
  // A producer of 64 chunks that counts its runs; its state is its own, so
  // two runs at once would also be a race the checker reports.
  std::atomic<int> runs{0};
  int next = 0;
  const auto counted = Data::ByteString::Lazy::ByteString::fromProducer([&](std::string& out) {
    runs.fetch_add(1);
    out.assign(1000, static_cast<char>('a' + next % 26));
    return ++next < 64;
  });
  std::string countedBytes;
  for (int k = 0; k < 64; ++k) countedBytes.append(1000, static_cast<char>('a' + k % 26));

  // The encoders' own lazy results, several chunks long, shared unread.
  using namespace Data::IDX;
  std::vector<Int> items(100'000);
  std::iota(items.begin(), items.end(), Int{-50'000});
  const IDXData idx = IDXInts{IDXInt, V::Unboxed::fromList<Int>({100, 1000}), V::Unboxed::fromList<Int>(items)};
  const auto idxLazy = encodeIDX(idx);
  const std::string idxBytes = encodeIDX(idx).toStrict();
  std::vector<Data::Json::Value> numbers;
  for (int i = 0; i < 20'000; ++i) numbers.push_back(Data::Json::Value(Data::Text::pack(std::to_string(i))));
  const Data::Json::Value json(V::fromList(numbers));
  const auto prettyLazy = Data::Json::Encode::Pretty::encodePretty(json);
  const std::string prettyBytes = Data::Json::Encode::Pretty::encodePretty(json).toStrict();

  onThreads([&](int t) {
    EXPECT_EQ(counted.toStrict(), countedBytes);
    if (t % 2 == 0) {
      EXPECT_EQ(decodeIDX(idxLazy), std::optional<IDXData>(idx));
    }
    EXPECT_EQ(idxLazy.toStrict(), idxBytes);
    EXPECT_EQ(prettyLazy.toStrict(), prettyBytes);
  });
  EXPECT_EQ(runs.load(), 64);
}

// A decoder's failure stored where every reader meets it (a byte string's
// producer that gave up, a deferred value the decoder forces) is raised to
// each decoding of it: every thread decoding at once gets its message, as
// often as it decodes.
TEST(SharingValues, ADecoderFailureStoredInASharedValueReachesEveryDecodingWithItsMessage) {
  using Data::Binary::Input;
  for (int round = 0; round < 3; ++round) {
    int produced = 0;
    const auto gaveUp = Data::ByteString::Lazy::ByteString::fromProducer([&produced](std::string& out) -> bool {
      if (produced++ == 0) {
        out = "abcd";
        return true;
      }
      Data::Binary::failGet("the producer gave up");
    });
    const auto eightBytes = [](Input& in) { return Data::Binary::getWord64be(in); };
    const auto fourBytes = Data::ByteString::Lazy::ByteString::fromChunks({"abcd"});
    const Lazy<int> check = Lazy<int>::defer([]() -> int { Data::Binary::failGet("the check gave up"); });
    const auto checked = [&check](Input& in) {
      return Data::Binary::getWord32be(in) + static_cast<unsigned>(check.get());
    };
    std::atomic<int> wrong{0};
    onThreads([&](int) {
      for (int k = 0; k < 2; ++k) {
        const auto a = Data::Binary::runGetOrFail(eightBytes, gaveUp);
        if (a.value || a.failure != "the producer gave up") wrong.fetch_add(1);
        const auto b = Data::Binary::runGetOrFail(checked, fourBytes);
        if (b.value || b.failure != "the check gave up") wrong.fetch_add(1);
      }
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(produced, 2);
  }
}

// Each thread makes a zip (its cells made in runs biased to it) and
// finishes; fresh threads, which take the finished threads' numbers, then
// force every zip at once, each from its own place: each element runs once.
TEST(SharingBoxed, ElementsOfThreadsThatHaveFinishedForcedByThreadsThatTookTheirNumbers) {
  constexpr Int n = 1'000;
  const V::Vector<Int> a = counting(n);
  for (int round = 0; round < 5; ++round) {
    std::deque<RunCounts> zipped;
    for (int t = 0; t < kThreads; ++t) zipped.emplace_back(n);
    std::vector<V::Vector<Int>> zips(kThreads);
    onThreads([&](int t) {
      const auto u = static_cast<std::size_t>(t);
      RunCounts& z = zipped[u];
      zips[u] = V::zipWith([&z, t](Int x, Int y) { z.ran(x); return x + y + t; }, a, a);
      // One element forced by its maker, so the thread has a number.
      EXPECT_EQ(V::at(zips[u], 0).get(), t);
    });
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
      // A zip of this thread's own first, in runs biased to its number.
      const V::Vector<Int> own = V::zipWith([](Int x, Int y) { return x * y; }, a, a);
      for (int k = 0; k < kThreads; ++k) {
        const auto o = static_cast<std::size_t>((t + k) % kThreads);
        for (Int j = 0; j < n; ++j) {
          const Int i = (j + t * 97) % n;
          if (V::at(zips[o], i).get() != 2 * i + static_cast<Int>(o)) wrong.fetch_add(1);
          if (k == 0 && V::at(own, i).get() != i * i) wrong.fetch_add(1);
        }
      }
    });
    EXPECT_EQ(wrong.load(), 0);
    for (int t = 0; t < kThreads; ++t)
      EXPECT_EQ(zipped[static_cast<std::size_t>(t)].notOnce(), std::vector<Int>{}) << "zip of thread " << t;
  }
}

// ---------------------------------------------------------------------------
// Chains of the boxed family and stored errors

// The thread that makes a lazy scan or iterateN forces it from the front
// while the others force it from their own points at once: each step runs
// once, and a step that fails gives its error to every element after it,
// whose steps never run.
TEST(SharingBoxed, ChainsForcedByTheirMakerAndFromManyPointsRunEachStepOnceAndShareAFailure) {
  constexpr Int n = 4'000;
  const V::Vector<Int> a = counting(n);
  struct Case {
    const char* what;
    Int failsAt;  // the first element whose step fails; n when none does
  };
  const std::vector<Case> cases = {{"all steps succeed", n}, {"a step fails midway", n / 3}};
  for (const Case& c : cases) {
    for (int round = 0; round < 3; ++round) {
      RunCounts scanned(n), iterated(n - 1);
      std::optional<V::Vector<Int>> scan, iter;
      std::atomic<bool> built{false};
      std::atomic<int> wrong{0}, failures{0};
      onThreads([&](int t) {
        if (t == 0) {
          // scanl: element i + 1 is the sum of 0..i.
          scan.emplace(V::scanl(
              [&scanned, &c](Int acc, Int x) {
                scanned.ran(x);
                if (x + 1 == c.failsAt) throw std::runtime_error("step failed");
                return acc + x;
              },
              Int{0}, a));
          // iterateN: element i is i.
          iter.emplace(V::iterateN(
              n,
              [&iterated, &c](Int x) {
                iterated.ran(x);
                if (x + 1 == c.failsAt) throw std::runtime_error("step failed");
                return x + 1;
              },
              Int{0}));
          built.store(true, std::memory_order_release);
        } else {
          while (!built.load(std::memory_order_acquire)) std::this_thread::yield();
        }
        const auto check = [&](Int i) {
          try {
            const Int s = V::at(*scan, i).get();
            if (i >= c.failsAt || s != i * (i - 1) / 2) wrong.fetch_add(1);
          } catch (const std::runtime_error& e) {
            if (i < c.failsAt || std::string(e.what()) != "step failed") wrong.fetch_add(1);
            failures.fetch_add(1, std::memory_order_relaxed);
          }
          if (i == n) return;
          try {
            if (V::at(*iter, i).get() != i || i >= c.failsAt) wrong.fetch_add(1);
          } catch (const std::runtime_error& e) {
            if (i < c.failsAt || std::string(e.what()) != "step failed") wrong.fetch_add(1);
          }
        };
        if (t == 0) {
          for (Int i = 0; i <= n; ++i) check(i);
        } else {
          for (Int i = n - (t - 1) * (n / kThreads); i >= 0; i -= 97) check(i);
          for (Int i = n; i >= 0; --i) check(i);
        }
      });
      EXPECT_EQ(wrong.load(), 0) << c.what;
      // The steps up to and including the failing one ran once, the others never.
      for (const RunCounts* counts : {&scanned, &iterated}) {
        std::vector<Int> bad;
        for (std::size_t i = 0; i < counts->runs.size(); ++i) {
          const int want = static_cast<Int>(i) + 1 <= c.failsAt ? 1 : 0;
          if (counts->runs[i].load() != want) bad.push_back(static_cast<Int>(i));
        }
        EXPECT_EQ(bad, std::vector<Int>{}) << c.what;
      }
    }
  }
}

// counting(n) as deferred elements that count their runs, element
// failsAt[0] raising "first" and failsAt[1] "second".
V::Vector<Int> failingAt(const Int (&failsAt)[2], RunCounts& mapped, Int n) {
  return V::map(
      [&mapped, &failsAt](Int x) {
        mapped.ran(x);
        if (x == failsAt[0]) throw std::runtime_error("first");
        if (x == failsAt[1]) throw std::runtime_error("second");
        return x;
      },
      counting(n));
}

// A lazy right scan over deferred elements is forced through its
// accumulators, and a cell whose accumulator failed still runs to force its
// own element first. Threads forcing it from many points at once each see
// the first failing element at or right of the point, and every element
// runs once.
TEST(SharingBoxed, RightScansOfDeferredElementsForcedFromManyPointsRaiseInCallOrder) {
  constexpr Int n = 4'000;
  const Int failsAt[] = {n / 3, 2 * n / 3};
  for (int round = 0; round < 3; ++round) {
    RunCounts mapped(n);
    std::optional<V::Vector<Int>> scan;
    std::atomic<bool> built{false};
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
      if (t == 0) {
        const V::Vector<Int> xs = failingAt(failsAt, mapped, n);
        scan.emplace(V::scanr([](Int x, Int acc) { return x + acc; }, Int{0}, xs));
        built.store(true, std::memory_order_release);
      } else {
        while (!built.load(std::memory_order_acquire)) std::this_thread::yield();
      }
      const auto check = [&](Int i) {
        const char* want = i <= failsAt[0] ? "first" : i <= failsAt[1] ? "second" : nullptr;
        try {
          const Int s = V::at(*scan, i).get();
          if (want || s != (n - i) * (n + i - 1) / 2) wrong.fetch_add(1);
        } catch (const std::runtime_error& e) {
          if (!want || std::string(e.what()) != want) wrong.fetch_add(1);
        }
      };
      if (t == 0) {
        for (Int i = 0; i <= n; ++i) check(i);
      } else {
        for (Int i = (t - 1) * (n / kThreads); i <= n; i += 97) check(i);
      }
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(mapped.notOnce(), std::vector<Int>{});
  }
}

// Every lazy right scan over deferred elements, some of which fail, forced
// from many points by half the threads while the other half force the
// elements themselves and each thread drops its copies of the scans at its
// own time: every element runs once, and each accumulator raises the first
// failing element at or right of the positions it sums.
TEST(SharingBoxed, LazyRightScansForcedWhileOtherThreadsForceTheirElements) {
  constexpr Int n = 3'000;
  const Int failsAt[] = {n / 4, n / 2 + 1};
  const auto plus = [](Int x, Int acc) { return x + acc; };
  for (int round = 0; round < 2; ++round) {
    RunCounts mapped(n);
    const V::Vector<Int> xs = failingAt(failsAt, mapped, n);
    struct Scan {
      const char* name;
      V::Vector<Int> v;
      Int from;  // the first element that position 0 sums
    };
    std::vector<Scan> scans = {
        {"scanr", V::scanr(plus, Int{0}, xs), 0},
        {"iscanr", V::iscanr([](Int, Int x, Int acc) { return x + acc; }, Int{0}, xs), 0},
        {"postscanr", V::postscanr(plus, Int{0}, xs), 0},
        {"prescanr", V::prescanr(plus, Int{0}, xs), 1},
        {"scanr1", V::scanr1(plus, xs), 0},
    };
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
      std::vector<Scan> mine = scans;
      // What position i of a scan gives: the sum of the elements from j on,
      // or the error of the first failing one among them.
      const auto check = [&wrong, &failsAt](const Lazy<Int>& at, Int j) {
        const char* want = j <= failsAt[0] ? "first" : j <= failsAt[1] ? "second" : nullptr;
        try {
          const Int s = at.get();
          if (want || s != (n - j) * (n + j - 1) / 2) wrong.fetch_add(1);
        } catch (const std::runtime_error& e) {
          if (!want || std::string(e.what()) != want) wrong.fetch_add(1);
        }
      };
      if (t % 2 == 0) {
        for (std::size_t k = 0; k < mine.size(); ++k) {
          const Scan& s = mine[(k + static_cast<std::size_t>(t)) % mine.size()];
          for (Int i = (t / 2) * (n / 5); i < V::length(s.v); i += 61) check(V::at(s.v, i), i + s.from);
          check(V::at(s.v, 0), s.from);
        }
      } else {
        for (Int k = 0; k < n; ++k) {
          const Int i = n - 1 - (k + t * 389) % n;
          const char* want = i == failsAt[0] ? "first" : i == failsAt[1] ? "second" : nullptr;
          try {
            if (V::at(xs, i).get() != i || want) wrong.fetch_add(1);
          } catch (const std::runtime_error& e) {
            if (!want || std::string(e.what()) != want) wrong.fetch_add(1);
          }
          if (k == n / 2) mine.clear();
        }
      }
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(mapped.notOnce(), std::vector<Int>{});
  }
}

// A step of an iterateN that needs a later element of its own chain: the
// thread that forces past it gets the loop error, which stays in the chain,
// while the other threads force the elements before it at the same time;
// afterwards every thread gets the loop error from every later element.
TEST(SharingBoxed, ALoopInsideAChainIsReportedOnceAndSeenByEveryThread) {
  constexpr Int n = 2'000, k = 1'500;
  for (int round = 0; round < 5; ++round) {
    std::atomic<int> loopRuns{0};
    V::Vector<Int> chain;
    chain = V::iterateN(
        n,
        [&chain, &loopRuns](Int x) {
          if (x != k) return x + 1;
          loopRuns.fetch_add(1);
          return V::at(chain, k + 1).get();
        },
        Int{0});
    std::atomic<int> wrong{0}, loops{0};
    const auto isLoop = [](const Platform::Error& e) { return e.message() == "<<loop>>"; };
    onThreads([&](int t) {
      if (t == 0) {
        try {
          (void)V::at(chain, k + 1).get();
          wrong.fetch_add(1);
        } catch (const Platform::Error& e) {
          loops.fetch_add(isLoop(e) ? 1 : 0);
        }
      } else {
        for (Int i = k - t * 100; i >= 0; i -= 7)
          if (V::at(chain, i).get() != i) wrong.fetch_add(1);
      }
    });
    onThreads([&](int t) {
      for (Int i = n - 1 - t; i > k; i -= kThreads) {
        try {
          (void)V::at(chain, i).get();
          wrong.fetch_add(1);
        } catch (const Platform::Error& e) {
          if (!isLoop(e)) wrong.fetch_add(1);
        }
      }
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(loops.load(), 1);
    EXPECT_EQ(loopRuns.load(), 1);
  }
}

// Elements whose computation fails at some positions: the error is stored
// once and every thread sees it, with the values beside it intact.
TEST(SharingBoxed, ErrorsStoredInElementsAreSeenByEveryThread) {
  constexpr Int n = 3'000;
  RunCounts counts(n);
  const V::Vector<std::string> v = V::map(
      [&counts](Int x) {
        counts.ran(x);
        if (x % 7 == 3) throw std::runtime_error("bad " + std::to_string(x));
        return std::to_string(x);
      },
      counting(n));
  std::atomic<int> wrong{0};
  onThreads([&](int t) {
    for (Int k = 0; k < n; ++k) {
      const Int i = (k * 13 + t * (n / kThreads)) % n;
      try {
        if (V::at(v, i).get() != std::to_string(i) || i % 7 == 3) wrong.fetch_add(1);
      } catch (const std::runtime_error& e) {
        if (i % 7 != 3 || std::string(e.what()) != "bad " + std::to_string(i)) wrong.fetch_add(1);
      }
    }
  });
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(counts.notOnce(), std::vector<Int>{});
}

// A cell whose closure needs a cell that another thread is forcing waits for
// it: that is no loop, even when the other thread holds it a while.
TEST(SharingLazy, ACellThatNeedsACellAnotherThreadIsForcingWaitsForItsValue) {
  for (int round = 0; round < 10; ++round) {
    std::atomic<int> yRuns{0}, xRuns{0};
    std::atomic<bool> yStarted{false};
    const auto y = Lazy<Int>::defer([&] {
      yRuns.fetch_add(1);
      yStarted.store(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      return Int{41};
    });
    const auto x = Lazy<Int>::defer([&, y] {
      xRuns.fetch_add(1);
      return y.get() + 1;
    });
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
      try {
        if (t == 0) {
          if (y.get() != 41) wrong.fetch_add(1);
        } else {
          while (!yStarted.load()) std::this_thread::yield();
          if (x.get() != 42) wrong.fetch_add(1);
        }
      } catch (...) {
        wrong.fetch_add(1);
      }
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(yRuns.load(), 1);
    EXPECT_EQ(xRuns.load(), 1);
  }
}

// A lazy right scan whose accumulator at k another thread is still forcing
// (its element takes a while, then fails): a thread forcing the scan from the
// front waits for that accumulator, and the cells before it still run to
// force their own elements first, so it gets the error of the first failing
// element left of k; the thread at k gets k's error. Each element runs once.
TEST(SharingBoxed, ARightScanWaitsForAnAccumulatorAnotherThreadForcesAndRaisesInCallOrder) {
  constexpr Int n = 400, k = 300;
  for (int round = 0; round < 5; ++round) {
    RunCounts mapped(n);
    std::atomic<bool> started{false};
    const V::Vector<Int> xs = V::map(
        [&](Int x) {
          mapped.ran(x);
          if (x == k) {
            started.store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            throw std::runtime_error("late");
          }
          if (x == k - 2) throw std::runtime_error("near");
          return x;
        },
        counting(n));
    const V::Vector<Int> scan = V::scanr([](Int x, Int acc) { return x + acc; }, Int{0}, xs);
    std::vector<std::string> got(kThreads);
    onThreads([&](int t) {
      const auto raised = [](const Lazy<Int>& l) -> std::string {
        try {
          return std::to_string(l.get());
        } catch (const std::runtime_error& e) {
          return e.what();
        }
      };
      if (t == 0) {
        got[0] = raised(V::at(scan, k));
      } else {
        while (!started.load()) std::this_thread::yield();
        got[static_cast<std::size_t>(t)] = raised(V::at(scan, t % 2 ? 0 : k - 1));
      }
    });
    for (int t = 0; t < kThreads; ++t)
      EXPECT_EQ(got[static_cast<std::size_t>(t)], t % 2 == 0 ? "late" : "near") << "thread " << t;
    EXPECT_EQ(mapped.notOnce(), std::vector<Int>{});
  }
}

// ---------------------------------------------------------------------------
// Lists made and walked at once

// The thread that made a map over an evaluated list (cells made in runs) walks
// it while the others do, each starting at once: every cell runs once and
// every thread sees every value.
TEST(SharingList, AMapMadeInRunsIsWalkedByItsMakerAndByOthersAtOnce) {
  constexpr int n = 5'000;
  std::vector<Int> v(n);
  std::iota(v.begin(), v.end(), Int{0});
  const List<Int> xs = Platform::fromRange(v);
  ASSERT_EQ(Platform::length(xs), n);
  for (int round = 0; round < 5; ++round) {
    RunCounts counts(n);
    std::optional<List<Int>> ys;
    std::atomic<bool> built{false};
    std::atomic<int> took{0};
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
      if (t == 0) {
        ys.emplace(Platform::map(
            [&counts](Int x) {
              counts.ran(x);
              return 2 * x;
            },
            xs));
        built.store(true, std::memory_order_release);
      } else {
        while (!built.load(std::memory_order_acquire)) std::this_thread::yield();
      }
      // Each thread walks a handle of its own, taken before the maker lets
      // go of its one.
      const List<Int> mine = *ys;
      took.fetch_add(1);
      Int i = 0;
      for (Int y : mine) {
        if (y != 2 * i) wrong.fetch_add(1);
        ++i;
      }
      if (i != n) wrong.fetch_add(1);
      if (t == 0) {
        while (took.load() < kThreads) std::this_thread::yield();
        ys.reset();  // the maker lets go while others may still walk
      }
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(counts.notOnce(), std::vector<Int>{});
  }
}

// Threads make their own maps and zips of one shared lazy list while other
// threads are still evaluating its cells and elements: a zip that runs
// ahead over the cells already evaluated meets cells being published, and
// every input cell and every zip element is computed once.
TEST(SharingList, ZipsMadeOverALazyListWhileOtherThreadsEvaluateItRunEachCellOnce) {
  constexpr int n = 4'000;
  using P = std::pair<Int, Int>;
  for (int round = 0; round < 4; ++round) {
    RunCounts xsRuns(n), ysRuns(n);
    const List<Int> xs = countedList(xsRuns, n, 1);
    const List<Int> ys = countedList(ysRuns, n, -1);
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
      Int i = 0;
      // Notes whether element i was right and moves on.
      const auto seen = [&](bool right) {
        if (!right) wrong.fetch_add(1);
        ++i;
      };
      switch (t % 4) {
        case 0:  // evaluates the inputs' cells and elements
          for (Int x : (t == 0 ? xs : ys)) seen(x == (t == 0 ? i : -i));
          break;
        case 1:
          for (Int s : Platform::zipWith([](Int x, Int y) { return x - y; }, xs, ys)) seen(s == 2 * i);
          break;
        case 2:
          for (const P& p : Platform::zip(ys, xs)) seen(p == P(-i, i));
          break;
        default:
          // A map over the zip: the run-ahead over cells of a list that is
          // itself being made.
          for (Int s : Platform::map([](const P& p) { return p.first + p.second; }, Platform::zip(xs, xs)))
            seen(s == 2 * i);
          break;
      }
      if (i != n) wrong.fetch_add(1);
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(xsRuns.notOnce(), std::vector<Int>{});
    EXPECT_EQ(ysRuns.notOnce(), std::vector<Int>{});
  }
}

// ---------------------------------------------------------------------------
// Alignments

// align, padZip and a transpose of lists, and align of boxed arrays, of
// maps and of sequences, made on one thread over inputs all threads share: the others walk,
// force and drop them while the maker goes on walking.
TEST(SharingUnisect, AlignmentsMadeOnOneThreadAreWalkedAndDroppedByEveryThread) {
  namespace U = Data::Unisect;
  using TI = Data::These::These<Int, Int>;
  using P = std::pair<std::optional<Int>, std::optional<Int>>;
  constexpr int n = 2'000, m = 1'500;
  const auto tagged = [](Int i) {
    // Position i of an alignment of 0..n-1 with 0..m-1 (times 10).
    return i < m ? TI(i, 10 * i) : TI(Data::These::This(i));
  };
  for (int round = 0; round < 4; ++round) {
    RunCounts left(n), right(m), elems(n);
    // Lazy inputs: each cell counts its runs.
    const List<Int> xs = countedList(left, n, 1);
    const List<Int> ys = countedList(right, m, 10);
    const V::Vector<Int> bx = V::map(
        [&elems](Int x) {
          elems.ran(x);
          return x;
        },
        counting(n));
    const V::Vector<Int> by = V::map([](Int x) { return 10 * x; }, counting(m));
    // Maps of deferred values: the even keys to themselves, the multiples of
    // three to their negations.
    Data::Map::Map<Int, Int>::Tree tx, ty;
    for (Int i = 0; i < n; i += 2) tx.insert_or_assign(i, Lazy<Int>::defer([i] { return i; }));
    for (Int i = 0; i < n; i += 3) ty.insert_or_assign(i, Lazy<Int>::defer([i] { return -i; }));
    const Data::Map::Map<Int, Int> mx(std::move(tx)), my(std::move(ty));
    // Sequences of deferred elements, 0..n-1 and 0..m-1 times 10.
    std::vector<Lazy<Int>> lx, ly;
    for (Int i = 0; i < n; ++i) lx.push_back(Lazy<Int>::defer([i] { return i; }));
    for (Int i = 0; i < m; ++i) ly.push_back(Lazy<Int>::defer([i] { return 10 * i; }));
    const auto sx = Data::Sequence::Seq<Int>::fromLazies(std::move(lx));
    const auto sy = Data::Sequence::Seq<Int>::fromLazies(std::move(ly));

    struct Made {
      List<TI> aligned;
      List<P> padded;
      List<List<Int>> transposed;
      V::Vector<TI> alignedArray;
      Data::Map::Map<Int, TI> alignedMap;
      Data::Sequence::Seq<TI> alignedSeq;
    };
    std::optional<Made> made;
    std::atomic<bool> built{false};
    std::atomic<int> took{0};
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
      if (t == 0) {
        made.emplace(Made{U::align(xs, ys), U::padZip(xs, ys), Data::Crosswalk::sequenceL(List<List<Int>>{xs, ys}),
                          U::align(bx, by), U::align(mx, my), U::align(sx, sy)});
        built.store(true, std::memory_order_release);
      } else {
        while (!built.load(std::memory_order_acquire)) std::this_thread::yield();
      }
      // Each thread its own copies, dropped at its own time.
      std::optional<Made> mine(*made);
      took.fetch_add(1);
      Int i = 0;
      for (const TI& x : mine->aligned) wrong.fetch_add(x == tagged(i++) ? 0 : 1);
      if (i != n) wrong.fetch_add(1);
      i = 0;
      for (const P& p : mine->padded) {
        if (p != P(i, i < m ? std::optional<Int>(10 * i) : std::nullopt)) wrong.fetch_add(1);
        ++i;
      }
      if (i != n) wrong.fetch_add(1);
      if (t % 2 == 1) mine->aligned = List<TI>();
      i = 0;
      for (const List<Int>& column : mine->transposed) {
        const std::vector<Int> want = i < m ? std::vector<Int>{i, 10 * i} : std::vector<Int>{i};
        if (Platform::toVector(column) != want) wrong.fetch_add(1);
        ++i;
      }
      if (i != n) wrong.fetch_add(1);
      for (Int k = 0; k < n; ++k) {
        const Int j = (k + t * 211) % n;
        if (V::at(mine->alignedArray, j).get() != tagged(j)) wrong.fetch_add(1);
      }
      Int entries = 0;
      for (const auto& [k, e] : mine->alignedMap) {
        const TI want = k % 6 == 0 ? TI(k, -k) : k % 2 == 0 ? TI(Data::These::This(k)) : TI(Data::These::That(-k));
        if (e.get() != want) wrong.fetch_add(1);
        ++entries;
      }
      if (entries != n / 2 + (n + 2) / 3 - (n + 5) / 6) wrong.fetch_add(1);
      if (mine->alignedSeq.length() != n) wrong.fetch_add(1);
      for (Int k = 0; k < n; ++k) {
        const Int j = (n - 1 - k + t * 331) % n;
        if (mine->alignedSeq.index(j) != tagged(j)) wrong.fetch_add(1);
      }
      if (t == 0) {
        while (took.load() < kThreads) std::this_thread::yield();
        made.reset();
      }
      mine.reset();
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(left.notOnce(), std::vector<Int>{});
    EXPECT_EQ(right.notOnce(), std::vector<Int>{});
    EXPECT_EQ(elems.notOnce(), std::vector<Int>{});
  }
}

// Left folds of list alignments (each nested in the first list of the next,
// whose second list is already there, so a level is forced through its first
// list) and a right fold of zips (each nested in the second list of the next)
// over one lazy list: every thread walks one inner level and the outermost
// one at once, and drops its copies of the levels at its own time. Each cell
// of the lazy list runs once and every level holds its values.
TEST(SharingUnisect, FoldsOfNestedAlignmentsAndZipsWalkedFromEveryLevelByEveryThread) {
  namespace U = Data::Unisect;
  using TI = Data::These::These<Int, Int>;
  using P = std::pair<std::optional<Int>, std::optional<Int>>;
  constexpr int n = 150, levels = 100;
  const List<Int> one{1}, none;
  using Step = std::function<List<Int>(const List<Int>&, Int)>;
  // Each level adds 1 to the first element (level k is aligned with a list
  // of one 1 when k is even, with the empty list when it is odd), or, for
  // the zips, 1 to every element.
  const auto added = [&one, &none](Int k) { return k % 2 == 0 ? one : none; };
  const auto sum = [](const TI& t) { return t.here() + (t.hasThere() ? t.there() : 0); };
  const std::vector<std::pair<const char*, Step>> steps = {
      {"align", [&](const List<Int>& acc, Int k) { return Platform::map(sum, U::align(acc, added(k))); }},
      {"alignWith", [&](const List<Int>& acc, Int k) { return U::alignWith(sum, acc, added(k)); }},
      {"padZip",
       [&](const List<Int>& acc, Int k) {
         return Platform::map([](const P& p) { return *p.first + p.second.value_or(0); }, U::padZip(acc, added(k)));
       }},
      {"zipWith", [](const List<Int>& acc, Int) {
         return Platform::zipWith([](Int x, Int y) { return x + y; }, Platform::repeat(Int{1}), acc);
       }},
  };
  for (int round = 0; round < 2; ++round) {
    RunCounts runs(n);
    const List<Int> xs = countedList(runs, n, 1);
    // chains[s][k]: level k of step s (level 0: xs itself).
    std::vector<std::vector<List<Int>>> chains;
    for (const auto& [name, step] : steps) {
      std::vector<List<Int>> chain{xs};
      for (Int k = 0; k + 1 < levels; ++k) chain.push_back(step(chain.back(), k));
      chains.push_back(std::move(chain));
    }
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
      auto mine = chains;
      // Level k of step s at position i.
      const auto want = [](std::size_t s, Int k, Int i) {
        if (s == 3) return i + k;
        return i == 0 ? (k + 1) / 2 : i;
      };
      const auto walk = [&](std::size_t s, Int k) {
        Int i = 0;
        for (Int x : mine[s][static_cast<std::size_t>(k)]) wrong.fetch_add(x == want(s, k, i++) ? 0 : 1);
        if (i != n) wrong.fetch_add(1);
      };
      for (std::size_t s = 0; s < mine.size(); ++s) {
        const std::size_t at = (s + static_cast<std::size_t>(t)) % mine.size();
        walk(at, levels - 1 - t * (levels / kThreads));
        walk(at, levels - 1);
        if (t % 2 == 1) mine[at].clear();
      }
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(runs.notOnce(), std::vector<Int>{});
  }
}

// A JSON array whose elements are still deferred, encoded compactly and
// prettily from every thread at once: each element is computed once and
// every thread writes the same text; an element that fails fails every
// encoding with its own error.
TEST(SharingValues, JsonArraysOfDeferredElementsEncodedFromEveryThread) {
  using Data::Json::Value;
  constexpr Int n = 2'000;
  // Element i is ["i", odd(i)].
  const auto element = [](Int i) {
    std::vector<Value> pair{Value(Data::Text::pack(std::to_string(i))), Value(i % 2 == 1)};
    return Value(V::fromList(pair));
  };
  std::vector<Value> evaluated;
  for (Int i = 0; i < n; ++i) evaluated.push_back(element(i));
  const Value reference(V::fromList(evaluated));
  const std::string wantCompact = Data::Json::Text::encode(reference);
  const std::string wantPretty = Data::Json::Encode::Pretty::encodePretty(reference).toStrict();
  ASSERT_EQ(wantCompact.substr(0, 23), "[[\"0\",false],[\"1\",true]");
  for (const Int failsAt : {n, n / 2}) {
    RunCounts counts(n);
    const V::Vector<Value> elements = V::map(
        [&counts, &element, failsAt](Int i) {
          counts.ran(i);
          if (i == failsAt) throw std::runtime_error("element failed");
          return element(i);
        },
        counting(n));
    const Value json(elements);
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
      try {
        const std::string text = t % 2 ? Data::Json::Text::encode(json)
                                        : Data::Json::Encode::Pretty::encodePretty(json).toStrict();
        if (failsAt < n || text != (t % 2 ? wantCompact : wantPretty)) wrong.fetch_add(1);
      } catch (const std::runtime_error& e) {
        if (failsAt == n || std::string(e.what()) != "element failed") wrong.fetch_add(1);
      }
    });
    EXPECT_EQ(wrong.load(), 0);
    // Each element ran once, up to the failing one at least.
    for (Int i = 0; i < std::min(failsAt + 1, n); ++i)
      EXPECT_EQ(counts.runs[static_cast<std::size_t>(i)].load(), 1) << "element " << i;
    for (Int i = failsAt + 1; i < n; ++i)
      EXPECT_LE(counts.runs[static_cast<std::size_t>(i)].load(), 1) << "element " << i;
  }
}

// The two sides of an unzip share the deferred split of each position:
// threads walk one side or the other at once (and the list they come
// from), so both sides' walks meet on the same splits; each source element
// is computed once.
TEST(SharingUnisect, TheSidesOfAnUnzipWalkedOnDifferentThreadsAtOnce) {
  namespace U = Data::Unisect;
  using P = std::pair<Int, Int>;
  constexpr int n = 3'000;
  for (int round = 0; round < 3; ++round) {
    RunCounts pairs(n), split(n);
    const List<P> ps = Platform::map(
        [&pairs](int i) {
          pairs.ran(i);
          return P(i, -i);
        },
        Platform::fromRange(std::views::iota(0, n)));
    const auto unzipped = U::unzip(ps);
    // The same split by a function of the element, into text and number.
    const auto unzippedWith = U::unzipWith(
        [&split](const P& p) {
          split.ran(p.first);
          return std::pair<std::string, Int>(std::to_string(p.first), 2 * p.second);
        },
        ps);
    std::vector<std::string> texts;
    std::vector<Int> doubled;
    for (int i = 0; i < n; ++i) {
      texts.push_back(std::to_string(i));
      doubled.push_back(-2 * i);
    }
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
      std::vector<Int> seen;
      if (t % 2 == 0) {
        for (Int x : unzipped.first) seen.push_back(x);
        if (seen.size() != std::size_t{n} || seen.back() != n - 1) wrong.fetch_add(1);
        if (Platform::toVector(unzippedWith.first) != texts) wrong.fetch_add(1);
      } else {
        for (Int x : unzipped.second) seen.push_back(x);
        if (seen.size() != std::size_t{n} || seen.back() != 1 - n) wrong.fetch_add(1);
        if (Platform::toVector(unzippedWith.second) != doubled) wrong.fetch_add(1);
      }
      if (t == 7 && Platform::length(ps) != n) wrong.fetch_add(1);
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(pairs.notOnce(), std::vector<Int>{});
    EXPECT_EQ(split.notOnce(), std::vector<Int>{});
  }
}

// ---------------------------------------------------------------------------
// Deferred decodes

// One deferred file decode and the partitions of its content, forced from
// every thread at once: each thread sees the whole value.
TEST(SharingValues, ADeferredIdxDecodeAndItsPartitionsForcedFromEveryThread) {
  using namespace Data::IDX;
  std::vector<Int> items(6'000);
  std::iota(items.begin(), items.end(), Int{-3'000});
  const IDXData idx = IDXInts{IDXInt, V::Unboxed::fromList<Int>({60, 100}), V::Unboxed::fromList<Int>(items)};
  const auto path = std::filesystem::temp_directory_path() / ("sharing-" + std::to_string(getpid()) + ".idx");
  encodeIDXFile(idx, path);
  for (int round = 0; round < 4; ++round) {
    const Lazy<std::optional<IDXData>> decoded = decodeIDXFile(path);
    const List<V::Unboxed::Vector<Int>> parts = partitionedIntData(idx);
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
      const Lazy<std::optional<IDXData>> mine = decoded;
      if (mine.get() != std::optional<IDXData>(idx)) wrong.fetch_add(1);
      Int row = 0;
      for (const auto& part : parts) {
        const Int want = row * 100 - 3'000 + (t * 7) % 100;
        if (V::Unboxed::length(part) != 100 || V::Unboxed::at(part, (t * 7) % 100) != want) wrong.fetch_add(1);
        ++row;
      }
      if (row != 60) wrong.fetch_add(1);
    });
    EXPECT_EQ(wrong.load(), 0);
  }
  std::filesystem::remove(path);
}

// ---------------------------------------------------------------------------
// Folds over runs of held values, permutations, arrays of lists of arrays,
// gatherings

// The value of position i of the mixed arrays below: odd, so that no product
// of them is 0; a run of twenty positions of every fifty needs a cell of its
// own (the top bits a 64-bit handle reserves).
constexpr Int kReserved = 0x7FFC'0000'0000'0000;
Int mixedValue(Int i) { return (i % 50 >= 30 ? kReserved : 0) + 2 * i + 1; }

// The array of mixedValue(i) for i in [0, n): runs of values held in their
// handles (of several lengths, so that runs of sixteen handles are broken at
// every place), values in cells of their own, and deferred elements (every
// third segment) that note their runs.
V::Vector<Int> mixedArray(Int n, RunCounts& counts) {
  std::vector<V::Vector<Int>> parts;
  for (Int from = 0, seg = 0; from < n; ++seg) {
    const Int to = std::min(n, from % 50 < 30 ? from - from % 50 + 30 : from - from % 50 + 50);
    const Int len = std::min(to - from, Int{7} + seg % 19);
    std::vector<Int> is(static_cast<std::size_t>(len));
    std::iota(is.begin(), is.end(), from);
    if (seg % 3 == 2) {
      parts.push_back(V::map(
          [&counts](Int i) {
            counts.ran(i);
            return mixedValue(i);
          },
          V::fromList(is)));
    } else {
      for (Int& i : is) {
        counts.ran(i);  // held from the start: counted as run
        i = mixedValue(i);
      }
      parts.push_back(V::fromList(is));
    }
    from += len;
  }
  return V::concat(parts);
}

// foldl', sum, product, maximum and minimum read runs of values held in
// their handles without a test per handle, and take the rest one by one.
// Every thread folds one array of such runs broken by cells and deferred
// elements at once, each from its own place, while the maker lets go of it:
// each deferred element runs once and every fold sees every value.
TEST(SharingBoxed, FoldsOverRunsOfHeldValuesBrokenByCellsOnEveryThreadAtOnce) {
  constexpr Int n = 3'000;
  const auto wrapAdd = [](Int a, Int x) {
    return static_cast<Int>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(x));
  };
  const auto wrapMul = [](Int a, Int x) {
    return static_cast<Int>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(x));
  };
  struct Folds {
    Int sum = 0, product = 1, maximum = std::numeric_limits<Int>::min(), minimum = std::numeric_limits<Int>::max();
    bool operator==(const Folds&) const = default;
  };
  const auto expected = [&](Int from, Int to) {
    Folds f;
    for (Int i = from; i < to; ++i) {
      f.sum = wrapAdd(f.sum, mixedValue(i));
      f.product = wrapMul(f.product, mixedValue(i));
      f.maximum = std::max(f.maximum, mixedValue(i));
      f.minimum = std::min(f.minimum, mixedValue(i));
    }
    return f;
  };
  for (int round = 0; round < 3; ++round) {
    RunCounts counts(n);
    std::optional<V::Vector<Int>> shared(mixedArray(n, counts));
    std::atomic<int> took{0}, wrong{0};
    onThreads([&](int t) {
      const V::Vector<Int> mine = *shared;
      took.fetch_add(1);
      if (t == 0) {
        while (took.load() < kThreads) std::this_thread::yield();
        shared.reset();
      }
      // Starting places that fall at every place of a run of sixteen.
      const Int s = t * (n / kThreads) + 3 * t;
      for (const auto& [from, to] : {std::pair{s, n}, std::pair{Int{0}, s}}) {
        if (from == to) continue;
        const V::Vector<Int> part = V::slice(from, to - from, mine);
        Folds got;
        got.sum = V::sum(part);
        got.product = V::product(part);
        got.maximum = V::maximum(part);
        got.minimum = V::minimum(part);
        if (!(got == expected(from, to))) wrong.fetch_add(1);
        if (V::foldlPrime(wrapAdd, Int{0}, part) != got.sum) wrong.fetch_add(1);
      }
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(counts.notOnce(), std::vector<Int>{});
  }

  // Handles of two words (a pair of small numbers held in the handle) read
  // the same way by the boxed foldl'.
  using P = std::pair<int, int>;
  for (int round = 0; round < 3; ++round) {
    RunCounts counts(n);
    std::vector<V::Vector<P>> parts;
    for (Int from = 0; from < n; from += 37) {
      const Int len = std::min(Int{37}, n - from);
      std::vector<P> ps;
      for (Int i = from; i < from + len; ++i) ps.emplace_back(static_cast<int>(i), 1);
      if (from % 3 == 1)
        parts.push_back(V::map([&counts](const P& p) { counts.ran(p.first); return p; }, V::fromList(ps)));
      else
        parts.push_back(V::fromList(ps));
    }
    const V::Vector<P> pairs = V::concat(parts);
    for (Int i = 0; i < n; ++i)
      if ((i / 37) % 3 != 1) counts.ran(i);
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
      const Int s = t * (n / kThreads) + 5 * t;
      const auto sumOf = [](Int a, const P& p) { return a + p.first * p.second; };
      if (V::foldlPrime(sumOf, Int{0}, V::drop(s, pairs)) + V::foldlPrime(sumOf, Int{0}, V::take(s, pairs)) !=
          n * (n - 1) / 2)
        wrong.fetch_add(1);
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(counts.notOnce(), std::vector<Int>{});
  }
}

// backpermute checks 64-bit positions held in their handles eight at a time
// and copies the elements of a source without cells as bytes. Every thread
// permutes the same sources by the same positions at once: held positions,
// positions still deferred (forced by whichever permutation needs them
// first, each once) and positions that end with one outside the source,
// whose error every thread gets. Each result is read by every thread.
TEST(SharingBoxed, PermutationsByHeldAndDeferredPositionsMadeOnEveryThreadAtOnce) {
  constexpr Int n = 2'000;
  const V::Vector<Int> plain = counting(n);
  RunCounts sourceRuns(n);
  const V::Vector<Int> deferred = V::map(
      [&sourceRuns](Int x) {
        sourceRuns.ran(x);
        return 3 * x;
      },
      plain);
  const V::Vector<Int> held = V::reverse(plain);
  for (int round = 0; round < 3; ++round) {
    RunCounts positionRuns(n);
    const V::Vector<Int> lazyPositions = V::map(
        [&positionRuns](Int x) {
          positionRuns.ran(x);
          return n - 1 - x;
        },
        plain);
    std::vector<Int> bad(static_cast<std::size_t>(n));
    std::iota(bad.begin(), bad.end(), Int{0});
    bad[static_cast<std::size_t>(n - 3)] = n + 7;
    const V::Vector<Int> badPositions = V::fromList(bad);
    std::vector<V::Vector<Int>> made(kThreads);
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
      // Half the threads permute by the held positions first, half by the
      // deferred ones.
      const V::Vector<Int>& first = t % 2 ? held : lazyPositions;
      const V::Vector<Int>& second = t % 2 ? lazyPositions : held;
      for (const V::Vector<Int>* positions : {&first, &second}) {
        const V::Vector<Int> a = V::backpermute(plain, *positions);
        const V::Vector<Int> b = V::backpermute(deferred, *positions);
        for (Int k = 0; k < n; ++k) {
          const Int i = (k + t * 250) % n;
          if (V::at(a, i).get() != n - 1 - i || V::at(b, i).get() != 3 * (n - 1 - i)) wrong.fetch_add(1);
        }
      }
      try {
        (void)V::backpermute(t % 2 ? plain : deferred, badPositions);
        wrong.fetch_add(1);
      } catch (const Platform::Error& e) {
        if (e.message() != "index out of bounds (2007,2000)") wrong.fetch_add(1);
      }
      made[static_cast<std::size_t>(t)] = V::backpermute(t % 2 ? plain : deferred, V::drop(t, held));
    });
    // Every permutation read by every thread while the others read theirs.
    onThreads([&](int t) {
      for (int o = 0; o < kThreads; ++o) {
        const V::Vector<Int>& p = made[static_cast<std::size_t>((o + t) % kThreads)];
        const Int scale = (o + t) % 2 ? 1 : 3;
        const Int len = n - (o + t) % kThreads;
        if (V::length(p) != len || V::sum(p) != scale * len * (len - 1) / 2) wrong.fetch_add(1);
      }
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(positionRuns.notOnce(), std::vector<Int>{});
  }
  EXPECT_EQ(sourceRuns.notOnce(), std::vector<Int>{});
}

// A bundle of the arrays of a lazy list (each array made when its cell is
// first reached) walked by every thread at once, element by element, chunk
// by chunk and for its total: the list is read as the walks step, each cell
// is computed once, and every walk sees every element.
TEST(SharingStrict, ABundleOfALazyListOfArraysWalkedByEveryThreadAtOnce) {
  namespace B = Data::Vector::Fusion::Bundle::Monadic;
  constexpr int arrays = 100;
  // Array k holds k, k + 1, ..., 2k - 1 (array 0 is empty).
  const auto total = [] {
    Int t = 0;
    for (Int k = 0; k < arrays; ++k) t += k * (3 * k - 1) / 2;
    return t;
  }();
  for (int round = 0; round < 2; ++round) {
    RunCounts counts(arrays);
    std::optional<List<V::Vector<Int>>> list(Platform::map(
        [&counts](int k) {
          counts.ran(k);
          return V::enumFromN(Int{k}, Int{k});
        },
        Platform::fromRange(std::views::iota(0, arrays))));
    std::optional bundle(B::fromVectors<Platform::Id, V::Vector<Int>>(*list));
    list.reset();
    std::atomic<int> took{0}, wrong{0};
    onThreads([&](int t) {
      const auto mine = *bundle;
      took.fetch_add(1);
      if (t == 0) {
        while (took.load() < kThreads) std::this_thread::yield();
        bundle.reset();
      }
      switch (t % 3) {
        case 0:
          if (B::foldl([](Int a, Int x) { return a + x; }, Int{0}, mine).get() != total) wrong.fetch_add(1);
          break;
        case 1: {
          const V::Vector<Int> whole = Data::Vector::Generic::unstream<V::Vector<Int>>(mine);
          if (V::length(whole) != arrays * (arrays - 1) / 2 || V::sum(whole) != total) wrong.fetch_add(1);
          break;
        }
        default:
          if (mine.sSize() != Data::Vector::Fusion::Bundle::Size::Exact(Int{arrays} * (arrays - 1) / 2))
            wrong.fetch_add(1);
          if (B::length(mine) != arrays * (arrays - 1) / 2) wrong.fetch_add(1);
          break;
      }
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(counts.notOnce(), std::vector<Int>{});
  }
}

// Gatherings in the boxed-array context keep each run's results in storage
// shared with the runs of the same prefix. Every thread gathers over one
// array of deferred elements at once (forcing them as its actions run), with
// two alternatives at a few positions; the arrays of one thread's runs are
// then read by every thread while that thread lets go of them: each is an
// array of its own.
TEST(SharingBoxed, GatheringsInTheBoxedArrayContextMadeAndReadOnEveryThread) {
  constexpr Int n = 300;
  for (int round = 0; round < 3; ++round) {
    RunCounts counts(n);
    const V::Vector<Int> v = V::map(
        [&counts](Int x) {
          counts.ran(x);
          return x;
        },
        counting(n));
    // Position i forks for i = 0, n / 2 and n - 1: eight runs, in the order
    // of the bind (the first alternative outer).
    const auto forks = [](Int x) {
      return x == 0 || x == n / 2 || x == n - 1 ? V::fromList(std::vector<Int>{x, -x - 1}) : V::pure(x);
    };
    const auto keepOrBoth = [](Int x) { return x % 200 == 1 ? V::fromList<bool>({true, false}) : V::pure(x % 2 == 0); };
    std::vector<V::Vector<V::Vector<Int>>> mapped(kThreads), filtered(kThreads);
    std::atomic<int> wrong{0};
    // The sum of run r of the mapping: bit 2 of r says whether position 0
    // took its second alternative, bit 1 position n / 2, bit 0 position n - 1.
    const auto runSum = [](int r) {
      Int s = n * (n - 1) / 2;
      for (const auto& [bit, x] : {std::pair{4, Int{0}}, std::pair{2, n / 2}, std::pair{1, n - 1}})
        if (r & bit) s += -x - 1 - x;
      return s;
    };
    onThreads([&](int t) {
      mapped[static_cast<std::size_t>(t)] = Data::Vector::Generic::mapM<V::Context>(forks, v);
      filtered[static_cast<std::size_t>(t)] = Data::Vector::Generic::filterM<V::Context>(keepOrBoth, v);
    });
    std::atomic<int> took{0};
    onThreads([&](int t) {
      const auto u = static_cast<std::size_t>(t);
      const std::vector<V::Vector<V::Vector<Int>>> allMapped = mapped, allFiltered = filtered;
      took.fetch_add(1);
      while (took.load() < kThreads) std::this_thread::yield();
      mapped[u] = {};
      filtered[u] = {};
      for (int o = 0; o < kThreads; ++o) {
        const V::Vector<V::Vector<Int>>& runs = allMapped[(u + static_cast<std::size_t>(o)) % kThreads];
        const V::Vector<V::Vector<Int>>& kept = allFiltered[(u + static_cast<std::size_t>(o)) % kThreads];
        if (V::length(runs) != 8) wrong.fetch_add(1);
        for (int r = 0; r < V::length(runs); ++r) {
          const V::Vector<Int> run = V::at(runs, r).get();
          if (V::length(run) != n || V::sum(run) != runSum(r)) wrong.fetch_add(1);
        }
        // Positions 1 and 201 fork: four runs, run r keeping position 200 j + 1
        // when bit 1 - j of r is clear.
        if (V::length(kept) != 4) wrong.fetch_add(1);
        for (int r = 0; r < V::length(kept); ++r) {
          Int s = (n / 2 - 1) * (n / 2);
          Int len = n / 2;
          for (int j = 0; j < 2; ++j)
            if (!(r & (2 >> j))) {
              s += 200 * j + 1;
              ++len;
            }
          const V::Vector<Int> run = V::at(kept, r).get();
          if (V::length(run) != len || V::sum(run) != s) wrong.fetch_add(1);
        }
      }
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(counts.notOnce(), std::vector<Int>{});
  }
}

// Arrays frozen from a mutable array grown at the back and at the front
// hold handles of their own to the elements they keep: every thread forces
// and drops them while the thread that grew them goes on writing the old
// mutable array. The runs of an unfold in the boxed-array context share the
// deferred elements of their common prefix: every thread reads every run at
// once. Each deferred element runs once.
TEST(SharingBoxed, GrownArraysAndTheRunsOfAnUnfoldReadOnEveryThread) {
  namespace VM = Data::Vector::Mutable;
  namespace GM = Data::Vector::Generic::Mutable;
  constexpr Int n = 3'000, by = 500, steps = 6;
  for (int round = 0; round < 2; ++round) {
    RunCounts mapped(n);
    std::atomic<int> made{0}, ran{0};
    const VM::MVector<Int> m = V::thaw(V::map(
        [&mapped](Int x) {
          mapped.ran(x);
          return 2 * x;
        },
        counting(n)));
    // Element i of back is 2i below n, then n - i; of front, -i below by,
    // then 2 (i - by).
    const VM::MVector<Int> grownBack = GM::unsafeGrow(m, by);
    const VM::MVector<Int> grownFront = GM::unsafeGrowFront(m, by);
    for (Int i = 0; i < by; ++i) {
      VM::write(grownBack, n + i, Lazy<Int>::value(-i));
      VM::write(grownFront, i, Lazy<Int>::value(-i));
    }
    const V::Vector<Int> back = V::unsafeFreeze(grownBack), front = V::unsafeFreeze(grownFront);
    // Two alternatives at every step: 2^steps runs; the element of step k
    // is deferred and shared by every run through the same seeds.
    const auto step = [&made, &ran](Int s) {
      const auto at = [&made, &ran](Int, Int x) {
        made.fetch_add(1);
        return Lazy<Int>::defer([&ran, x] {
          ran.fetch_add(1);
          return x;
        });
      };
      const Int k = s / 2;
      return V::fromList(std::vector<std::pair<Lazy<Int>, Int>>{{at(k, 2 * (s % 2)), 2 * (k + 1)},
                                                                 {at(k, 2 * (s % 2) + 1), 2 * (k + 1) + 1}});
    };
    const V::Vector<V::Vector<Int>> runs = V::unfoldrExactNM<V::Context>(steps, step, Int{0});
    ASSERT_EQ(V::length(runs), Int{1} << steps);
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
      if (t == 0) {
        // The grown arrays hold their own handles: the old slots are written
        // over while the others read.
        for (Int i = 0; i < n; ++i) VM::write(m, i, Lazy<Int>::value(-1));
        return;
      }
      V::Vector<Int> mineBack = back, mineFront = front;
      for (Int k = 0; k < n + by; ++k) {
        const Int i = (k + t * 431) % (n + by);
        if (V::length(mineBack) > 0 && V::at(mineBack, i).get() != (i < n ? 2 * i : n - i)) wrong.fetch_add(1);
        if (V::at(mineFront, i).get() != (i < by ? -i : 2 * (i - by))) wrong.fetch_add(1);
        if (k == n && t % 2 == 1) mineBack = V::Vector<Int>();
      }
      // Run r takes, at step k, the alternative of bit steps - 1 - k of r;
      // its element there is 0 or 1 on the first run through, else 2 or 3.
      for (Int k = 0; k < V::length(runs); ++k) {
        const Int r = (k + t) % V::length(runs);
        const V::Vector<Int> run = V::at(runs, r).get();
        Int seed = 0;
        for (Int j = 0; j < steps; ++j) {
          const Int bit = (r >> (steps - 1 - j)) & 1;
          if (V::at(run, j).get() != 2 * (seed % 2) + bit) wrong.fetch_add(1);
          seed = 2 * (j + 1) + bit;
        }
      }
    });
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(mapped.notOnce(), std::vector<Int>{});
    // Every element of every run ran, each once.
    EXPECT_EQ(ran.load(), made.load());
  }
}

// Lists built a cell of each in turn, so that the cell a fixed step on from
// each of one list's cells is the other's: every thread walks one of them
// while the threads holding the other let go of it; a walk that went on to
// the address one step on rather than to its own rest would read the other
// list's cells, freed or alive.
TEST(SharingList, ListsBuiltInTurnWalkedWhileTheirNeighboursAreDropped) {
  constexpr int n = 4'000;
  // The element at i of the first list: every fifth one needs a cell of its
  // own, so that the rest before it holds the element's kind too.
  const auto first = [](Int i) { return i % 5 == 0 ? kReserved + i : i; };
  for (int round = 0; round < 4; ++round) {
    List<Int> a, b, c;
    for (int i = n; i-- > 0;) {
      a = List<Int>::cons(first(i), std::move(a));
      b = List<Int>::cons(Int{-i}, std::move(b));
      // Now and then a third list's cell between them.
      if (i % 97 == 0) c = List<Int>::cons(Int{i}, std::move(c));
    }
    std::vector<List<Int>> handles(kThreads);
    for (int t = 0; t < kThreads; ++t) handles[static_cast<std::size_t>(t)] = t % 2 ? b : (t % 4 ? c : a);
    a = b = c = List<Int>();
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
      const List<Int> mine = std::move(handles[static_cast<std::size_t>(t)]);
      if (t % 4 == 2) return;  // lets go of its list at once
      Int i = 0;
      for (Int x : mine) {
        if (x != (t % 2 ? -i : first(i))) wrong.fetch_add(1);
        ++i;
      }
      if (i != n) wrong.fetch_add(1);
    });
    EXPECT_EQ(wrong.load(), 0);
  }
}

// ---------------------------------------------------------------------------
// Cell memory across threads

// Resident bytes of the process (0 when unknown).
std::size_t residentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

#if defined(HEAP_UNDER_SANITIZER)
constexpr bool kResidentMeaningful = false;  // the checker's own memory moves it
constexpr int kCellsPerThread = 20'000;      // the checkers are slow
#else
constexpr bool kResidentMeaningful = true;
constexpr int kCellsPerThread = 100'000;
#endif

// Checks that after a first round, more rounds of work grow neither the live
// heap nor (outside sanitizers) the resident memory beyond a few MiB.
template <class F>
void expectBoundedOverRounds(F work, int rounds) {
  work();
  const std::size_t heapBefore = heap::liveHeapBytes();
  const std::size_t residentBefore = residentBytes();
  for (int r = 0; r < rounds; ++r) work();
  EXPECT_LT(heap::liveHeapBytes(), heapBefore + (1u << 20));
  if (kResidentMeaningful) {
    EXPECT_LT(residentBytes(), residentBefore + (4u << 20));
  }
}

TEST(SharingMemory, CellsHandedFromAProducerToAConsumerStayBounded) {
  // 10^6 cells made on one thread, forced and dropped on another, at most
  // 1024 alive at once.
  auto handOff = [] {
    constexpr int batches = 4000, batch = 256;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::vector<Lazy<std::array<double, 2>>>> queue;
    Int seen = 0;
    std::thread consumer([&] {
      for (int got = 0; got < batches; ++got) {
        std::vector<Lazy<std::array<double, 2>>> cells;
        {
          std::unique_lock<std::mutex> hold(lock);
          changed.wait(hold, [&] { return !queue.empty(); });
          cells = std::move(queue.front());
          queue.pop_front();
        }
        changed.notify_all();
        for (const auto& c : cells) seen += static_cast<Int>(c.get()[1]);
      }
    });
    for (int b = 0; b < batches; ++b) {
      std::vector<Lazy<std::array<double, 2>>> cells;
      for (int i = 0; i < batch; ++i)
        cells.push_back(Lazy<std::array<double, 2>>::defer([] { return std::array<double, 2>{0.0, 1.0}; }));
      std::unique_lock<std::mutex> hold(lock);
      changed.wait(hold, [&] { return queue.size() < 4; });
      queue.push_back(std::move(cells));
      changed.notify_all();
    }
    consumer.join();
    EXPECT_EQ(seen, Int{batches} * batch);
  };
  expectBoundedOverRounds(handOff, 1);
}

thread_local std::vector<Lazy<std::string>> heldByThread;

TEST(SharingMemory, ThreadsThatOnlyDropOrHoldCellsInThreadLocalsGiveTheirMemoryBack) {
  constexpr int n = kCellsPerThread;
  auto round = [] {
    // Made here, dropped by a thread that makes nothing and then finishes.
    std::vector<Lazy<std::string>> cells;
    for (int i = 0; i < n; ++i) cells.push_back(Lazy<std::string>::value(std::to_string(i)));
    std::thread([&] { cells = {}; }).join();
    // Made by a thread and held by its thread-local until it finishes.
    std::thread([] {
      for (int i = 0; i < n; ++i) heldByThread.push_back(Lazy<std::string>::value(std::to_string(i)));
    }).join();
  };
  expectBoundedOverRounds(round, 5);
}

}  // namespace

}  // namespace sharing_test
