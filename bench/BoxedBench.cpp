// Boxed arrays against hand-written baselines in the same run, at 10^3 and
// 10^6 elements:
//   - fromList + foldl' over evaluated doubles vs a std::vector<double> built
//     by push_back from the same list and summed;
//   - map + foldl' (deferred elements: one deferred application per element,
//     forced by the fold) vs the same pipeline over
//     std::vector<std::shared_ptr<double>> (one shared cell per element);
//   - force (a copy of a slice into storage of its own) vs copying the same
//     range of a std::vector<double>;
//   - map + foldl' over fresh deferred cells on a thread that has just dropped
//     a backpermute result (its cells freed in permuted order) vs the same on
//     a fresh thread: cell memory must not stay scattered after such a drop;
//   - over evaluated doubles: zipWith + foldl' (one deferred application per
//     element, forced by the fold), filter, scanl', postscanl' and maximumBy
//     vs the same loops over std::vector<double>, results allocated the same
//     way (one block of the input's length);
//   - zipWith3 + foldl' over deferred elements vs the same pipeline over
//     std::vector<std::shared_ptr<double>>;
//   - sequencing as lists of alternatives: xs >>= f making 10^6 elements
//     from 10^3 x 10^3, and liftA2 over two arrays of 10^3, vs nested loops
//     filling a std::vector by push_back;
//   - reads of evaluated elements (sum, maximum, filter, reverse, concat of
//     arrays of 100, backpermute by a reversing permutation, foldl') vs the
//     same over std::vector<double>, at 10^3 and 10^7, each with and without
//     a second busy thread (second argument 1), timed by CPU time; the
//     copies (filter, reverse, concat, backpermute) also over a
//     std::vector of 16-byte records, the size of a handle to anything but
//     a number (a handle to a double is one word, as the double is). Each
//     of these rows reports the bytes it must read and write per element.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <thread>
#include <type_traits>
#include <vector>

#include <Data/Vector.hpp>

#include "BusyThread.hpp"
#include "Inputs.hpp"
#include "SameRun.hpp"

namespace V = Data::Vector;

