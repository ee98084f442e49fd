// Strict-family builds and extrema against the loops written by hand, in the
// same run, at 10^3 and 10^7 elements, each with and without a second busy
// thread (second argument 1). Every row runs over the primitive (P), unboxed
// (U) and foreign-memory (S) arrays of double unless it says otherwise:
//   - fromList and fromListN of a std::vector<double> vs its copy constructor;
//   - maximum, minimum, maxIndex, minIndex, maximumBy and maxIndexBy vs the
//     same selection by a hand loop (maximum over int32_t too, primitive);
//   - concat of arrays of 16 elements vs their copies into one reserved
//     std::vector;
//   - enumFromTo over Int (primitive) vs std::iota into a sized vector.
// The `allocs` counter is the heap allocations per iteration, `faults` the
// page faults per iteration (each row runs once untimed first).
//
// Each library row comes again as a ByTurns row, timed by turns with its
// hand loop in one row (bench::measureByTurns; its `ratio` counter is the
// row's figure): at 10^7 these rows only stream memory, and as separate
// rows one binary's ratios moved between processes by more than the bound
// (fromList from 0.93 to 1.26 of the copy). By turns, the extrema's hand
// loops read the library array's own elements.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Primitive.hpp>
#include <Data/Vector/Storable.hpp>
#include <Data/Vector/Unboxed.hpp>
#include <Platform/Ord.hpp>

#include "SameRun.hpp"

namespace G = Data::Vector::Generic;
namespace P = Data::Vector::Primitive;
namespace U = Data::Vector::Unboxed;
namespace S = Data::Vector::Storable;
using bench::cached;
using bench::handConcat;
using Platform::Int;
using Platform::Ordering;

