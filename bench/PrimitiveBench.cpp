// Primitive arrays of doubles at 10^3 and 10^7 elements: replicate, map,
// imap, fromList, sum and copies, against the same work written by hand.
// Every side allocates its result: the hand loops write into a fresh
// new double[n] (uninitialised, as the family's allocation is), replicate
// into a std::vector(n, x), fromList pushes into a growing std::vector, and
// the copies are new[] + memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include <Data/Vector/Primitive.hpp>

#include "Inputs.hpp"

namespace P = Data::Vector::Primitive;
using Platform::Int;

namespace {

P::Vector<double> inputs(Int n) {
  return P::generate(n, [](Int i) { return static_cast<double>(i % 997) * 0.25; });
}
std::vector<double> inputList(Int n) { return bench::repeating(n, 997, 0.25); }

void BM_PrimitiveReplicate(benchmark::State& state) {
  for (auto _ : state) {
    P::Vector<double> w = P::replicate(state.range(0), 1.5);
    benchmark::DoNotOptimize(w.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_HandReplicate(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<double> w(static_cast<std::size_t>(state.range(0)), 1.5);
    benchmark::DoNotOptimize(w.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The family's build of a fresh array from the inputs, build(v), timed.
template <class Build>
void timeFamilyBuild(benchmark::State& state, Build build) {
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
    std::unique_ptr<double[]> out(new double[static_cast<std::size_t>(n)]);
    double* o = out.get();
    for (Int i = 0; i < n; ++i) o[i] = f(i, in[i]);
    benchmark::DoNotOptimize(o);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_PrimitiveMap(benchmark::State& state) {
  timeFamilyBuild(state, [](const auto& v) { return P::map([](double x) { return x * 1.5 + 1.0; }, v); });
}
void BM_HandMap(benchmark::State& state) {
  timeHandBuild(state, [](Int, double x) { return x * 1.5 + 1.0; });
}

void BM_PrimitiveImap(benchmark::State& state) {
  timeFamilyBuild(state, [](const auto& v) {
    return P::imap([](Int i, double x) { return x * 1.5 + static_cast<double>(i); }, v);
  });
}
void BM_HandImap(benchmark::State& state) {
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
    std::vector<double> w;
    for (double x : xs) w.push_back(x);
    benchmark::DoNotOptimize(w.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PrimitiveSum(benchmark::State& state) {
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
    for (Int i = 0; i < n; ++i) s += in[i];
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// force: a fresh array and one block copy.
void BM_PrimitiveForce(benchmark::State& state) {
  const P::Vector<double> v = inputs(state.range(0));
  for (auto _ : state) {
    P::Vector<double> w = P::force(v);
    benchmark::DoNotOptimize(w.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 8);
}
void BM_HandMemcpy(benchmark::State& state) {
  const P::Vector<double> v = inputs(state.range(0));
  const auto bytes = static_cast<std::size_t>(v.length()) * 8;
  for (auto _ : state) {
    std::unique_ptr<double[]> out(new double[static_cast<std::size_t>(v.length())]);
    std::memcpy(out.get(), v.data(), bytes);
    benchmark::DoNotOptimize(out.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 8);
}

}  // namespace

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
