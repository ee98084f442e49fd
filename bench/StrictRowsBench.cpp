// Strict-family builds and extrema against the loops written by hand, in the
// same run, at 10^3 and 10^7 elements, each with and without a second busy
// thread (second argument 1). Every row runs over the primitive (P), unboxed
// (U) and foreign-memory (S) arrays of double unless it says otherwise:
//   - fromList and fromListN of a std::vector<double> vs its copy constructor;
//   - maximum, minimum, maxIndex, minIndex, maximumBy and maxIndexBy vs the
//     same selection by a hand loop (over int32_t too, primitive, where the
//     hand loop vectorises);
//   - concat of arrays of 16 elements vs their copies into one reserved
//     std::vector;
//   - enumFromTo over Int (primitive) vs std::iota into a sized vector.
// The `allocs` counter is the heap allocations per iteration.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <numeric>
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
using bench::measure;
using Platform::Int;

namespace {

// Scattered values with many repeats (so ties between equal extremes occur).
template <class T>
T valueAt(Int i) {
  return static_cast<T>((i * 7919) % 100'003) - static_cast<T>(50'000);
}

template <class T>
const std::vector<T>& plain(Int n) {
  return cached<std::vector<T>>(n, [](Int m) {
    std::vector<T> v(static_cast<std::size_t>(m));
    for (Int i = 0; i < m; ++i) v[static_cast<std::size_t>(i)] = valueAt<T>(i);
    return v;
  });
}

// The families' builders by a tag type: P::Vector<T>, U::Vector<T>, S::Vector<T>.
struct Prim {
  template <class T>
  using Vec = P::Vector<T>;
  template <class T>
  static Vec<T> fromList(const std::vector<T>& xs) { return P::fromList(xs); }
  template <class T>
  static Vec<T> fromListN(Int n, const std::vector<T>& xs) { return P::fromListN(n, xs); }
};
struct Unbox {
  template <class T>
  using Vec = U::Vector<T>;
  template <class T>
  static Vec<T> fromList(const std::vector<T>& xs) { return U::fromList(xs); }
  template <class T>
  static Vec<T> fromListN(Int n, const std::vector<T>& xs) { return U::fromListN(n, xs); }
};
struct Store {
  template <class T>
  using Vec = S::Vector<T>;
  template <class T>
  static Vec<T> fromList(const std::vector<T>& xs) { return S::fromList(xs); }
  template <class T>
  static Vec<T> fromListN(Int n, const std::vector<T>& xs) { return S::fromListN(n, xs); }
};

template <class F, class T>
const typename F::template Vec<T>& array(Int n) {
  return cached<typename F::template Vec<T>>(n, [](Int m) { return F::fromList(plain<T>(m)); });
}

// ---------------------------------------------------------------------------
// fromList / fromListN of a std::vector.

template <class F>
void BM_FromList(benchmark::State& state) {
  const auto& xs = plain<double>(state.range(0));
  measure(state, [&] { benchmark::DoNotOptimize(F::fromList(xs)); });
}
template <class F>
void BM_FromListN(benchmark::State& state) {
  const auto& xs = plain<double>(state.range(0));
  measure(state, [&] { benchmark::DoNotOptimize(F::fromListN(state.range(0), xs)); });
}
void BM_HandVectorCopy(benchmark::State& state) {
  const auto& xs = plain<double>(state.range(0));
  measure(state, [&] {
    std::vector<double> c(xs);
    benchmark::DoNotOptimize(c.data());
  });
}

// ---------------------------------------------------------------------------
// Extrema. The hand loops make the library's choices: maximum keeps the later
// of equal elements (max acc x is x when acc <= x), the index and By forms
// the first one (replace on LT).

constexpr auto order = [](double a, double b) {
  return a < b ? Platform::Ordering::LT : a == b ? Platform::Ordering::EQ : Platform::Ordering::GT;
};

template <class F, class T>
void BM_Maximum(benchmark::State& state) {
  const auto& v = array<F, T>(state.range(0));
  measure(state, [&] { benchmark::DoNotOptimize(G::maximum(v)); });
}
template <class F>
void BM_Minimum(benchmark::State& state) {
  const auto& v = array<F, double>(state.range(0));
  measure(state, [&] { benchmark::DoNotOptimize(G::minimum(v)); });
}
template <class F>
void BM_MaxIndex(benchmark::State& state) {
  const auto& v = array<F, double>(state.range(0));
  measure(state, [&] { benchmark::DoNotOptimize(G::maxIndex(v)); });
}
template <class F>
void BM_MinIndex(benchmark::State& state) {
  const auto& v = array<F, double>(state.range(0));
  measure(state, [&] { benchmark::DoNotOptimize(G::minIndex(v)); });
}
template <class F>
void BM_MaximumBy(benchmark::State& state) {
  const auto& v = array<F, double>(state.range(0));
  measure(state, [&] { benchmark::DoNotOptimize(G::maximumBy(order, v)); });
}
template <class F>
void BM_MaxIndexBy(benchmark::State& state) {
  const auto& v = array<F, double>(state.range(0));
  measure(state, [&] { benchmark::DoNotOptimize(G::maxIndexBy(order, v)); });
}

template <class T>
void BM_HandMaximum(benchmark::State& state) {
  const std::vector<T>& xs = plain<T>(state.range(0));
  const T* p = xs.data();
  const std::size_t n = xs.size();
  measure(state, [&] {
    T m = p[0];
    for (std::size_t i = 1; i < n; ++i) m = m <= p[i] ? p[i] : m;
    benchmark::DoNotOptimize(m);
  });
}
void BM_HandMinimum(benchmark::State& state) {
  const std::vector<double>& xs = plain<double>(state.range(0));
  const double* p = xs.data();
  const std::size_t n = xs.size();
  measure(state, [&] {
    double m = p[0];
    for (std::size_t i = 1; i < n; ++i) m = m <= p[i] ? m : p[i];
    benchmark::DoNotOptimize(m);
  });
}
void BM_HandMaxIndex(benchmark::State& state) {
  const std::vector<double>& xs = plain<double>(state.range(0));
  const double* p = xs.data();
  const std::size_t n = xs.size();
  measure(state, [&] {
    double best = p[0];
    std::size_t at = 0;
    for (std::size_t i = 1; i < n; ++i)
      if (best < p[i]) {
        best = p[i];
        at = i;
      }
    benchmark::DoNotOptimize(at);
  });
}
void BM_HandMinIndex(benchmark::State& state) {
  const std::vector<double>& xs = plain<double>(state.range(0));
  const double* p = xs.data();
  const std::size_t n = xs.size();
  measure(state, [&] {
    double best = p[0];
    std::size_t at = 0;
    for (std::size_t i = 1; i < n; ++i)
      if (p[i] < best) {
        best = p[i];
        at = i;
      }
    benchmark::DoNotOptimize(at);
  });
}
void BM_HandMaximumBy(benchmark::State& state) {
  const std::vector<double>& xs = plain<double>(state.range(0));
  const double* p = xs.data();
  const std::size_t n = xs.size();
  measure(state, [&] {
    double best = p[0];
    for (std::size_t i = 1; i < n; ++i)
      if (order(best, p[i]) == Platform::Ordering::LT) best = p[i];
    benchmark::DoNotOptimize(best);
  });
}
void BM_HandMaxIndexBy(benchmark::State& state) {
  const std::vector<double>& xs = plain<double>(state.range(0));
  const double* p = xs.data();
  const std::size_t n = xs.size();
  measure(state, [&] {
    double best = p[0];
    std::size_t at = 0;
    for (std::size_t i = 1; i < n; ++i)
      if (order(best, p[i]) == Platform::Ordering::LT) {
        best = p[i];
        at = i;
      }
    benchmark::DoNotOptimize(at);
  });
}

// ---------------------------------------------------------------------------
// concat of n / 16 arrays of 16 elements.

constexpr Int piece = 16;

template <class F>
void BM_ConcatSmall(benchmark::State& state) {
  using Vec = typename F::template Vec<double>;
  const auto& parts = cached<std::vector<Vec>>(state.range(0), [](Int n) {
    std::vector<Vec> out;
    const std::vector<double>& xs = plain<double>(n);
    for (Int i = 0; i + piece <= n; i += piece)
      out.push_back(F::fromList(std::vector<double>(xs.begin() + i, xs.begin() + i + piece)));
    return out;
  });
  measure(state, [&] { benchmark::DoNotOptimize(G::concat(parts)); });
}
void BM_HandConcatSmall(benchmark::State& state) {
  const auto& parts = cached<std::vector<std::vector<double>>>(state.range(0), [](Int n) {
    std::vector<std::vector<double>> out;
    const std::vector<double>& xs = plain<double>(n);
    for (Int i = 0; i + piece <= n; i += piece) out.emplace_back(xs.begin() + i, xs.begin() + i + piece);
    return out;
  });
  measure(state, [&] {
    std::size_t total = 0;
    for (const auto& p : parts) total += p.size();
    std::vector<double> out;
    out.reserve(total);
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    benchmark::DoNotOptimize(out.data());
  });
}

// ---------------------------------------------------------------------------
// enumFromTo 0 (n - 1) over Int.

void BM_EnumFromTo(benchmark::State& state) {
  const Int n = state.range(0);
  measure(state, [&] { benchmark::DoNotOptimize(P::enumFromTo<Int>(Int{0}, n - 1)); });
}
void BM_HandIota(benchmark::State& state) {
  const Int n = state.range(0);
  measure(state, [&] {
    std::vector<Int> v(static_cast<std::size_t>(n));
    std::iota(v.begin(), v.end(), Int{0});
    benchmark::DoNotOptimize(v.data());
  });
}

}  // namespace