namespace {

// Scattered values with many repeats (so ties between equal extremes occur).
template <class T>
T valueAt(Int i) {
  return static_cast<T>((i * 7919) % 100'003) - static_cast<T>(50'000);
}
template <class T>
const std::vector<T>& plain(Int n) {
  return bench::valuesOf<T>(n, valueAt<T>);
}

// The library's array of a family (an array template) over plain<T>(n).
template <template <class> class Vec, class T>
const Vec<T>& array(Int n) {
  return cached<Vec<T>>(n, [](Int m) { return G::fromList<Vec<T>>(plain<T>(m)); });
}

// ---------------------------------------------------------------------------
// fromList / fromListN of a std::vector.

template <template <class> class Vec>
void fromListOf(const std::vector<double>& xs) {
  benchmark::DoNotOptimize(G::fromList<Vec<double>>(xs));
}
template <template <class> class Vec>
void fromListNOf(const std::vector<double>& xs) {
  benchmark::DoNotOptimize(G::fromListN<Vec<double>>(static_cast<Int>(xs.size()), xs));
}
void handCopy(const std::vector<double>& xs) {
  std::vector<double> c(xs);
  benchmark::DoNotOptimize(c.data());
}

template <template <class> class Vec>
void BM_FromList(benchmark::State& state) {
  const auto& xs = plain<double>(state.range(0));
  bench::measureWarm(state, [&] { fromListOf<Vec>(xs); });
}
template <template <class> class Vec>
void BM_FromListN(benchmark::State& state) {
  const auto& xs = plain<double>(state.range(0));
  bench::measureWarm(state, [&] { fromListNOf<Vec>(xs); });
}
void BM_HandVectorCopy(benchmark::State& state) {
  const auto& xs = plain<double>(state.range(0));
  bench::measureWarm(state, [&] { handCopy(xs); });
}
template <template <class> class Vec>
void BM_FromListByTurns(benchmark::State& state) {
  const auto& xs = plain<double>(state.range(0));
  bench::measureByTurns(state, [&] { fromListOf<Vec>(xs); }, [&] { handCopy(xs); });
}
template <template <class> class Vec>
void BM_FromListNByTurns(benchmark::State& state) {
  const auto& xs = plain<double>(state.range(0));
  bench::measureByTurns(state, [&] { fromListNOf<Vec>(xs); }, [&] { handCopy(xs); });
}

// ---------------------------------------------------------------------------
// Extrema. Each row names the library call and the hand loop that makes the
// same choices: maximum keeps the later of equal elements (max acc x is x
// when acc <= x), minimum and the index and By forms the first one.

constexpr auto order = [](double a, double b) {
  return a < b ? Ordering::LT : a == b ? Ordering::EQ : Ordering::GT;
};

struct Maximum {
  static auto of(const auto& v) { return G::maximum(v); }
  template <class T>
  static void step(T& best, std::size_t&, T x, std::size_t) {
    best = best <= x ? x : best;
  }
};
struct Minimum {
  static auto of(const auto& v) { return G::minimum(v); }
  static void step(double& best, std::size_t&, double x, std::size_t) { best = best <= x ? best : x; }
};
struct MaxIndex {
  static auto of(const auto& v) { return G::maxIndex(v); }
  static void step(double& best, std::size_t& at, double x, std::size_t i) {
    if (best < x) best = x, at = i;
  }
};
struct MinIndex {
  static auto of(const auto& v) { return G::minIndex(v); }
  static void step(double& best, std::size_t& at, double x, std::size_t i) {
    if (x < best) best = x, at = i;
  }
};
struct MaximumBy {
  static auto of(const auto& v) { return G::maximumBy(order, v); }
  static void step(double& best, std::size_t&, double x, std::size_t) {
    if (order(best, x) == Ordering::LT) best = x;
  }
};
struct MaxIndexBy {
  static auto of(const auto& v) { return G::maxIndexBy(order, v); }
  static void step(double& best, std::size_t& at, double x, std::size_t i) {
    if (order(best, x) == Ordering::LT) best = x, at = i;
  }
};

template <class Op, class T>
void handExtremum(std::span<const T> xs) {
  const T* p = xs.data();
  const std::size_t n = xs.size();
  T best = p[0];
  std::size_t at = 0;
  for (std::size_t i = 1; i < n; ++i) Op::step(best, at, p[i], i);
  benchmark::DoNotOptimize(best);
  benchmark::DoNotOptimize(at);
}

template <class Op, template <class> class Vec, class T = double>
void BM_Extremum(benchmark::State& state) {
  const auto& v = array<Vec, T>(state.range(0));
  bench::measureWarm(state, [&] { benchmark::DoNotOptimize(Op::of(v)); });
}
template <class Op, class T = double>
void BM_HandExtremum(benchmark::State& state) {
  const std::span<const T> xs(plain<T>(state.range(0)));
  bench::measureWarm(state, [&] { handExtremum<Op, T>(xs); });
}
// A library array's elements in place.
template <class T>
std::span<const T> elementsOf(const S::Vector<T>& v) {
  return {v.ptr.get(), static_cast<std::size_t>(v.length)};
}
template <class Vec>
auto elementsOf(const Vec& v) {
  return std::span(v.data(), static_cast<std::size_t>(v.length()));
}
// By turns, the hand loop reads the library array's own elements.
template <class Op, template <class> class Vec, class T = double>
void BM_ExtremumByTurns(benchmark::State& state) {
  const auto& v = array<Vec, T>(state.range(0));
  const std::span<const T> xs = elementsOf(v);
  bench::measureByTurns(state, [&] { benchmark::DoNotOptimize(Op::of(v)); }, [&] { handExtremum<Op, T>(xs); });
}

// ---------------------------------------------------------------------------
// concat of n / 16 arrays of 16 elements.

constexpr Int piece = 16;

// Each piece is made straight from a view of the inputs (no temporary between
// two pieces), so both sides' pieces lie alike in memory: at 10^7 the walk
// over them costs what their spacing costs.
// The `bytes` counter is the heap the input takes per piece (the piece's
// block and its handle in the list, as malloc counts them, chunk rounding
// included): at 10^7 the walk over the input is bound by these bytes.
template <class Part>
struct Pieces {
  std::vector<Part> parts;
  double bytesPerPiece = 0;
};
template <class Part, class Make>
const Pieces<Part>& pieces(Int n, Make make) {
  return cached<Pieces<Part>>(n, [make](Int m) {
    Pieces<Part> out;
    const std::vector<double>& xs = plain<double>(m);
    const std::size_t before = mallinfo2().uordblks;
    out.parts.reserve(static_cast<std::size_t>(m / piece));
    for (Int i = 0; i + piece <= m; i += piece)
      out.parts.push_back(make(std::span<const double>(xs.data() + i, piece)));
    out.bytesPerPiece =
        static_cast<double>(mallinfo2().uordblks - before) / static_cast<double>(std::max<std::size_t>(out.parts.size(), 1));
    return out;
  });
}
template <template <class> class Vec>
const Pieces<Vec<double>>& libraryPieces(Int n) {
  return pieces<Vec<double>>(n, [](std::span<const double> p) { return G::fromList<Vec<double>>(p); });
}
const Pieces<std::vector<double>>& handPieces(Int n) {
  return pieces<std::vector<double>>(n, [](std::span<const double> p) { return std::vector<double>(p.begin(), p.end()); });
}

template <template <class> class Vec>
void BM_ConcatSmall(benchmark::State& state) {
  const auto& in = libraryPieces<Vec>(state.range(0));
  bench::measureWarm(state, [&] { benchmark::DoNotOptimize(G::concat(in.parts)); });
  state.counters["bytes"] = in.bytesPerPiece;
}
void BM_HandConcatSmall(benchmark::State& state) {
  const auto& in = handPieces(state.range(0));
  bench::measureWarm(state, [&] { handConcat(in.parts); });
  state.counters["bytes"] = in.bytesPerPiece;
}
template <template <class> class Vec>
void BM_ConcatSmallByTurns(benchmark::State& state) {
  const auto& in = libraryPieces<Vec>(state.range(0));
  const auto& hand = handPieces(state.range(0));
  bench::measureByTurns(state, [&] { benchmark::DoNotOptimize(G::concat(in.parts)); }, [&] { handConcat(hand.parts); });
}

// ---------------------------------------------------------------------------
// enumFromTo 0 (n - 1) over Int.

void enumUpTo(Int n) {
  benchmark::DoNotOptimize(P::enumFromTo<Int>(Int{0}, n - 1));
}
void handIota(Int n) {
  std::vector<Int> v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), Int{0});
  benchmark::DoNotOptimize(v.data());
}