namespace {

std::vector<double> inputs(long n) { return bench::repeating(n, 997, 0.25); }

constexpr auto plus = [](double acc, double x) { return acc + x; };
constexpr auto scale = [](double x) { return x * 1.5 + 1.0; };

void BM_BoxedFromListFoldl(benchmark::State& state) {
  const std::vector<double> xs = inputs(state.range(0));
  for (auto _ : state) {
    const V::Vector<double> v = V::fromList(xs);
    double sum = V::foldlPrime(plus, 0.0, v);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdVectorFromListFoldl(benchmark::State& state) {
  const std::vector<double> xs = inputs(state.range(0));
  for (auto _ : state) {
    std::vector<double> v;
    for (double x : xs) v.push_back(x);
    double sum = 0.0;
    for (double x : v) sum = plus(sum, x);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BoxedMapFoldl(benchmark::State& state) {
  const V::Vector<double> src = V::fromList(inputs(state.range(0)));
  for (auto _ : state) {
    const V::Vector<double> m = V::map(scale, src);
    double sum = V::foldlPrime(plus, 0.0, m);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SharedPtrMapFoldl(benchmark::State& state) {
  std::vector<std::shared_ptr<double>> src;
  for (double x : inputs(state.range(0))) src.push_back(std::make_shared<double>(x));
  for (auto _ : state) {
    std::vector<std::shared_ptr<double>> m;
    m.reserve(src.size());
    for (const auto& p : src) m.push_back(std::make_shared<double>(scale(*p)));
    double sum = 0.0;
    for (const auto& p : m) sum = plus(sum, *p);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BoxedForce(benchmark::State& state) {
  const long n = state.range(0);
  const V::Vector<double> src = V::fromList(inputs(n + 2));
  const V::Vector<double> slice = V::slice(1, n, src);
  for (auto _ : state) {
    const V::Vector<double> f = V::force(slice);
    benchmark::DoNotOptimize(f.array.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdVectorCopy(benchmark::State& state) {
  const long n = state.range(0);
  const std::vector<double> src = inputs(n + 2);
  for (auto _ : state) {
    std::vector<double> f(src.begin() + 1, src.begin() + 1 + n);
    benchmark::DoNotOptimize(f.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Deferred cells freed in an order unrelated to the order they were made:
// n cells of a map, reachable only through a backpermute result, dropped.
void dropPermuted(long n) {
  std::vector<Platform::Int> perm(static_cast<std::size_t>(n));
  std::iota(perm.begin(), perm.end(), Platform::Int{0});
  std::shuffle(perm.begin(), perm.end(), std::mt19937_64(42));
  V::Vector<double> src = V::map(scale, V::fromList(inputs(n)));
  V::Vector<double> permuted = V::backpermute(src, V::fromList(perm));
  src = V::Vector<double>();
  benchmark::DoNotOptimize(V::foldlPrime(plus, 0.0, permuted));
}

double mapSum(const V::Vector<double>& src) { return V::foldlPrime(plus, 0.0, V::map(scale, src)); }

void BM_BoxedSumAfterPermutedDrop(benchmark::State& state) {
  const V::Vector<double> src = V::fromList(inputs(state.range(0)));
  dropPermuted(state.range(0));
  for (auto _ : state) state.SetIterationTime(bench::threadSeconds([&] { benchmark::DoNotOptimize(mapSum(src)); }));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same sum on a thread that has done nothing else: its second sum, so
// both sides reuse memory their thread has freed.
void BM_BoxedSumFreshThread(benchmark::State& state) {
  const V::Vector<double> src = V::fromList(inputs(state.range(0)));
  for (auto _ : state) {
    double seconds = 0;
    std::thread([&] {
      benchmark::DoNotOptimize(mapSum(src));
      seconds = bench::threadSeconds([&] { benchmark::DoNotOptimize(mapSum(src)); });
    }).join();
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

constexpr auto times = [](double x, double y) { return x * y; };
constexpr auto above = [](double x) { return x > 100.0; };
constexpr auto order = [](double x, double y) { return Platform::compare(x, y); };
constexpr auto mix = [](double x, double y, double z) { return x * y + z; };

void BM_BoxedZipWithFoldl(benchmark::State& state) {
  const V::Vector<double> a = V::fromList(inputs(state.range(0)));
  const V::Vector<double> b = V::reverse(a);
  for (auto _ : state) {
    const V::Vector<double> z = V::zipWith(times, a, b);
    double sum = V::foldlPrime(plus, 0.0, z);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdVectorZipWithFoldl(benchmark::State& state) {
  const std::vector<double> a = inputs(state.range(0));
  const std::vector<double> b(a.rbegin(), a.rend());
  for (auto _ : state) {
    std::vector<double> z(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) z[i] = times(a[i], b[i]);
    double sum = 0.0;
    for (double x : z) sum = plus(sum, x);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BoxedFilter(benchmark::State& state) {
  const V::Vector<double> a = V::fromList(inputs(state.range(0)));
  for (auto _ : state) {
    const V::Vector<double> f = V::filter(above, a);
    benchmark::DoNotOptimize(f.length);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdVectorFilter(benchmark::State& state) {
  const std::vector<double> a = inputs(state.range(0));
  for (auto _ : state) {
    std::vector<double> f;
    f.reserve(a.size());
    for (double x : a)
      if (above(x)) f.push_back(x);
    benchmark::DoNotOptimize(f.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BoxedScanlPrime(benchmark::State& state) {
  const V::Vector<double> a = V::fromList(inputs(state.range(0)));
  for (auto _ : state) {
    const V::Vector<double> s = V::scanlPrime(plus, 0.0, a);
    benchmark::DoNotOptimize(s.array.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdVectorScanl(benchmark::State& state) {
  const std::vector<double> a = inputs(state.range(0));
  for (auto _ : state) {
    std::vector<double> s(a.size() + 1);
    double acc = 0.0;
    s[0] = acc;
    for (std::size_t i = 0; i < a.size(); ++i) s[i + 1] = acc = plus(acc, a[i]);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BoxedPostscanlPrime(benchmark::State& state) {
  const V::Vector<double> a = V::fromList(inputs(state.range(0)));
  for (auto _ : state) {
    const V::Vector<double> s = V::postscanlPrime(plus, 0.0, a);
    benchmark::DoNotOptimize(s.array.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdVectorPostscanl(benchmark::State& state) {
  const std::vector<double> a = inputs(state.range(0));
  for (auto _ : state) {
    std::vector<double> s(a.size());
    double acc = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) s[i] = acc = plus(acc, a[i]);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BoxedMaximumBy(benchmark::State& state) {
  const V::Vector<double> a = V::fromList(inputs(state.range(0)));
  for (auto _ : state) {
    double m = V::maximumBy(order, a);
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdVectorMaximumBy(benchmark::State& state) {
  const std::vector<double> a = inputs(state.range(0));
  for (auto _ : state) {
    double m = a[0];
    for (std::size_t i = 1; i < a.size(); ++i)
      if (order(m, a[i]) == Platform::Ordering::LT) m = a[i];
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BoxedZipWith3Foldl(benchmark::State& state) {
  const V::Vector<double> a = V::fromList(inputs(state.range(0)));
  const V::Vector<double> b = V::reverse(a);
  const V::Vector<double> c = V::map(scale, a);
  for (auto _ : state) {
    const V::Vector<double> z = V::zipWith3(mix, a, b, c);
    double sum = V::foldlPrime(plus, 0.0, z);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SharedPtrZipWith3Foldl(benchmark::State& state) {
  std::vector<std::shared_ptr<double>> a, b, c;
  const std::vector<double> xs = inputs(state.range(0));
  for (std::size_t i = 0; i < xs.size(); ++i) {
    a.push_back(std::make_shared<double>(xs[i]));
    b.push_back(std::make_shared<double>(xs[xs.size() - 1 - i]));
    c.push_back(std::make_shared<double>(scale(xs[i])));
  }
  for (auto _ : state) {
    std::vector<std::shared_ptr<double>> z;
    z.reserve(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) z.push_back(std::make_shared<double>(mix(*a[i], *b[i], *c[i])));
    double sum = 0.0;
    for (const auto& p : z) sum = plus(sum, *p);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BoxedBind(benchmark::State& state) {
  const V::Vector<double> xs = V::fromList(inputs(1'000));
  const V::Vector<double> ys = V::fromList(inputs(1'000));
  for (auto _ : state) {
    const V::Vector<double> r = V::bind(xs, [&ys](const Platform::Lazy<double>&) { return ys; });
    benchmark::DoNotOptimize(r.array.data());
  }
  state.SetItemsProcessed(state.iterations() * 1'000'000);
}

void BM_StdVectorBind(benchmark::State& state) {
  const std::vector<double> xs = inputs(1'000);
  const std::vector<double> ys = inputs(1'000);
  for (auto _ : state) {
    std::vector<double> r;
    for (std::size_t i = 0; i < xs.size(); ++i)
      for (double y : ys) r.push_back(y);
    benchmark::DoNotOptimize(r.data());
  }
  state.SetItemsProcessed(state.iterations() * 1'000'000);
}

void BM_BoxedLiftA2(benchmark::State& state) {
  const V::Vector<double> xs = V::fromList(inputs(1'000));
  const V::Vector<double> ys = V::fromList(inputs(1'000));
  for (auto _ : state) {
    const V::Vector<double> r = V::liftA2(times, xs, ys);
    benchmark::DoNotOptimize(r.array.data());
  }
  state.SetItemsProcessed(state.iterations() * 1'000'000);
}

void BM_StdVectorLiftA2(benchmark::State& state) {
  const std::vector<double> xs = inputs(1'000);
  const std::vector<double> ys = inputs(1'000);
  for (auto _ : state) {
    std::vector<double> r;
    for (double x : xs)
      for (double y : ys) r.push_back(times(x, y));
    benchmark::DoNotOptimize(r.data());
  }
  state.SetItemsProcessed(state.iterations() * 1'000'000);
}

// ---------------------------------------------------------------------------
// Reads of evaluated elements: the boxed array (elements made by fromList,
// so evaluated) against std::vector<double>. Inputs are made once per size.

// A double in a record of the size of a two-word handle.
struct Record16 {
  double value;
  std::uint64_t tag;
};
double valueOf(double x) { return x; }
double valueOf(const Record16& r) { return r.value; }
template <class E>
E holding(double x) {
  if constexpr (std::is_same_v<E, double>)
    return x;
  else
    return E{x, 0};
}

template <class E = double>
const std::vector<E>& plainInput(long n) {
  static std::map<long, std::vector<E>> made;
  auto it = made.find(n);
  if (it == made.end()) {
    std::vector<E> v;
    for (double x : inputs(n)) v.push_back(holding<E>(x));
    it = made.emplace(n, std::move(v)).first;
  }
  return it->second;
}
const V::Vector<double>& boxedInput(long n) {
  static std::map<long, V::Vector<double>> made;
  auto it = made.find(n);
  if (it == made.end()) it = made.emplace(n, V::fromList(plainInput(n))).first;
  return it->second;
}
constexpr long kChunk = 100;
std::vector<V::Vector<double>> boxedChunks(long n) {
  std::vector<V::Vector<double>> out;
  const V::Vector<double>& v = boxedInput(n);
  for (long i = 0; i < n; i += kChunk) out.push_back(V::force(V::slice(i, std::min(kChunk, n - i), v)));
  return out;
}
template <class E>
std::vector<std::vector<E>> plainChunks(long n) {
  std::vector<std::vector<E>> out;
  const std::vector<E>& v = plainInput<E>(n);
  for (long i = 0; i < n; i += kChunk) out.emplace_back(v.begin() + i, v.begin() + std::min(n, i + kChunk));
  return out;
}
std::vector<Platform::Int> reversing(long n) {
  std::vector<Platform::Int> is(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) is[static_cast<std::size_t>(i)] = n - 1 - i;
  return is;
}

enum class Read { Sum, Maximum, Filter, Reverse, Concat, Backpermute, Foldl };

// The bytes a row must read and write per input element, with elements of
// `elem` bytes and positions of `index` bytes: where the rows are bound by
// memory, the ratio of two rows' figures is the floor of their time ratio
// (neither counts the lines a write first reads into cache).
template <Read R>
double bytesPerElement(double elem, double index, long n) {
  if constexpr (R == Read::Filter) {
    long kept = 0;
    for (double x : plainInput(n)) kept += above(x) ? 1 : 0;
    return elem + elem * static_cast<double>(kept) / static_cast<double>(n);
  }
  if constexpr (R == Read::Reverse || R == Read::Concat) return 2 * elem;
  if constexpr (R == Read::Backpermute) return index + 2 * elem;
  return elem;
}

template <Read R>
void BM_BoxedEvaluated(benchmark::State& state) {
  const long n = state.range(0);
  const V::Vector<double>& v = boxedInput(n);
  const std::vector<V::Vector<double>> chunks = R == Read::Concat ? boxedChunks(n) : std::vector<V::Vector<double>>{};
  const V::Vector<Platform::Int> is = V::fromList(R == Read::Backpermute ? reversing(n) : std::vector<Platform::Int>{});
  const BusyThread busy(state.range(1) != 0);
  for (auto _ : state) {
    if constexpr (R == Read::Sum) benchmark::DoNotOptimize(V::sum(v));
    if constexpr (R == Read::Maximum) benchmark::DoNotOptimize(V::maximum(v));
    if constexpr (R == Read::Filter) benchmark::DoNotOptimize(V::filter(above, v).length);
    if constexpr (R == Read::Reverse) benchmark::DoNotOptimize(V::reverse(v).array.data());
    if constexpr (R == Read::Concat) benchmark::DoNotOptimize(V::concat(chunks).array.data());
    if constexpr (R == Read::Backpermute) benchmark::DoNotOptimize(V::backpermute(v, is).array.data());
    if constexpr (R == Read::Foldl) benchmark::DoNotOptimize(V::foldlPrime(plus, 0.0, v));
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["bytes"] = bytesPerElement<R>(sizeof(Platform::Lazy<double>), sizeof(Platform::Lazy<Platform::Int>), n);
}

template <Read R, class E = double>
void BM_StdVectorEvaluated(benchmark::State& state) {
  const long n = state.range(0);
  const std::vector<E>& v = plainInput<E>(n);
  const std::size_t m = v.size();
  const std::vector<std::vector<E>> chunks = R == Read::Concat ? plainChunks<E>(n) : std::vector<std::vector<E>>{};
  const std::vector<Platform::Int> is = R == Read::Backpermute ? reversing(n) : std::vector<Platform::Int>{};
  const BusyThread busy(state.range(1) != 0);
  for (auto _ : state) {
    if constexpr (R == Read::Sum || R == Read::Foldl) {
      double s = 0.0;
      for (double x : v) s = plus(s, x);
      benchmark::DoNotOptimize(s);
    }
    if constexpr (R == Read::Maximum) {
      double b = v[0];
      for (std::size_t i = 1; i < m; ++i) b = v[i] > b ? v[i] : b;
      benchmark::DoNotOptimize(b);
    }
    if constexpr (R == Read::Filter) {
      std::vector<E> f;
      f.reserve(m);
      for (const E& x : v)
        if (above(valueOf(x))) f.push_back(x);
      benchmark::DoNotOptimize(f.data());
    }
    if constexpr (R == Read::Reverse) {
      std::vector<E> r(v.rbegin(), v.rend());
      benchmark::DoNotOptimize(r.data());
    }
    if constexpr (R == Read::Concat) bench::handConcat(chunks);
    if constexpr (R == Read::Backpermute) {
      std::vector<E> r(is.size());
      for (std::size_t p = 0; p < is.size(); ++p) r[p] = v[static_cast<std::size_t>(is[p])];
      benchmark::DoNotOptimize(r.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["bytes"] = bytesPerElement<R>(sizeof(E), sizeof(Platform::Int), n);
}

}  // namespace

BENCHMARK(BM_BoxedBind);
BENCHMARK(BM_StdVectorBind);
BENCHMARK(BM_BoxedLiftA2);
BENCHMARK(BM_StdVectorLiftA2);
BENCHMARK(BM_BoxedZipWithFoldl)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_StdVectorZipWithFoldl)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_BoxedFilter)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_StdVectorFilter)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_BoxedScanlPrime)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_StdVectorScanl)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_BoxedPostscanlPrime)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_StdVectorPostscanl)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_BoxedMaximumBy)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_StdVectorMaximumBy)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_BoxedZipWith3Foldl)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_SharedPtrZipWith3Foldl)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_BoxedFromListFoldl)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_StdVectorFromListFoldl)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_BoxedMapFoldl)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_SharedPtrMapFoldl)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_BoxedForce)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_StdVectorCopy)->Arg(1'000)->Arg(1'000'000);
// Timed by the working thread's CPU clock: the fresh-thread side works on
// another thread.
BENCHMARK(BM_BoxedSumAfterPermutedDrop)->Arg(1'000'000)->Arg(10'000'000)->UseManualTime();
BENCHMARK(BM_BoxedSumFreshThread)->Arg(1'000'000)->Arg(10'000'000)->UseManualTime();
BENCHMARK_TEMPLATE(BM_BoxedEvaluated, Read::Sum)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_StdVectorEvaluated, Read::Sum)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_BoxedEvaluated, Read::Maximum)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_StdVectorEvaluated, Read::Maximum)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_BoxedEvaluated, Read::Filter)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_StdVectorEvaluated, Read::Filter)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_StdVectorEvaluated, Read::Filter, Record16)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_BoxedEvaluated, Read::Reverse)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_StdVectorEvaluated, Read::Reverse)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_StdVectorEvaluated, Read::Reverse, Record16)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_BoxedEvaluated, Read::Concat)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_StdVectorEvaluated, Read::Concat)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_StdVectorEvaluated, Read::Concat, Record16)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_BoxedEvaluated, Read::Backpermute)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_StdVectorEvaluated, Read::Backpermute)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_StdVectorEvaluated, Read::Backpermute, Record16)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_BoxedEvaluated, Read::Foldl)->Apply(bench::sizesAndLoad);
BENCHMARK_TEMPLATE(BM_StdVectorEvaluated, Read::Foldl)->Apply(bench::sizesAndLoad);
