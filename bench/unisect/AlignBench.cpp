// Alignment and zip of two ordered maps and of two hash maps of 10^6 keys
// (half of them shared) against hand-written merges over std::map and loops
// over std::unordered_map, and alignVectorWith of two unboxed arrays of 10^7
// doubles against a hand loop, each in the same run. Results are built and
// dropped inside every iteration on both sides.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include <Data/HashMap.hpp>
#include <Data/Map.hpp>
#include <Data/Unisect.hpp>
#include <Data/Vector/Unboxed.hpp>

namespace {

namespace U = Data::Unisect;
using Data::These::These;
using Platform::Int;
using Platform::Lazy;

// Each map side holds this many keys, and the right side's keys start at kKeys / 2. So 500,000
// keys are shared and the union holds 1,500,000.
constexpr int kKeys = 1'000'000;
constexpr Int kElems = 10'000'000;

// The hand-written result of one position: which sides are present, and
// their values.
struct Sides {
  // The tag gives the case of one aligned key. For key 700,000 the merge stores {2, 700000,
  // -200000}, and an absent side keeps 0 in its slot.
  int tag;  // 0 left, 1 right, 2 both
  int left;
  int right;
};

// Keys 0 .. 10^6-1 on the left, 5*10^5 .. 1.5*10^6-1 on the right.
int leftKey(int i) { return i; }
// Right values are the negated index: key 500,000 maps to 0 and key 1,499,999 to -999,999.
int rightKey(int i) { return i + kKeys / 2; }

// Built once, on the first call. Keys arrive in ascending order, so the end hint spares each
// insertion a search.
const std::map<int, int>& stdLeft() {
  static const std::map<int, int> m = [] {
    std::map<int, int> t;
    for (int i = 0; i < kKeys; ++i) t.emplace_hint(t.end(), leftKey(i), i);
    return t;
  }();
  return m;
}
const std::map<int, int>& stdRight() {
  static const std::map<int, int> m = [] {
    std::map<int, int> t;
    for (int i = 0; i < kKeys; ++i) t.emplace_hint(t.end(), rightKey(i), -i);
    return t;
  }();
  return m;
}
// Converts a std::map into the library's map once per source object, cached by the source's
// address. Each value is wrapped as an already computed Lazy. The returned reference stays valid
// because std::map does not move its nodes when more entries are inserted.
const Data::Map::Map<int, int>& mapOf(const std::map<int, int>& src) {
  static std::map<const void*, Data::Map::Map<int, int>> made;
  auto it = made.find(&src);
  if (it != made.end()) return it->second;
  Data::Map::Map<int, int>::Tree t;
  for (const auto& [k, v] : src) t.emplace_hint(t.end(), k, Lazy<int>::value(v));
  return made.emplace(&src, Data::Map::Map<int, int>(std::move(t))).first->second;
}

// Both inputs are converted before the first iteration, so only align is timed.
void BM_MapAlign(benchmark::State& state) {
  const auto& l = mapOf(stdLeft());
  const auto& r = mapOf(stdRight());
  for (auto _ : state) {
    auto a = U::align(l, r);
    benchmark::DoNotOptimize(a.size());
  }
}
BENCHMARK(BM_MapAlign)->Unit(benchmark::kMillisecond);

// The reference for align is one merge of the two sorted key sequences. It steps the side with the
// smaller key, or both sides on equal keys.
void BM_HandMapMerge(benchmark::State& state) {
  const auto& l = stdLeft();
  const auto& r = stdRight();
  for (auto _ : state) {
    std::map<int, Sides> out;
    auto i = l.begin(), j = r.begin();
    while (i != l.end() && j != r.end()) {
      if (i->first < j->first) {
        out.emplace_hint(out.end(), i->first, Sides{0, i->second, 0});
        ++i;
      } else if (j->first < i->first) {
        out.emplace_hint(out.end(), j->first, Sides{1, 0, j->second});
        ++j;
      } else {
        out.emplace_hint(out.end(), i->first, Sides{2, i->second, j->second});
        ++i;
        ++j;
      }
    }
    // The remaining keys of whichever side is left have no partner. Here the left side ends first,
    // at 999,999, so this loop adds nothing and the next adds all 500,000 right-only keys.
    for (; i != l.end(); ++i) out.emplace_hint(out.end(), i->first, Sides{0, i->second, 0});
    for (; j != r.end(); ++j) out.emplace_hint(out.end(), j->first, Sides{1, 0, j->second});
    benchmark::DoNotOptimize(out.size());
  }
}
BENCHMARK(BM_HandMapMerge)->Unit(benchmark::kMillisecond);

void BM_MapZip(benchmark::State& state) {
  const auto& l = mapOf(stdLeft());
  const auto& r = mapOf(stdRight());
  for (auto _ : state) {
    auto z = U::zip(l, r);
    benchmark::DoNotOptimize(z.size());
  }
}
BENCHMARK(BM_MapZip)->Unit(benchmark::kMillisecond);

// The reference for zip is the same merge but keeps shared keys only, 500,000 pairs here.
void BM_HandMapIntersect(benchmark::State& state) {
  const auto& l = stdLeft();
  const auto& r = stdRight();
  for (auto _ : state) {
    std::map<int, std::pair<int, int>> out;
    auto i = l.begin(), j = r.begin();
    while (i != l.end() && j != r.end()) {
      if (i->first < j->first) {
        ++i;
      } else if (j->first < i->first) {
        ++j;
      } else {
        out.emplace_hint(out.end(), i->first, std::pair(i->second, j->second));
        ++i;
        ++j;
      }
    }
    benchmark::DoNotOptimize(out.size());
  }
}
BENCHMARK(BM_HandMapIntersect)->Unit(benchmark::kMillisecond);

using StdHash = std::unordered_map<int, int>;
// Both tables are built on the first call, whichever side is asked for. Reserving kKeys avoids
// rehashing while they are filled.
const StdHash& stdHashOf(bool left) {
  static const StdHash l = [] {
    StdHash t;
    t.reserve(kKeys);
    for (int i = 0; i < kKeys; ++i) t.emplace(leftKey(i), i);
    return t;
  }();
  static const StdHash r = [] {
    StdHash t;
    t.reserve(kKeys);
    for (int i = 0; i < kKeys; ++i) t.emplace(rightKey(i), -i);
    return t;
  }();
  return left ? l : r;
}
// Builds the library's hash maps from the std tables, with each key put in through hashed(k). The
// two benchmarks therefore see the same pairs.
const Data::HashMap::HashMap<int, int>& hashMapOf(bool left) {
  static const auto make = [](const StdHash& src) {
    Data::HashMap::HashMap<int, int>::Table t;
    t.reserve(src.size());
    for (const auto& [k, v] : src) t.emplace(Data::HashMap::HashMap<int, int>::hashed(k), Lazy<int>::value(v));
    return Data::HashMap::HashMap<int, int>(std::move(t));
  };
  static const auto l = make(stdHashOf(true));
  static const auto r = make(stdHashOf(false));
  return left ? l : r;
}

void BM_HashMapAlign(benchmark::State& state) {
  const auto& l = hashMapOf(true);
  const auto& r = hashMapOf(false);
  for (auto _ : state) {
    auto a = U::align(l, r);
    benchmark::DoNotOptimize(a.size());
  }
}
BENCHMARK(BM_HashMapAlign)->Unit(benchmark::kMillisecond);

// Left keys go in first, tagged 2 if the right has them and 0 otherwise. Right keys missing from
// the left follow with tag 1. The reserve of 2,000,000 covers the 1,500,000 entries actually
// stored.
void BM_HandHashUnion(benchmark::State& state) {
  const auto& l = stdHashOf(true);
  const auto& r = stdHashOf(false);
  for (auto _ : state) {
    std::unordered_map<int, Sides> out;
    out.reserve(l.size() + r.size());
    for (const auto& [k, x] : l) {
      auto j = r.find(k);
      out.emplace(k, j == r.end() ? Sides{0, x, 0} : Sides{2, x, j->second});
    }
    for (const auto& [k, y] : r)
      if (!l.contains(k)) out.emplace(k, Sides{1, 0, y});
    benchmark::DoNotOptimize(out.size());
  }
}
BENCHMARK(BM_HandHashUnion)->Unit(benchmark::kMillisecond);

void BM_HashMapZip(benchmark::State& state) {
  const auto& l = hashMapOf(true);
  const auto& r = hashMapOf(false);
  for (auto _ : state) {
    auto z = U::zip(l, r);
    benchmark::DoNotOptimize(z.size());
  }
}
BENCHMARK(BM_HashMapZip)->Unit(benchmark::kMillisecond);

// Probes the right table once per left key and keeps only the hits.
void BM_HandHashIntersect(benchmark::State& state) {
  const auto& l = stdHashOf(true);
  const auto& r = stdHashOf(false);
  for (auto _ : state) {
    std::unordered_map<int, std::pair<int, int>> out;
    out.reserve(std::min(l.size(), r.size()));
    for (const auto& [k, x] : l) {
      auto j = r.find(k);
      if (j != r.end()) out.emplace(k, std::pair(x, j->second));
    }
    benchmark::DoNotOptimize(out.size());
  }
}
BENCHMARK(BM_HandHashIntersect)->Unit(benchmark::kMillisecond);

namespace UV = Data::Vector::Unboxed;
// Both arrays are built on the first call, whichever one is requested. At i = 1000, a gives 0 and
// b gives 223 * 0.25 = 55.75.
const UV::Vector<double>& arrayOf(int which) {
  static const auto a = UV::generate<double>(kElems, [](Int i) { return static_cast<double>(i % 1000) * 0.5; });
  static const auto b = UV::generate<double>(kElems, [](Int i) { return static_cast<double>(i % 777) * 0.25; });
  return which == 0 ? a : b;
}

// Sums the two values when both sides are present, and otherwise returns the one that is present.
struct SumSides {
  double operator()(const These<double, double>& t) const {
    if (t.isThese()) return t.here() + t.there();
    return t.isThis() ? t.here() : t.there();
  }
};

void BM_AlignVectorWith(benchmark::State& state) {
  const auto& a = arrayOf(0);
  const auto& b = arrayOf(1);
  for (auto _ : state) {
    auto r = U::alignVectorWith(SumSides{}, a, b);
    // Reading the last element keeps the result live. At index 9,999,999 it is 999 * 0.5 + 9 *
    // 0.25 = 501.75.
    benchmark::DoNotOptimize(Data::Vector::Generic::unsafeIndex(r, kElems - 1));
  }
  state.SetItemsProcessed(state.iterations() * kElems);
}
BENCHMARK(BM_AlignVectorWith)->Unit(benchmark::kMillisecond);

// Copies both arrays into plain heap buffers before timing, so the timed loop touches only raw
// pointers.
void BM_HandAlignLoop(benchmark::State& state) {
  const Int na = Data::Vector::Generic::length(arrayOf(0));
  const Int nb = Data::Vector::Generic::length(arrayOf(1));
  std::unique_ptr<double[]> xs(new double[static_cast<std::size_t>(na)]);
  std::unique_ptr<double[]> ys(new double[static_cast<std::size_t>(nb)]);
  for (Int i = 0; i < na; ++i) xs[static_cast<std::size_t>(i)] = Data::Vector::Generic::unsafeIndex(arrayOf(0), i);
  for (Int i = 0; i < nb; ++i) ys[static_cast<std::size_t>(i)] = Data::Vector::Generic::unsafeIndex(arrayOf(1), i);
  for (auto _ : state) {
    // n is the longer length and m the shorter. Positions below m combine both sides, then the
    // longer side's tail is copied. Both arrays have 10^7 elements, so the tail loops run zero
    // times.
    const Int n = std::max(na, nb), m = std::min(na, nb);
    std::unique_ptr<double[]> out(new double[static_cast<std::size_t>(n)]);
    Int i = 0;
    for (; i < m; ++i) out[static_cast<std::size_t>(i)] = xs[static_cast<std::size_t>(i)] + ys[static_cast<std::size_t>(i)];
    for (; i < na; ++i) out[static_cast<std::size_t>(i)] = xs[static_cast<std::size_t>(i)];
    for (; i < nb; ++i) out[static_cast<std::size_t>(i)] = ys[static_cast<std::size_t>(i)];
    benchmark::DoNotOptimize(out[static_cast<std::size_t>(n - 1)]);
  }
  // Counts kElems items per iteration, the same as n because both lengths are kElems.
  state.SetItemsProcessed(state.iterations() * kElems);
}
BENCHMARK(BM_HandAlignLoop)->Unit(benchmark::kMillisecond);

}  // namespace
