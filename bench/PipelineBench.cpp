// Fused pure-bundle pipelines against the same loops written by hand, in the
// same run, at 10^3 and 10^7 elements, each with and without a second busy
// thread (second argument 1):
//   - zipWith -> map -> foldlPrime over bundles of double from each strict
//     family (primitive, unboxed, storable) vs one hand loop;
//   - map -> filter -> foldlPrime (a sum) over a boxed array's bundle (one
//     deferred application per element) vs the same over
//     std::vector<std::shared_ptr<double>> (one shared cell per element);
//   - map -> filter -> foldlPrime over int32_t and double from a primitive
//     array vs the hand loop (which the compiler vectorises for int32_t).
// The `allocs` counter is the heap allocations per iteration made through
// operator new (deferred cells come from the library's own allocator in an
// optimised build, so it counts the baseline's shared cells only there).
// `faults` is the page faults per iteration (each row runs once untimed
// first). The map -> filter -> foldlPrime rows come again timed by turns with
// their hand loop in one row, which reads the primitive array's own elements
// (ByTurns; see bench::measureByTurns): at 10^7 they stream memory, and as
// separate rows one binary's int32_t ratio went from 0.95 to 1.42 between
// processes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include <Data/Vector.hpp>
#include <Data/Vector/Fusion/Bundle.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Primitive.hpp>
#include <Data/Vector/Storable.hpp>
#include <Data/Vector/Unboxed.hpp>

#include "SameRun.hpp"

namespace FB = Data::Vector::Fusion::Bundle;
namespace P = Data::Vector::Primitive;
namespace U = Data::Vector::Unboxed;
namespace S = Data::Vector::Storable;
namespace V = Data::Vector;
using Platform::Int;
using bench::cached;

namespace {

template <class T>
T valueAt(Int i) {
  return static_cast<T>(i % 997);
}

// One input array per family, element type and length, made once.
template <class T>
const P::Vector<T>& primitive(Int n) {
  return cached<P::Vector<T>>(n, [](Int m) { return P::generate<T>(m, valueAt<T>); });
}
const U::Vector<double>& unboxed(Int n) {
  return cached<U::Vector<double>>(n, [](Int m) { return U::generate<double>(m, valueAt<double>); });
}
const S::Vector<double>& storable(Int n) {
  return cached<S::Vector<double>>(n, [](Int m) { return S::generate<double>(m, valueAt<double>); });
}
template <class T>
const std::vector<T>& plain(Int n) {
  return bench::valuesOf<T>(n, valueAt<T>);
}

// ---------------------------------------------------------------------------
// zipWith -> map -> foldlPrime over doubles.

constexpr auto times = [](double x, double y) { return x * y; };
constexpr auto affine = [](double x) { return x * 0.5 + 1.0; };
constexpr auto add = [](double acc, double x) { return acc + x; };

template <class Vec>
double zipMapFold(const Vec& a, const Vec& b) {
  return FB::foldlPrime(add, 0.0, FB::map(affine, FB::zipWith(times, FB::fromVector(a), FB::fromVector(b))));
}

void BM_PrimitiveZipMapFold(benchmark::State& state) {
  const auto& a = primitive<double>(state.range(0));
  bench::measureWarm(state, [&] { benchmark::DoNotOptimize(zipMapFold(a, a)); });
}
void BM_UnboxedZipMapFold(benchmark::State& state) {
  const auto& a = unboxed(state.range(0));
  bench::measureWarm(state, [&] { benchmark::DoNotOptimize(zipMapFold(a, a)); });
}
void BM_StorableZipMapFold(benchmark::State& state) {
  const auto& a = storable(state.range(0));
  bench::measureWarm(state, [&] { benchmark::DoNotOptimize(zipMapFold(a, a)); });
}
void BM_HandZipMapFold(benchmark::State& state) {
  const std::vector<double>& a = plain<double>(state.range(0));
  const double* x = a.data();
  const double* y = a.data();
  const std::size_t n = a.size();
  bench::measureWarm(state, [&] {
    double s = 0.0;
    for (std::size_t i = 0; i < n; ++i) s = add(s, affine(times(x[i], y[i])));
    benchmark::DoNotOptimize(s);
  });
}

// ---------------------------------------------------------------------------
// Boxed map -> filter -> sum: one deferred application per element, forced
// by the filter.

constexpr auto scale = [](double x) { return x * 1.5 + 1.0; };
constexpr auto big = [](double y) { return y > 300.0; };

void BM_BoxedMapFilterSum(benchmark::State& state) {
  const V::Vector<double>& v =
      cached<V::Vector<double>>(state.range(0), [](Int m) { return V::fromList(plain<double>(m)); });
  bench::measureWarm(state, [&] {
    benchmark::DoNotOptimize(FB::foldlPrime(add, 0.0, FB::filter(big, FB::map(scale, FB::fromVector(v)))));
  });
}
void BM_SharedPtrMapFilterSum(benchmark::State& state) {
  const auto& src = cached<std::vector<std::shared_ptr<double>>>(state.range(0), [](Int m) {
    std::vector<std::shared_ptr<double>> out;
    for (double x : plain<double>(m)) out.push_back(std::make_shared<double>(x));
    return out;
  });
  bench::measureWarm(state, [&] {
    double s = 0.0;
    for (const auto& p : src) {
      const auto y = std::make_shared<double>(scale(*p));
      if (big(*y)) s = add(s, *y);
    }
    benchmark::DoNotOptimize(s);
  });
}

// ---------------------------------------------------------------------------
// map -> filter -> foldlPrime over a primitive array: f = 3x + 1, p = x > 1500.

template <class T>
constexpr auto affine3 = [](T x) { return T(3) * x + T(1); };
template <class T>
constexpr auto over1500 = [](T x) { return x > T(1500); };
// Integers add wrapping (the sums of 10^7 elements pass 2^31).
template <class T>
constexpr auto plus = [](T acc, T x) {
  if constexpr (std::is_integral_v<T>)
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(acc) + static_cast<std::make_unsigned_t<T>>(x));
  else
    return acc + x;
};

