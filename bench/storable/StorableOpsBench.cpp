// Foreign-memory operations over float and double at 10^3 and 10^7
// elements, each against the same work written by hand over raw pointers in
// the same run: filter, zipWith, scanl', maximum, unsafeCast then sum, and
// wrapping a caller's buffer and handing it back against doing nothing. The
// hand loops allocate their outputs as the family does (one pinned block from
// the family's allocator) and compute the same results (the same order of
// additions, the same rule for ties and NaNs in maximum).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include <Data/Vector/Storable.hpp>
#include <Foreign/ForeignPtr.hpp>

namespace S = Data::Vector::Storable;
using Platform::Int;

namespace {

template <class T>
S::Vector<T> inputs(Int n, int salt = 0) {
  return S::generate<T>(n, [salt](Int i) { return static_cast<T>((i * 7 + salt) % 997) * static_cast<T>(0.25); });
}

template <class T>
Foreign::ForeignPtr<T> block(Int n) {
  return Foreign::mallocPlainForeignPtrAlignedBytes<T>(n * static_cast<Int>(sizeof(T)), alignof(T));
}

void items(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---------------------------------------------------------------------------
// filter: the elements above the middle of the range (about half).

template <class T>
constexpr T cut = static_cast<T>(124.5);

template <class T>
void BM_StorableFilter(benchmark::State& state) {
  const auto v = inputs<T>(state.range(0));
  for (auto _ : state) {
    auto w = S::filter([](T x) { return x > cut<T>; }, v);
    benchmark::DoNotOptimize(w.ptr.bytes());
    benchmark::ClobberMemory();
  }
  items(state);
}

template <class T>
void BM_RawFilter(benchmark::State& state) {
  const auto v = inputs<T>(state.range(0));
  const Int n = v.length;
  const T* in = v.ptr.get();
  for (auto _ : state) {
    auto out = block<T>(n);
    T* o = out.ptr.get();
    Int k = 0;
    for (Int i = 0; i < n; ++i)
      if (in[i] > cut<T>) o[k++] = in[i];
    benchmark::DoNotOptimize(out.ptr.bytes());
    benchmark::DoNotOptimize(k);
    benchmark::ClobberMemory();
  }
  items(state);
}

// ---------------------------------------------------------------------------
// zipWith (+).

template <class T>
void BM_StorableZipWith(benchmark::State& state) {
  const auto a = inputs<T>(state.range(0));
  const auto b = inputs<T>(state.range(0), 3);
  for (auto _ : state) {
    auto w = S::zipWith([](T x, T y) { return x + y; }, a, b);
    benchmark::DoNotOptimize(w.ptr.bytes());
    benchmark::ClobberMemory();
  }
  items(state);
}

template <class T>
void BM_RawZipWith(benchmark::State& state) {
  const auto a = inputs<T>(state.range(0));
  const auto b = inputs<T>(state.range(0), 3);
  const Int n = a.length;
  const T* x = a.ptr.get();
  const T* y = b.ptr.get();
  for (auto _ : state) {
    auto out = block<T>(n);
    T* o = out.ptr.get();
    for (Int i = 0; i < n; ++i) o[i] = x[i] + y[i];
    benchmark::DoNotOptimize(out.ptr.bytes());
    benchmark::ClobberMemory();
  }
  items(state);
}

// ---------------------------------------------------------------------------
// scanl' (+) 0: n + 1 running sums.

template <class T>
void BM_StorableScanlPrime(benchmark::State& state) {
  const auto v = inputs<T>(state.range(0));
  for (auto _ : state) {
    auto w = S::scanlPrime([](T acc, T x) { return acc + x; }, T{0}, v);
    benchmark::DoNotOptimize(w.ptr.bytes());
    benchmark::ClobberMemory();
  }
  items(state);
}

template <class T>
void BM_RawScanlPrime(benchmark::State& state) {
  const auto v = inputs<T>(state.range(0));
  const Int n = v.length;
  const T* in = v.ptr.get();
  for (auto _ : state) {
    auto out = block<T>(n + 1);
    T* o = out.ptr.get();
    T acc{0};
    o[0] = acc;
    for (Int i = 0; i < n; ++i) o[i + 1] = acc = acc + in[i];
    benchmark::DoNotOptimize(out.ptr.bytes());
    benchmark::ClobberMemory();
  }
  items(state);
}

// ---------------------------------------------------------------------------
// maximum: max x y is y when x <= y.

template <class T>
void BM_StorableMaximum(benchmark::State& state) {
  const auto v = inputs<T>(state.range(0));
  for (auto _ : state) {
    T m = S::maximum(v);
    benchmark::DoNotOptimize(m);
  }
  items(state);
}

template <class T>
void BM_RawMaximum(benchmark::State& state) {
  const auto v = inputs<T>(state.range(0));
  const Int n = v.length;
  const T* in = v.ptr.get();
  for (auto _ : state) {
    T m = in[0];
    for (Int i = 1; i < n; ++i) m = m <= in[i] ? in[i] : m;
    benchmark::DoNotOptimize(m);
  }
  items(state);
}

// ---------------------------------------------------------------------------
// unsafeCast then sum: bytes read as elements, summed left to right.

template <class T>
S::Vector<std::uint8_t> bytesOf(Int n) {
  const auto v = inputs<T>(n);
  return S::unsafeCast<std::uint8_t>(v);
}

template <class T>
void BM_StorableCastSum(benchmark::State& state) {
  const auto bytes = bytesOf<T>(state.range(0));
  for (auto _ : state) {
    T s = S::sum(S::unsafeCast<T>(bytes));
    benchmark::DoNotOptimize(s);
  }
  items(state);
}

template <class T>
void BM_RawCastSum(benchmark::State& state) {
  const auto bytes = bytesOf<T>(state.range(0));
  const Int n = bytes.length / static_cast<Int>(sizeof(T));
  const T* in = reinterpret_cast<const T*>(bytes.ptr.get());
  for (auto _ : state) {
    T s{0};
    for (Int i = 0; i < n; ++i) s += in[i];
    benchmark::DoNotOptimize(s);
  }
  items(state);
}

// ---------------------------------------------------------------------------
// A caller's buffer wrapped as an array and handed back, against doing
// nothing with it.

template <class T>
void BM_StorableWrapAndHandBack(benchmark::State& state) {
  const Int n = state.range(0);
  Foreign::ForeignPtr<T> mine = block<T>(n);
  for (auto _ : state) {
    S::Vector<T> v = S::unsafeFromForeignPtr0(std::move(mine), n);
    auto back = S::unsafeToForeignPtr0(std::move(v));
    mine = std::move(back.first);
    benchmark::DoNotOptimize(mine.ptr.bytes());
    benchmark::DoNotOptimize(back.second);
  }
  items(state);
}

template <class T>
void BM_RawNothing(benchmark::State& state) {
  Int n = state.range(0);
  Foreign::ForeignPtr<T> mine = block<T>(n);
  for (auto _ : state) {
    benchmark::DoNotOptimize(mine.ptr.bytes());
    benchmark::DoNotOptimize(n);
  }
  items(state);
}

}  // namespace

#define STORABLE_PAIR(name)                                                                          \
  BENCHMARK(BM_Storable##name<float>)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);  \
  BENCHMARK(BM_Raw##name<float>)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);       \
  BENCHMARK(BM_Storable##name<double>)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond); \
  BENCHMARK(BM_Raw##name<double>)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

STORABLE_PAIR(Filter)
STORABLE_PAIR(ZipWith)
STORABLE_PAIR(ScanlPrime)
STORABLE_PAIR(Maximum)
STORABLE_PAIR(CastSum)

BENCHMARK(BM_StorableWrapAndHandBack<float>)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RawNothing<float>)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_StorableWrapAndHandBack<double>)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RawNothing<double>)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kNanosecond);
