// Materialising a bundle of a strict array family (map -> unstream,
// map -> map -> unstream and map -> filter -> unstream) against the same loops written by hand, at 10^3
// and 10^7 doubles, with and without a second thread alive (which makes every
// reference count atomic). Also the fused map -> filter -> sum of
// BundleBench.cpp, compiled again here: its speed must not depend on the file.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Data/Vector/Generic.hpp>

#include "Inputs.hpp"
#include "Recording.hpp"

namespace B = Data::Vector::Fusion::Bundle::Monadic;
namespace G = Data::Vector::Generic;

namespace materialise_bench {

using Doubles = recording::Vec<double, false>;

std::vector<double> inputOf(long n) { return bench::repeating(n, 1000, 0.5); }

// A thread that only exists (asleep) while a benchmark runs, when asked for.
class SecondThread {
 public:
  explicit SecondThread(bool wanted) {
    if (wanted)
      t_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return done_; });
      });
  }
  ~SecondThread() {
    if (!t_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
    }
    cv_.notify_one();
    t_.join();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread t_;
};

inline double step(double x) { return x * 1.5 + 1.0; }
inline bool keep(double y) { return y > 100.0; }

// Times build(v), which materialises a fresh array from v each iteration,
// with the second thread alive when the second argument asks for one.
template <class Build>
void timeBuilds(benchmark::State& state, Build build) {
  const SecondThread other(state.range(1) != 0);
  const Doubles v = recording::fromStd<double, false>(inputOf(state.range(0)));
  for (auto _ : state) {
    Doubles w = build(v);
    benchmark::DoNotOptimize(w.store->data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The hand-written build: a fresh block of v's length, allocated as the
// family allocates; fill(in, o, n) writes it from v's n elements and answers
// how many it wrote, the length of the result.
template <class Fill>
Doubles handBuild(const Doubles& v, Fill fill) {
  auto out = std::make_shared<std::vector<double>>(static_cast<std::size_t>(v.length));
  const std::size_t k = fill(v.store->data() + v.offset, out->data(), static_cast<std::size_t>(v.length));
  return Doubles{std::move(out), 0, static_cast<Platform::Int>(k)};
}

void BM_MapUnstream(benchmark::State& state) {
  timeBuilds(state, [](const Doubles& v) { return G::unstream(B::map([](double x) { return step(x); }, G::stream(v))); });
}

void BM_HandMap(benchmark::State& state) {
  timeBuilds(state, [](const Doubles& v) {
    return handBuild(v, [](const double* in, double* o, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) o[i] = step(in[i]);
      return n;
    });
  });
}

// A map of a map: its chunks carry the two functions composed, applied once
// per element as the strict slot is written.
void BM_MapMapUnstream(benchmark::State& state) {
  const SecondThread other(state.range(1) != 0);
  const Doubles v = recording::fromStd<double, false>(inputOf(state.range(0)));
  for (auto _ : state) {
    Doubles w = G::unstream(
        B::map([](double y) { return y * 0.5; }, B::map([](double x) { return step(x); }, G::stream(v))));
    benchmark::DoNotOptimize(w.store->data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_HandMapMap(benchmark::State& state) {
  const SecondThread other(state.range(1) != 0);
  const Doubles v = recording::fromStd<double, false>(inputOf(state.range(0)));
  for (auto _ : state) {
    const std::size_t n = static_cast<std::size_t>(v.length);
    auto out = std::make_shared<std::vector<double>>(n);
    const double* in = v.store->data() + v.offset;
    double* o = out->data();
    for (std::size_t i = 0; i < n; ++i) o[i] = step(in[i]) * 0.5;
    Doubles w{std::move(out), 0, v.length};
    benchmark::DoNotOptimize(w.store->data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MapFilterUnstream(benchmark::State& state) {
  timeBuilds(state, [](const Doubles& v) {
    return G::unstream(B::filter([](double y) { return keep(y); }, B::map([](double x) { return step(x); }, G::stream(v))));
  });
}

void BM_HandMapFilter(benchmark::State& state) {
  timeBuilds(state, [](const Doubles& v) {
    return handBuild(v, [](const double* in, double* o, std::size_t n) {
      std::size_t k = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const double y = step(in[i]);
        if (keep(y)) o[k++] = y;
      }
      return k;
    });
  });
}

// The pipeline of BundleBench.cpp, in this file.
void BM_MapFilterSumHere(benchmark::State& state) {
  const Doubles v = recording::fromStd<double, false>(inputOf(state.range(0)));
  for (auto _ : state) {
    auto b = B::filter([](double y) { return keep(y); },
                       B::map([](double x) { return step(x); }, B::fromVector<Platform::Id>(v)));
    double sum = B::foldlPrime([](double acc, double y) { return acc + y; }, 0.0, b);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_HandMapFilterSumHere(benchmark::State& state) {
  const std::vector<double> xs = inputOf(state.range(0));
  for (auto _ : state) {
    double sum = 0.0;
    for (double x : xs) {
      const double y = step(x);
      if (keep(y)) sum += y;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void sizesAndThreads(benchmark::internal::Benchmark* b) {
  for (long threads : {0L, 1L})
    for (long n : {1'000L, 10'000'000L}) b->Args({n, threads});
}

BENCHMARK(BM_MapUnstream)->Apply(sizesAndThreads);
BENCHMARK(BM_HandMap)->Apply(sizesAndThreads);
BENCHMARK(BM_MapMapUnstream)->Apply(sizesAndThreads);
BENCHMARK(BM_HandMapMap)->Apply(sizesAndThreads);
BENCHMARK(BM_MapFilterUnstream)->Apply(sizesAndThreads);
BENCHMARK(BM_HandMapFilter)->Apply(sizesAndThreads);
BENCHMARK(BM_MapFilterSumHere)->Arg(10'000'000);
BENCHMARK(BM_HandMapFilterSumHere)->Arg(10'000'000);

}  // namespace materialise_bench
