// Primitive arrays of doubles at 10^3 and 10^7 elements: replicate, map,
// imap, fromList, sum and copies, against the same work written by hand.
// Every side allocates its result: the hand loops write into a fresh
// new double[n] (uninitialised, as the family's allocation is), replicate
// into a std::vector(n, x), fromList pushes into a growing std::vector, and
// the copies are new[] + memcpy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <Data/Vector/Primitive.hpp>
#include <Data/Vector/Primitive/Mutable.hpp>

#include "Inputs.hpp"

namespace P = Data::Vector::Primitive;
using Platform::Int;

namespace primitive_bench {

// Element i is (i % 997) * 0.25, so values run from 0 to 249 and repeat every 997 elements; for
// example, i = 998 gives 1 * 0.25 = 0.25. Each row builds this input before its timed loop, so
// generating it is never timed.
P::Vector<double> inputs(Int n) {
  return P::generate(n, [](Int i) { return static_cast<double>(i % 997) * 0.25; });
}
// The std::vector that both fromList rows read. It is made once per row, outside the timed loop,
// so both sides copy the same source.
std::vector<double> inputList(Int n) { return bench::repeating(n, 997, 0.25); }

// Each iteration makes and frees a whole array. DoNotOptimize on its data pointer and
// ClobberMemory stop the compiler from dropping the writes as dead stores.
void BM_PrimitiveReplicate(benchmark::State& state) {
  for (auto _ : state) {
    P::Vector<double> w = P::replicate(state.range(0), 1.5);
    benchmark::DoNotOptimize(w.data());
    benchmark::ClobberMemory();
  }
  // Items are elements written. At the 10^7 argument, each iteration counts 10^7 items, which puts
  // the family and hand rows on one scale.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_HandReplicate(benchmark::State& state) {
  for (auto _ : state) {
    // The fill constructor writes all n elements as 1.5, the same count the family's replicate
    // produces, so both sides allocate and fill n doubles.
    std::vector<double> w(static_cast<std::size_t>(state.range(0)), 1.5);
    benchmark::DoNotOptimize(w.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The family's build of a fresh array from the inputs, build(v), timed.
template <class Build>
void timeFamilyBuild(benchmark::State& state, Build build) {
  // The input is made once, before timing. build must return a fresh array on each call; the timed
  // cost is that allocation plus the writes.
  const P::Vector<double> v = inputs(state.range(0));
  for (auto _ : state) {
    P::Vector<double> w = build(v);
    benchmark::DoNotOptimize(w.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The same by hand: a fresh new double[n] whose element i is f(i, in[i]).
template <class F>
void timeHandBuild(benchmark::State& state, F f) {
  const P::Vector<double> v = inputs(state.range(0));
  const Int n = v.length();
  const double* in = v.data();
  for (auto _ : state) {
    // new double[n] leaves the storage uninitialised, so the loop below makes the only write to
    // each element. unique_ptr frees it at the end of the iteration, giving one allocation and one
    // free per iteration, as on the family side.
    std::unique_ptr<double[]> out(new double[static_cast<std::size_t>(n)]);
    double* o = out.get();
    // f receives both the index and the element. The map row ignores the index and the imap row
    // uses it, so one helper serves both.
    for (Int i = 0; i < n; ++i) o[i] = f(i, in[i]);
    benchmark::DoNotOptimize(o);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_PrimitiveMap(benchmark::State& state) {
  // Each element becomes 1.5x + 1; for example, x = 0.75 gives 2.125.
  timeFamilyBuild(state, [](const auto& v) { return P::map([](double x) { return x * 1.5 + 1.0; }, v); });
}
void BM_HandMap(benchmark::State& state) {
  timeHandBuild(state, [](Int, double x) { return x * 1.5 + 1.0; });
}

void BM_PrimitiveImap(benchmark::State& state) {
  timeFamilyBuild(state, [](const auto& v) {
    // The index is added after scaling: i = 2, x = 0.5 gives 0.75 + 2 = 2.75.
    return P::imap([](Int i, double x) { return x * 1.5 + static_cast<double>(i); }, v);
  });
}
void BM_HandImap(benchmark::State& state) {
  // This is the same function as the family's imap, so both rows write identical elements.
  timeHandBuild(state, [](Int i, double x) { return x * 1.5 + static_cast<double>(i); });
}

void BM_PrimitiveFromList(benchmark::State& state) {
  const std::vector<double> xs = inputList(state.range(0));
  for (auto _ : state) {
    P::Vector<double> w = P::fromList(xs);
    benchmark::DoNotOptimize(w.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_HandFromList(benchmark::State& state) {
  const std::vector<double> xs = inputList(state.range(0));
  for (auto _ : state) {
    // There is no reserve, so the vector grows by reallocating and copying as it fills. Those
    // reallocations are part of the timed cost of this row.
    std::vector<double> w;
    for (double x : xs) w.push_back(x);
    benchmark::DoNotOptimize(w.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PrimitiveSum(benchmark::State& state) {
  // A sum allocates nothing, so this row and its hand twin measure only the read and add over n
  // doubles.
  const P::Vector<double> v = inputs(state.range(0));
  for (auto _ : state) {
    double s = P::sum(v);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_HandSum(benchmark::State& state) {
  const P::Vector<double> v = inputs(state.range(0));
  const Int n = v.length();
  const double* in = v.data();
  for (auto _ : state) {
    double s = 0.0;
    // This is one running sum from left to right, so the additions stay in a single dependent
    // chain in order.
    for (Int i = 0; i < n; ++i) s += in[i];
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// force: a fresh array and one block copy.
void BM_PrimitiveForce(benchmark::State& state) {
  // force makes a fresh array and copies every element into it.
  const P::Vector<double> v = inputs(state.range(0));
  for (auto _ : state) {
    P::Vector<double> w = P::force(v);
    benchmark::DoNotOptimize(w.data());
    benchmark::ClobberMemory();
  }
  // Bytes are n * 8 (the size of a double); at 10^7 that is 8 * 10^7 bytes per iteration, matching
  // the hand memcpy row.
  state.SetBytesProcessed(state.iterations() * state.range(0) * 8);
}
void BM_HandMemcpy(benchmark::State& state) {
  const P::Vector<double> v = inputs(state.range(0));
  // The byte count for memcpy: length times 8, the size of a double.
  const auto bytes = static_cast<std::size_t>(v.length()) * 8;
  for (auto _ : state) {
    std::unique_ptr<double[]> out(new double[static_cast<std::size_t>(v.length())]);
    std::memcpy(out.get(), v.data(), bytes);
    benchmark::DoNotOptimize(out.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 8);
}


// Registers each row at 10^3 and 10^7 elements and reports it in microseconds.
#define PRIMITIVE_BENCH(name) BENCHMARK(name)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond)
PRIMITIVE_BENCH(BM_PrimitiveReplicate);
PRIMITIVE_BENCH(BM_HandReplicate);
PRIMITIVE_BENCH(BM_PrimitiveMap);
PRIMITIVE_BENCH(BM_HandMap);
PRIMITIVE_BENCH(BM_PrimitiveImap);
PRIMITIVE_BENCH(BM_HandImap);
PRIMITIVE_BENCH(BM_PrimitiveFromList);
PRIMITIVE_BENCH(BM_HandFromList);
PRIMITIVE_BENCH(BM_PrimitiveSum);
PRIMITIVE_BENCH(BM_HandSum);
PRIMITIVE_BENCH(BM_PrimitiveForce);
PRIMITIVE_BENCH(BM_HandMemcpy);

// ===========================================================================
// Selections, zips, scans, extremes, searches, permutations, updates and block
// copies over int32_t and double, each against the hand loop or <algorithm>
// call that does the same work. Results go to a fresh new T[] on the hand
// side, as the family allocates uninitialised storage for its own.


namespace PM = Data::Vector::Primitive::Mutable;

// (i * 7919) % 1009 as T: values that repeat, the largest (1008) many times.
template <class T>
P::Vector<T> spread(Int n) {
  // Values lie in 0..1008; for example, i = 1 gives 7919 % 1009 = 856, and i = 2 gives 15838 %
  // 1009 = 703.
  return P::generate(n, [](Int i) { return static_cast<T>((i * 7919) % 1009); });
}
template <class T>
std::unique_ptr<T[]> fresh(Int n) {
  // For int32_t and double, new T[n] leaves the elements uninitialised. The unique_ptr frees the
  // block when it goes out of scope, once per iteration.
  return std::unique_ptr<T[]>(new T[static_cast<std::size_t>(n)]);
}
// n positions of an array of n, scattered: (k * 40503) % n.
P::Vector<Int> scattered(Int n) {
  // The product is taken in uint64_t, so k * 40503 cannot overflow at these sizes (10^7 * 40503 is
  // about 4e11). 40503 = 3 * 23 * 587 shares no factor with 1000 or 10^7, so at both registered
  // sizes the positions form a permutation of 0..n-1. For example, at n = 1000, k = 1 gives 503
  // and k = 2 gives 6.
  return P::generate(n, [n](Int k) { return static_cast<Int>((static_cast<std::uint64_t>(k) * 40503u) % static_cast<std::uint64_t>(n)); });
}
template <class R>
void keep(const R& r) {
  // DoNotOptimize marks the value as used, and ClobberMemory makes any writes behind a pointer
  // count as observed, so the work that made r cannot be removed.
  benchmark::DoNotOptimize(r);
  benchmark::ClobberMemory();
}

template <class T>
void BM_PrimitiveFilter(benchmark::State& state) {
  const P::Vector<T> v = spread<T>(state.range(0));
  // x < 505 keeps the values 0..504, which is 505 of the 1009 possible, so about half of the
  // elements survive and the result has about n/2 elements.
  for (auto _ : state) keep(P::filter([](T x) { return x < T(505); }, v).data());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
template <class T>
void BM_HandFilter(benchmark::State& state) {
  const P::Vector<T> v = spread<T>(state.range(0));
  const Int n = v.length();
  const T* in = v.data();
  for (auto _ : state) {
    // n elements is an upper bound on what the filter can keep, so the output is sized once and
    // never grows.
    auto out = fresh<T>(n);
    T* o = out.get();
    Int j = 0;
    for (Int i = 0; i < n; ++i)
      if (in[i] < T(505)) o[j++] = in[i];
    keep(o);
    // j, the count kept, is also marked as used, so the compare-and-store loop cannot be reduced
    // to nothing.
    keep(j);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

template <class T>
void BM_PrimitiveZipWith3(benchmark::State& state) {
  const P::Vector<T> a = spread<T>(state.range(0));
  // b is a reversed and c is a shifted up by one. The largest x + y * z is 1008 + 1008 * 1009,
  // about 10^6, which fits int32_t.
  const P::Vector<T> b = P::reverse(a);
  const P::Vector<T> c = P::map([](T x) { return x + T(1); }, a);
  for (auto _ : state) keep(P::zipWith3([](T x, T y, T z) { return x + y * z; }, a, b, c).data());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
template <class T>
void BM_HandZipWith3(benchmark::State& state) {
  const P::Vector<T> a = spread<T>(state.range(0));
  const P::Vector<T> b = P::reverse(a);
  const P::Vector<T> c = P::map([](T x) { return x + T(1); }, a);
  const Int n = a.length();
  const T *x = a.data(), *y = b.data(), *z = c.data();
  for (auto _ : state) {
    auto out = fresh<T>(n);
    T* o = out.get();
    for (Int i = 0; i < n; ++i) o[i] = x[i] + y[i] * z[i];
    keep(o);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

template <class T>
void BM_PrimitiveScanlPrime(benchmark::State& state) {
  const P::Vector<T> v = spread<T>(state.range(0));
  // The result holds n + 1 elements, starting with the initial 0; for example, [3, 4] gives [0, 3,
  // 7].
  for (auto _ : state) keep(P::scanlPrime([](T acc, T x) { return acc + x; }, T(0), v).data());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
template <class T>
void BM_HandScanlPrime(benchmark::State& state) {
  const P::Vector<T> v = spread<T>(state.range(0));
  const Int n = v.length();
  const T* in = v.data();
  for (auto _ : state) {
    // The hand result needs n + 1 slots because position 0 holds the starting value, and element
    // i's running sum goes to position i + 1.
    auto out = fresh<T>(n + 1);
    T* o = out.get();
    T acc = T(0);
    o[0] = acc;
    for (Int i = 0; i < n; ++i) o[i + 1] = acc = acc + in[i];
    keep(o);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

template <class T>
void BM_PrimitiveMaximum(benchmark::State& state) {
  const P::Vector<T> v = spread<T>(state.range(0));
  for (auto _ : state) keep(P::maximum(v));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
template <class T>
void BM_HandMaximum(benchmark::State& state) {
  const P::Vector<T> v = spread<T>(state.range(0));
  const Int n = v.length();
  const T* in = v.data();
  for (auto _ : state) {
    // Reading in[0] needs n >= 1. Both registered sizes meet this.
    T m = in[0];
    // With <=, a later element equal to the current maximum replaces it. For the value this
    // changes nothing, since 1008 repeats.
    for (Int i = 1; i < n; ++i) m = m <= in[i] ? in[i] : m;
    keep(m);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

template <class T>
void BM_PrimitiveMaxIndex(benchmark::State& state) {
  const P::Vector<T> v = spread<T>(state.range(0));
  for (auto _ : state) keep(P::maxIndex(v));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
template <class T>
void BM_StdMaxElement(benchmark::State& state) {
  const P::Vector<T> pv = spread<T>(state.range(0));
  // The input is copied into a std::vector outside the timed loop, so std::max_element scans an
  // ordinary contiguous range of the same values.
  const std::vector<T> v(pv.data(), pv.data() + pv.length());
  // std::max_element returns the first position holding the largest value. Since 1008 occurs many
  // times, the position depends on the tie rule, while both rows still scan all n elements.
  for (auto _ : state) keep(std::max_element(v.begin(), v.end()) - v.begin());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The one element equal to -1 is the last.
template <class T>
P::Vector<T> lastIsMinusOne(Int n) {
  // Every other value is at least 0, so the only match is at n - 1 and a search must read all n
  // elements before it finds it.
  return P::generate(n, [n](Int i) { return i == n - 1 ? T(-1) : static_cast<T>((i * 7919) % 1009); });
}
template <class T>
void BM_PrimitiveElemIndex(benchmark::State& state) {
  const P::Vector<T> v = lastIsMinusOne<T>(state.range(0));
  for (auto _ : state) keep(P::elemIndex(T(-1), v));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
template <class T>
void BM_StdFind(benchmark::State& state) {
  const P::Vector<T> pv = lastIsMinusOne<T>(state.range(0));
  const std::vector<T> v(pv.data(), pv.data() + pv.length());
  // std::find stops at the one -1, at position n - 1. The subtraction turns the iterator into that
  // index.
  for (auto _ : state) keep(std::find(v.begin(), v.end(), T(-1)) - v.begin());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class T>
void BM_PrimitiveBackpermute(benchmark::State& state) {
  const P::Vector<T> v = spread<T>(state.range(0));
  const P::Vector<Int> is = scattered(state.range(0));
  // Element k of the result is v[is[k]], the same rule the hand loop writes out.
  for (auto _ : state) keep(P::backpermute(v, is).data());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
template <class T>
void BM_HandBackpermute(benchmark::State& state) {
  const P::Vector<T> pv = spread<T>(state.range(0));
  const P::Vector<Int> pis = scattered(state.range(0));
  const Int n = pv.length();
  const T* in = pv.data();
  const Int* is = pis.data();
  for (auto _ : state) {
    auto out = fresh<T>(n);
    T* o = out.get();
    for (Int k = 0; k < n; ++k) {
      // One unsigned compare rejects both negative indices and indices >= n. Each read is
      // bounds-checked before it happens, and the program aborts on a bad index.
      if (static_cast<std::uint64_t>(is[k]) >= static_cast<std::uint64_t>(n)) std::abort();
      o[k] = in[is[k]];
    }
    keep(o);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

template <class T>
void BM_PrimitiveReverse(benchmark::State& state) {
  const P::Vector<T> v = spread<T>(state.range(0));
  for (auto _ : state) keep(P::reverse(v).data());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
template <class T>
void BM_StdReverseCopy(benchmark::State& state) {
  const P::Vector<T> v = spread<T>(state.range(0));
  const Int n = v.length();
  for (auto _ : state) {
    auto out = fresh<T>(n);
    // std::reverse_copy writes the input backwards into a fresh block, so this row also allocates
    // its result on each iteration.
    std::reverse_copy(v.data(), v.data() + n, out.get());
    keep(out.get());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// update_ with n/8 scattered positions: a copy of the array, then the writes.
template <class T>
void BM_PrimitiveUpdate(benchmark::State& state) {
  const P::Vector<T> v = spread<T>(state.range(0));
  // At n = 1000, take keeps the first 125 scattered positions; xs is the first 125 elements of v,
  // giving one value per position.
  const P::Vector<Int> is = P::take(state.range(0) / 8, scattered(state.range(0)));
  const P::Vector<T> xs = P::take(state.range(0) / 8, v);
  for (auto _ : state) keep(P::update_(v, is, xs).data());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
template <class T>
void BM_HandUpdate(benchmark::State& state) {
  const P::Vector<T> pv = spread<T>(state.range(0));
  const P::Vector<Int> pis = scattered(state.range(0));
  // m = n / 8 writes: 125 at 10^3 and 1,250,000 at 10^7.
  const Int n = pv.length(), m = n / 8;
  const T* in = pv.data();
  const Int* is = pis.data();
  for (auto _ : state) {
    auto out = fresh<T>(n);
    T* o = out.get();
    // The whole input is copied first, so unwritten positions keep their old values; the m
    // scattered writes then follow, matching update_.
    std::memcpy(o, in, static_cast<std::size_t>(n) * sizeof(T));
    for (Int k = 0; k < m; ++k) {
      if (static_cast<std::uint64_t>(is[k]) >= static_cast<std::uint64_t>(n)) std::abort();
      // in[k] for k < m is exactly xs[k] on the family side, because xs is the first n/8 elements
      // of v.
      o[is[k]] = in[k];
    }
    keep(o);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Block copies between two arrays allocated outside the loop.
template <class T>
void BM_PrimitiveMutableCopy(benchmark::State& state) {
  // Both arrays exist before timing, so each iteration copies n elements without allocating.
  const PM::MVector<T> src = PM::replicate(state.range(0), T(3));
  const PM::MVector<T> dst = PM::new_<T>(state.range(0));
  for (auto _ : state) {
    PM::copy(dst, src);
    keep(dst.data());
  }
  // Bytes per iteration are n * sizeof(T): 4 bytes per element for int32_t and 8 for double.
  state.SetBytesProcessed(state.iterations() * state.range(0) * static_cast<Int>(sizeof(T)));
}
template <class T>
void BM_HandMemcpyBetween(benchmark::State& state) {
  const Int n = state.range(0);
  std::vector<T> src(static_cast<std::size_t>(n), T(3)), dst(static_cast<std::size_t>(n));
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), static_cast<std::size_t>(n) * sizeof(T));
    keep(dst.data());
  }
  state.SetBytesProcessed(state.iterations() * n * static_cast<Int>(sizeof(T)));
}
// A move by one element inside one array.
template <class T>
void BM_PrimitiveMutableMove(benchmark::State& state) {
  const Int n = state.range(0);
  // The array has n + 1 elements, and from = [0, n) and to = [1, n + 1) overlap in n - 1 of them.
  // The move has to read each element before it is overwritten; for example, n = 3 turns [a, b, c,
  // d] into [a, a, b, c].
  const PM::MVector<T> all = PM::replicate(n + 1, T(3));
  const PM::MVector<T> from = PM::slice(0, n, all), to = PM::slice(1, n, all);
  for (auto _ : state) {
    PM::move(to, from);
    keep(all.data());
  }
  state.SetBytesProcessed(state.iterations() * n * static_cast<Int>(sizeof(T)));
}
template <class T>
void BM_HandMemmove(benchmark::State& state) {
  const Int n = state.range(0);
  std::vector<T> all(static_cast<std::size_t>(n + 1), T(3));
  for (auto _ : state) {
    // memmove allows overlapping ranges, which this shift by one element needs, just as the
    // family's move does.
    std::memmove(all.data() + 1, all.data(), static_cast<std::size_t>(n) * sizeof(T));
    keep(all.data());
  }
  state.SetBytesProcessed(state.iterations() * n * static_cast<Int>(sizeof(T)));
}


// Registers each template at both int32_t and double, each at 10^3 and 10^7 elements, reported in
// microseconds.
#define PRIMITIVE_BENCH_T(name)                                                                       \
  BENCHMARK_TEMPLATE(name, std::int32_t)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond); \
  BENCHMARK_TEMPLATE(name, double)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond)
PRIMITIVE_BENCH_T(BM_PrimitiveFilter);
PRIMITIVE_BENCH_T(BM_HandFilter);
PRIMITIVE_BENCH_T(BM_PrimitiveZipWith3);
PRIMITIVE_BENCH_T(BM_HandZipWith3);
PRIMITIVE_BENCH_T(BM_PrimitiveScanlPrime);
PRIMITIVE_BENCH_T(BM_HandScanlPrime);
PRIMITIVE_BENCH_T(BM_PrimitiveMaximum);
PRIMITIVE_BENCH_T(BM_HandMaximum);
PRIMITIVE_BENCH_T(BM_PrimitiveMaxIndex);
PRIMITIVE_BENCH_T(BM_StdMaxElement);
PRIMITIVE_BENCH_T(BM_PrimitiveElemIndex);
PRIMITIVE_BENCH_T(BM_StdFind);
PRIMITIVE_BENCH_T(BM_PrimitiveBackpermute);
PRIMITIVE_BENCH_T(BM_HandBackpermute);
PRIMITIVE_BENCH_T(BM_PrimitiveReverse);
PRIMITIVE_BENCH_T(BM_StdReverseCopy);
PRIMITIVE_BENCH_T(BM_PrimitiveUpdate);
PRIMITIVE_BENCH_T(BM_HandUpdate);
PRIMITIVE_BENCH_T(BM_PrimitiveMutableCopy);
PRIMITIVE_BENCH_T(BM_HandMemcpyBetween);
PRIMITIVE_BENCH_T(BM_PrimitiveMutableMove);
PRIMITIVE_BENCH_T(BM_HandMemmove);

}  // namespace primitive_bench
