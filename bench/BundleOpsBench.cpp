// Zips, a scan, a filter and an enumeration over bundles of 10^7 doubles in
// the identity context, each summed, against the same loop written by hand.
#include <benchmark/benchmark.h>

#include <vector>

#include <Data/Vector/Fusion/Bundle/Monadic.hpp>

#include "Inputs.hpp"
#include "Recording.hpp"

namespace B = Data::Vector::Fusion::Bundle::Monadic;
using Platform::Id;

namespace bundle_ops_bench {

// Every benchmark here reports items as iterations times this count, whatever a filter keeps.
constexpr long kCount = 10'000'000;

// The three columns are built once, on first call, and shared by the bundle and hand-written
// benchmarks. which must be 0, 1 or 2.
const std::vector<double>& column(int which) {
  static const std::vector<double> cols[3] = {
      bench::repeating(kCount, 1000, 0.5),
      bench::repeating(kCount, 777, 0.25),
      bench::repeating(kCount, 333, 1.0, 1.0),
  };
  return cols[which];
}

// This one addition step serves every fold and the scan below.
auto plus = [](double acc, double y) { return acc + y; };

// Times sum(), which sums the kCount elements of one pipeline.
template <class Sum>
void timeSums(benchmark::State& state, Sum sum) {
  // Passing each result to DoNotOptimize keeps the compiler from discarding the whole pipeline.
  for (auto _ : state) benchmark::DoNotOptimize(sum());
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_ZipWith2(benchmark::State& state) {
  const auto a = recording::fromStd<double, false>(column(0));
  const auto b = recording::fromStd<double, false>(column(1));
  timeSums(state, [&] {
    // zipWith pairs elements by position. Both columns hold kCount values, so every pair is
    // multiplied and summed.
    auto z = B::zipWith([](double x, double y) { return x * y; }, B::fromVector<Id>(a), B::fromVector<Id>(b));
    return B::foldlPrime(plus, 0.0, z);
  });
}
BENCHMARK(BM_ZipWith2)->Unit(benchmark::kMillisecond);

void BM_ZipWith2Hand(benchmark::State& state) {
  const std::vector<double>& a = column(0);
  const std::vector<double>& b = column(1);
  timeSums(state, [&] {
    double sum = 0.0;
    for (long i = 0; i < kCount; ++i) sum += a[i] * b[i];
    return sum;
  });
}
BENCHMARK(BM_ZipWith2Hand)->Unit(benchmark::kMillisecond);

void BM_ZipWith3(benchmark::State& state) {
  const auto a = recording::fromStd<double, false>(column(0));
  const auto b = recording::fromStd<double, false>(column(1));
  const auto c = recording::fromStd<double, false>(column(2));
  timeSums(state, [&] {
    // Three columns of equal length are combined element by element, so each step reads one value
    // from each.
    auto z = B::zipWith3([](double x, double y, double w) { return x * y + w; }, B::fromVector<Id>(a),
                         B::fromVector<Id>(b), B::fromVector<Id>(c));
    return B::foldlPrime(plus, 0.0, z);
  });
}
BENCHMARK(BM_ZipWith3)->Unit(benchmark::kMillisecond);

void BM_ZipWith3Hand(benchmark::State& state) {
  const std::vector<double>& a = column(0);
  const std::vector<double>& b = column(1);
  const std::vector<double>& c = column(2);
  timeSums(state, [&] {
    double sum = 0.0;
    for (long i = 0; i < kCount; ++i) sum += a[i] * b[i] + c[i];
    return sum;
  });
}
BENCHMARK(BM_ZipWith3Hand)->Unit(benchmark::kMillisecond);

void BM_Postscanl(benchmark::State& state) {
  const auto a = recording::fromStd<double, false>(column(0));
  timeSums(state, [&] {
    // postscanl emits the running sum after each element and never the initial 0.0. For inputs 1,
    // 2, 3 it yields 1, 3, 6, and the fold returns 10, just as acc and sum do in the hand loop.
    auto s = B::postscanl(plus, 0.0, B::fromVector<Id>(a));
    return B::foldlPrime(plus, 0.0, s);
  });
}
BENCHMARK(BM_Postscanl)->Unit(benchmark::kMillisecond);

void BM_PostscanlHand(benchmark::State& state) {
  const std::vector<double>& a = column(0);
  timeSums(state, [&] {
    double acc = 0.0, sum = 0.0;
    for (long i = 0; i < kCount; ++i) {
      acc += a[i];
      sum += acc;
    }
    return sum;
  });
}
BENCHMARK(BM_PostscanlHand)->Unit(benchmark::kMillisecond);

void BM_Filter(benchmark::State& state) {
  const auto a = recording::fromStd<double, false>(column(0));
  timeSums(state, [&] {
    // Only elements above 250.0 reach the fold. Items processed still counts every element read.
    auto f = B::filter([](double x) { return x > 250.0; }, B::fromVector<Id>(a));
    return B::foldlPrime(plus, 0.0, f);
  });
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);

void BM_FilterHand(benchmark::State& state) {
  const std::vector<double>& a = column(0);
  timeSums(state, [&] {
    double sum = 0.0;
    for (long i = 0; i < kCount; ++i)
      if (a[i] > 250.0) sum += a[i];
    return sum;
  });
}
BENCHMARK(BM_FilterHand)->Unit(benchmark::kMillisecond);

void BM_EnumFromToDouble(benchmark::State& state) {
  // With top = kCount - 1 = 9999999, the enumeration covers 0.0 through top, which is kCount
  // values.
  const double top = static_cast<double>(kCount - 1);
  timeSums(state, [&] {
    // The vector type is given explicitly as the second template argument, alongside the Id
    // context.
    auto e = B::enumFromTo_double<Id, recording::Vec<double, false>>(Platform::CallStack(), 0.0, top);
    return B::foldlPrime(plus, 0.0, e);
  });
}
BENCHMARK(BM_EnumFromToDouble)->Unit(benchmark::kMillisecond);

void BM_EnumFromToDoubleHand(benchmark::State& state) {
  const double top = static_cast<double>(kCount - 1);
  timeSums(state, [&] {
    // The limit sits half a step above top, so the last value summed is top. With top = 3, the
    // loop adds 0, 1, 2 and 3, then stops at 4 because 4 exceeds 3.5. Writing the test as !(v <=
    // lim) also ends the loop on NaN.
    const double lim = top + 0.5;
    double sum = 0.0;
    for (double k = 0.0;; k += 1.0) {
      // The value is written as the start value 0.0 plus the counter.
      const double v = k + 0.0;
      if (!(v <= lim)) break;
      sum += v;
    }
    return sum;
  });
}
BENCHMARK(BM_EnumFromToDoubleHand)->Unit(benchmark::kMillisecond);

}  // namespace bundle_ops_bench