void BM_EnumFromTo(benchmark::State& state) {
  bench::measureWarm(state, [&] { enumUpTo(state.range(0)); });
}
void BM_HandIota(benchmark::State& state) {
  bench::measureWarm(state, [&] { handIota(state.range(0)); });
}
void BM_EnumFromToByTurns(benchmark::State& state) {
  bench::measureByTurns(state, [&] { enumUpTo(state.range(0)); }, [&] { handIota(state.range(0)); });
}

}  // namespace

using bench::sizesAndLoad;

BENCHMARK_TEMPLATE(BM_FromList, P::Vector)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_FromList, U::Vector)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_FromList, S::Vector)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_FromListN, P::Vector)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_FromListN, U::Vector)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_FromListN, S::Vector)->Apply(sizesAndLoad);
BENCHMARK(BM_HandVectorCopy)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_FromListByTurns, P::Vector)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_FromListByTurns, U::Vector)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_FromListByTurns, S::Vector)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_FromListNByTurns, P::Vector)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_FromListNByTurns, U::Vector)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_FromListNByTurns, S::Vector)->Apply(sizesAndLoad);

// Every extremum over the three families, its hand loop after them, then
// each family's by turns.
#define EXTREMUM_ROWS(Op)                                                       \
  BENCHMARK_TEMPLATE(BM_Extremum, Op, P::Vector)->Apply(sizesAndLoad);          \
  BENCHMARK_TEMPLATE(BM_Extremum, Op, U::Vector)->Apply(sizesAndLoad);          \
  BENCHMARK_TEMPLATE(BM_Extremum, Op, S::Vector)->Apply(sizesAndLoad);          \
  BENCHMARK_TEMPLATE(BM_HandExtremum, Op)->Apply(sizesAndLoad);                 \
  BENCHMARK_TEMPLATE(BM_ExtremumByTurns, Op, P::Vector)->Apply(sizesAndLoad);   \
  BENCHMARK_TEMPLATE(BM_ExtremumByTurns, Op, U::Vector)->Apply(sizesAndLoad);   \
  BENCHMARK_TEMPLATE(BM_ExtremumByTurns, Op, S::Vector)->Apply(sizesAndLoad)
EXTREMUM_ROWS(Maximum);
EXTREMUM_ROWS(Minimum);
EXTREMUM_ROWS(MaxIndex);
EXTREMUM_ROWS(MinIndex);
EXTREMUM_ROWS(MaximumBy);
EXTREMUM_ROWS(MaxIndexBy);
BENCHMARK_TEMPLATE(BM_Extremum, Maximum, P::Vector, std::int32_t)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_HandExtremum, Maximum, std::int32_t)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_ExtremumByTurns, Maximum, P::Vector, std::int32_t)->Apply(sizesAndLoad);

BENCHMARK_TEMPLATE(BM_ConcatSmall, P::Vector)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_ConcatSmall, U::Vector)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_ConcatSmall, S::Vector)->Apply(sizesAndLoad);
BENCHMARK(BM_HandConcatSmall)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_ConcatSmallByTurns, P::Vector)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_ConcatSmallByTurns, U::Vector)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_ConcatSmallByTurns, S::Vector)->Apply(sizesAndLoad);

BENCHMARK(BM_EnumFromTo)->Apply(sizesAndLoad);
BENCHMARK(BM_HandIota)->Apply(sizesAndLoad);
BENCHMARK(BM_EnumFromToByTurns)->Apply(sizesAndLoad);