using bench::sizesAndLoad;

BENCHMARK_TEMPLATE(BM_FromList, Prim)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_FromList, Unbox)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_FromList, Store)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_FromListN, Prim)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_FromListN, Unbox)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_FromListN, Store)->Apply(sizesAndLoad);
BENCHMARK(BM_HandVectorCopy)->Apply(sizesAndLoad);

BENCHMARK_TEMPLATE(BM_Maximum, Prim, double)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_Maximum, Unbox, double)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_Maximum, Store, double)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_HandMaximum, double)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_Maximum, Prim, std::int32_t)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_HandMaximum, std::int32_t)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_Minimum, Prim)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_Minimum, Unbox)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_Minimum, Store)->Apply(sizesAndLoad);
BENCHMARK(BM_HandMinimum)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_MaxIndex, Prim)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_MaxIndex, Unbox)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_MaxIndex, Store)->Apply(sizesAndLoad);
BENCHMARK(BM_HandMaxIndex)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_MinIndex, Prim)->Apply(sizesAndLoad);
BENCHMARK(BM_HandMinIndex)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_MaximumBy, Prim)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_MaximumBy, Unbox)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_MaximumBy, Store)->Apply(sizesAndLoad);
BENCHMARK(BM_HandMaximumBy)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_MaxIndexBy, Prim)->Apply(sizesAndLoad);
BENCHMARK(BM_HandMaxIndexBy)->Apply(sizesAndLoad);

BENCHMARK_TEMPLATE(BM_ConcatSmall, Prim)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_ConcatSmall, Unbox)->Apply(sizesAndLoad);
BENCHMARK_TEMPLATE(BM_ConcatSmall, Store)->Apply(sizesAndLoad);
BENCHMARK(BM_HandConcatSmall)->Apply(sizesAndLoad);

BENCHMARK(BM_EnumFromTo)->Apply(sizesAndLoad);
BENCHMARK(BM_HandIota)->Apply(sizesAndLoad);