template <class T>
void mapFilterFold(const P::Vector<T>& v) {
  benchmark::DoNotOptimize(FB::foldlPrime(plus<T>, T(0), FB::filter(over1500<T>, FB::map(affine3<T>, FB::fromVector(v)))));
}
template <class T>
void handMapFilterFold(std::span<const T> xs) {
  const T* in = xs.data();
  const std::size_t n = xs.size();
  T s = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const T y = affine3<T>(in[i]);
    if (over1500<T>(y)) s = plus<T>(s, y);
  }
  benchmark::DoNotOptimize(s);
}

template <class T>
void BM_PrimitiveMapFilterFold(benchmark::State& state) {
  const auto& v = primitive<T>(state.range(0));
  bench::measureWarm(state, [&] { mapFilterFold(v); });
}
template <class T>
void BM_HandMapFilterFold(benchmark::State& state) {
  const std::span<const T> xs(plain<T>(state.range(0)));
  bench::measureWarm(state, [&] { handMapFilterFold(xs); });
}
// By turns, the hand loop reads the primitive array's own elements.
template <class T>
void BM_PrimitiveMapFilterFoldByTurns(benchmark::State& state) {
  const auto& v = primitive<T>(state.range(0));
  const std::span<const T> xs(v.data(), static_cast<std::size_t>(v.length()));
  bench::measureByTurns(state, [&] { mapFilterFold(v); }, [&] { handMapFilterFold(xs); });
}

}  // namespace

BENCHMARK(BM_PrimitiveZipMapFold)->Apply(bench::sizesAndLoad);
BENCHMARK(BM_UnboxedZipMapFold)->Apply(bench::sizesAndLoad);
BENCHMARK(BM_StorableZipMapFold)->Apply(bench::sizesAndLoad);
BENCHMARK(BM_HandZipMapFold)->Apply(bench::sizesAndLoad);
BENCHMARK(BM_BoxedMapFilterSum)->Apply(bench::sizesAndLoad);
BENCHMARK(BM_SharedPtrMapFilterSum)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_PrimitiveMapFilterFold, std::int32_t)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_HandMapFilterFold, std::int32_t)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_PrimitiveMapFilterFoldByTurns, std::int32_t)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_PrimitiveMapFilterFold, double)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_HandMapFilterFold, double)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_PrimitiveMapFilterFoldByTurns, double)->Apply(bench::sizesAndLoad);
