// Operations on one mutable array against the standard library, in the same
// run: nextPermutation stepping a primitive array of 10 ints through all of
// its 10! arrangements against std::next_permutation over an int[10]; the
// stable bundle partition of 10^7 ints (one buffer, the rejected part filled
// from the back and reversed) against std::stable_partition of a fresh copy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Primitive.hpp>

namespace G = Data::Vector::Generic;
namespace GM = Data::Vector::Generic::Mutable;
namespace P = Data::Vector::Primitive;
using Platform::Int;

namespace mutable_bench {

// Both permutation rows start from 0..9 in ascending order and step until the call reports no next
// arrangement. Each iteration therefore counts 10! - 1 = 3,628,799 steps, since the starting
// arrangement is not a step.
constexpr Int kPermuted = 10;

void BM_NextPermutationAll10(benchmark::State& state) {
  using MI = GM::MVectorImpl<P::Mutable::MVector<int>>;
  // The array is allocated once, outside the timed loop. The loop below rewrites 0..9 at the start
  // of each iteration, so every pass starts from the first arrangement whatever state the last
  // pass left.
  const P::Mutable::MVector<int> v = MI::basicUnsafeNew(kPermuted);
  long steps = 0;
  for (auto _ : state) {
    for (Int i = 0; i < kPermuted; ++i) MI::basicUnsafeWrite(v, i, static_cast<int>(i));
    while (GM::nextPermutation(v)) ++steps;
    benchmark::DoNotOptimize(v.data());
    benchmark::ClobberMemory();
  }
  // `steps` is summed over all iterations, so it is already the total number of items and is not
  // multiplied by the iteration count.
  state.SetItemsProcessed(steps);
}

void BM_StdNextPermutationAll10(benchmark::State& state) {
  int v[kPermuted];
  long steps = 0;
  for (auto _ : state) {
    std::iota(v, v + kPermuted, 0);
    while (std::next_permutation(v, v + kPermuted)) ++steps;
    benchmark::DoNotOptimize(&v[0]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(steps);
}

// Rejects exactly the multiples of 4 (low two bits zero): 8 is rejected, 9 is kept.
inline bool keep(int x) { return (x & 3) != 0; }

std::vector<int> inputList(Int n) {
  std::vector<int> xs(static_cast<std::size_t>(n));
  // The right shift by 7 drops the product's lowest bits, so the two bits that `keep` tests come
  // from higher in the product.
  for (Int i = 0; i < n; ++i) xs[static_cast<std::size_t>(i)] = static_cast<int>((i * 2654435761u) >> 7);
  return xs;
}

void BM_PartitionBundle(benchmark::State& state) {
  const std::vector<int> xs = inputList(state.range(0));
  // The copy into a primitive vector is made outside the timed loop, so the timed part is
  // streaming it and partitioning into freshly built parts.
  const P::Vector<int> v = P::generate(state.range(0), [&xs](Int i) { return xs[static_cast<std::size_t>(i)]; });
  for (auto _ : state) {
    auto parts = GM::partitionBundle<P::Mutable::MVector<int>>([](int x) { return keep(x); }, G::stream(v));
    // Both parts are passed on, so neither build can be optimised away.
    benchmark::DoNotOptimize(parts.first.data());
    benchmark::DoNotOptimize(parts.second.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdStablePartitionCopy(benchmark::State& state) {
  const std::vector<int> xs = inputList(state.range(0));
  const std::size_t n = xs.size();
  for (auto _ : state) {
    // A fresh buffer and copy each iteration, so this side also pays for building a new array, as
    // the bundle side does.
    std::unique_ptr<int[]> out(new int[n]);
    std::copy(xs.begin(), xs.end(), out.get());
    int* mid = std::stable_partition(out.get(), out.get() + n, keep);
    benchmark::DoNotOptimize(mid);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}


BENCHMARK(BM_NextPermutationAll10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdNextPermutationAll10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartitionBundle)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdStablePartitionCopy)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

}  // namespace mutable_bench
