// The generic filter, strict left scan, maximum and partition over doubles of
// a strict array family, at 10^3 and 10^7 elements, against the same loops
// written by hand over a std::vector. Outputs on both sides are allocated the
// same way (one std::make_shared<std::vector>, as the recording family's
// basicUnsafeNew does).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <Data/Vector/Generic.hpp>

#include "Recording.hpp"

namespace G = Data::Vector::Generic;

namespace generic_scan_bench {

using Doubles = recording::Vec<double, false>;

// The source holds 10^7 values, ((i * 7919) mod 997) * 0.25, each between 0 and 249. It is built
// once on first call.
const std::vector<double>& source() {
  static const std::vector<double> xs = [] {
    std::vector<double> v(10'000'000);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>((i * 7919) % 997) * 0.25;
    return v;
  }();
  return xs;
}

// The first n source elements, as a std::vector and as an array.
std::vector<double> inputs(benchmark::State& state) {
  // The argument must not exceed the source's 10^7 elements, because this copies the first n.
  const auto n = static_cast<std::size_t>(state.range(0));
  return std::vector<double>(source().begin(), source().begin() + static_cast<std::ptrdiff_t>(n));
}

template <class F>
void run(benchmark::State& state, F&& body) {
  // Items are counted from the argument, so filtered-out elements still count as processed.
  for (auto _ : state) body();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// keep passes values from 0 to 119.75. step halves the accumulator and adds the next element.
const auto keep = [](double x) { return x < 120.0; };
const auto step = [](double acc, double x) { return acc * 0.5 + x; };

void BM_GenericFilter(benchmark::State& state) {
  const Doubles v = recording::fromStd<double, false>(inputs(state));
  run(state, [&] {
    Doubles w = G::filter(keep, v);
    benchmark::DoNotOptimize(w.store->data());
    benchmark::ClobberMemory();
  });
}

void BM_HandWrittenFilter(benchmark::State& state) {
  const std::vector<double> xs = inputs(state);
  run(state, [&] {
    // The output is allocated at full size, because the kept count is known only after the loop. j
    // ends up as that count.
    auto out = std::make_shared<std::vector<double>>(xs.size());
    double* o = out->data();
    std::size_t j = 0;
    for (double x : xs)
      if (keep(x)) o[j++] = x;
    benchmark::DoNotOptimize(out->data());
    benchmark::DoNotOptimize(j);
    benchmark::ClobberMemory();
  });
}

void BM_GenericScanlPrime(benchmark::State& state) {
  const Doubles v = recording::fromStd<double, false>(inputs(state));
  run(state, [&] {
    Doubles w = G::scanlPrime(step, 0.0, v);
    benchmark::DoNotOptimize(w.store->data());
    benchmark::ClobberMemory();
  });
}

void BM_HandWrittenScanl(benchmark::State& state) {
  const std::vector<double> xs = inputs(state);
  run(state, [&] {
    // The extra slot holds the initial 0.0, as scanlPrime includes it. For inputs 2, 4 the output
    // is 0, 2, 5, since 0 * 0.5 + 2 = 2 and 2 * 0.5 + 4 = 5.
    auto out = std::make_shared<std::vector<double>>(xs.size() + 1);
    double* o = out->data();
    double acc = 0.0;
    o[0] = acc;
    for (std::size_t i = 0; i < xs.size(); ++i) o[i + 1] = acc = step(acc, xs[i]);
    benchmark::DoNotOptimize(out->data());
    benchmark::ClobberMemory();
  });
}

void BM_GenericMaximum(benchmark::State& state) {
  const Doubles v = recording::fromStd<double, false>(inputs(state));
  run(state, [&] { benchmark::DoNotOptimize(G::maximum(v)); });
}

void BM_HandWrittenMaximum(benchmark::State& state) {
  const std::vector<double> xs = inputs(state);
  run(state, [&] {
    // Reading xs[0] needs a non-empty input, and both registered sizes have at least 1000
    // elements. On a tie, <= takes the later element.
    double acc = xs[0];
    for (std::size_t i = 1; i < xs.size(); ++i) acc = acc <= xs[i] ? xs[i] : acc;
    benchmark::DoNotOptimize(acc);
  });
}

void BM_GenericPartition(benchmark::State& state) {
  const Doubles v = recording::fromStd<double, false>(inputs(state));
  run(state, [&] {
    auto parts = G::partition(keep, v);
    // Only the kept part's storage is exposed to the optimiser.
    benchmark::DoNotOptimize(parts.first.store->data());
    benchmark::ClobberMemory();
  });
}

// One storage for both parts: kept from the front, the rest from the back,
// then the back part reversed into source order.
void BM_HandWrittenPartition(benchmark::State& state) {
  const std::vector<double> xs = inputs(state);
  run(state, [&] {
    auto out = std::make_shared<std::vector<double>>(xs.size());
    double* o = out->data();
    // i counts kept elements from the front while j fills the others downward from the back, so
    // the two regions meet exactly when the loop ends.
    std::size_t i = 0, j = xs.size();
    for (double x : xs) {
      if (keep(x))
        o[i++] = x;
      else
        o[--j] = x;
    }
    // The back region is in reverse source order. For xs = 10, 200, 20, 300, the buffer becomes
    // 10, 20, 300, 200, and reversing the last two gives 200, 300.
    std::reverse(o + j, o + xs.size());
    benchmark::DoNotOptimize(out->data());
    benchmark::ClobberMemory();
  });
}


// Each pair runs at 1000 and 10^7 elements, so the same operation can be compared in cache and
// streaming from memory.
BENCHMARK(BM_GenericFilter)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandWrittenFilter)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenericScanlPrime)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandWrittenScanl)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenericMaximum)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandWrittenMaximum)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenericPartition)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandWrittenPartition)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace generic_scan_bench
