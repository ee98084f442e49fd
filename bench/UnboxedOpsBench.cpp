// Unboxed operations at 10^3 and 10^7 elements over Int, double and a pair
// column (Int, double): filter, zipWith3, scanl', maximumBy, backpermute,
// update, partition and the sum over a three-column zip, each against the
// same work written by hand over plain contiguous columns (one per
// component for the pairs). The hand loops write into fresh uninitialised
// blocks, one per column, as the family allocates. Then zip itself at both
// sizes: it shares its inputs as columns, so its time does not grow with n.
//
// The hand loops read the very bytes the family reads: spans over the
// family's input columns (index and value columns included), not copies in
// std::vectors of their own. At 10^7 two blocks of the same bytes read at
// speeds up to 1.5x apart, by an amount that changed from process to
// process even with both on 2 MiB pages (partition over Int: the hand loop
// 1.50x the family's in one process, 0.87x in another; the hand loop read
// over the family's block ran as fast as the family), so a row with its own
// input block per side compared the two blocks rather than the loops.
//
// Where a loop's output lies relative to its input within a 4 KiB page
// changes its speed by up to 3x on the benchmark machines (a load waits on
// an earlier store whose address matches it in the low 12 bits). So both
// sides get the same layout: each hand result is a block of the family's
// shape (the byte array's header, then the elements). Where the
// allocator puts a result depends on everything allocated before the row
// ran, which differs from row to row and run to run; so before timing, each
// row moves its first result block (a pad block held below it) to one
// address per input, which lies a fixed distance past the input within a
// page, and reports that distance (the `gap` counter, the same on both sides
// of a row). At 10^7 both sides then write the very same block: the `outMiB`
// counter, the distance in MiB from the input to the first result, is equal
// on both sides of a fair row there (at 10^3 small blocks come from the
// allocator's bins, which the pad does not steer; they sit in cache).
//
// At 10^7 a result block lies above malloc's mapping threshold: every
// iteration maps fresh memory and faults in each of its pages, which costs
// more than the loop over it, on both sides alike (the `faults` counter).
// To compare the loops alone, run with
// GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4294967295:glibc.malloc.trim_threshold=4294967295
// so the blocks stay in the heap and are reused.
//
// At 10^7 a row is memory-bound, and on 4 KiB pages how fast a block
// streams changed from block to block and from process to process (by up to
// 1.6x on the benchmark machines): the two sides of a row read different
// input blocks, and partition over Int went from 0.80 to 1.17 of its hand
// loop over five runs. So before timing, once both sides' inputs and a first
// result are made, every row puts the heap on 2 MiB pages (the `huge`
// counter is the share of the heap that is); the blocks freed and allocated
// again while timing stay on them. Compare the 10^7 rows over several
// processes all the same: other work on the machine shares its memory bus.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <numeric>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include <Data/Vector/Unboxed.hpp>
#include <Platform/Ordering.hpp>

#include "SameRun.hpp"

namespace U = Data::Vector::Unboxed;
using Platform::Int;

namespace {

using IntDouble = std::pair<Int, double>;

// Element i of every input: a saw of period 997, so a predicate on it keeps
// long runs and drops long runs.
template <class T>
T element(Int i) {
  if constexpr (std::is_same_v<T, IntDouble>)
    return {i % 997, static_cast<double>(i % 991) * 0.5};
  else
    return static_cast<T>(i % 997);
}

// The work on one element, the same on both sides.
template <class T>
double key(const T& x) {
  if constexpr (std::is_same_v<T, IntDouble>)
    return static_cast<double>(x.first);
  else
    return static_cast<double>(x);
}
template <class T>
T plus(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, IntDouble>)
    return {a.first + b.first, a.second + b.second};
  else
    return a + b;
}
template <class T>
T mulAdd(const T& a, const T& b, const T& c) {
  if constexpr (std::is_same_v<T, IntDouble>)
    return {a.first * b.first + c.first, a.second * b.second + c.second};
  else
    return a * b + c;
}
template <class T>
bool keep(const T& x) {
  return key(x) > 498;
}

// Where a result's elements lay (an address, kept as a number once the
// result is gone); 0 for a row with no result.
using Where = std::uintptr_t;
Where whereIs(const void* p) { return reinterpret_cast<Where>(p); }

// The hand side's view of an array of the family: its column, or one per
// component for the pairs, read in place.
template <class T>
struct Columns {
  std::span<const T> c;
  template <class Arr>
  explicit Columns(const Arr& of) : c(of.data(), static_cast<std::size_t>(of.length())) {}
  T at(Int i) const { return c[static_cast<std::size_t>(i)]; }
};
template <>
struct Columns<IntDouble> {
  std::span<const Int> a;
  std::span<const double> b;
  template <class Arr>
  explicit Columns(const Arr& of)
      : a(Columns<Int>(std::get<0>(of.columns())).c), b(Columns<double>(std::get<1>(of.columns())).c) {}
  IntDouble at(Int i) const { return {a[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(i)]}; }
};

// The byte array's header before a block of this many bytes: one word, or
// two where the size does not fit beside the count.
std::size_t headerBytes(std::size_t bytes) {
  return bytes >= static_cast<std::size_t>(Data::Primitive::detail::Owner::wideSize) ? 16 : 8;
}

// A fresh uninitialised block of n elements shaped as the family's: one
// allocation, the byte array's header, then the elements.
template <class T>
class Block {
 public:
  explicit Block(Int n)
      : raw_(static_cast<std::byte*>(::operator new(headerBytes(static_cast<std::size_t>(n) * sizeof(T)) +
                                                    static_cast<std::size_t>(n) * sizeof(T)))),
        p_(reinterpret_cast<T*>(raw_ + headerBytes(static_cast<std::size_t>(n) * sizeof(T)))) {}
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  ~Block() { ::operator delete(raw_); }
  T* get() const { return p_; }
  T& operator[](Int i) const { return p_[i]; }

 private:
  std::byte* raw_;
  T* p_;
};

// A fresh block per column, as the family allocates.
template <class T>
struct Out {
  Block<T> c;
  explicit Out(Int n) : c(n) {}
  void put(Int j, const T& x) { c[j] = x; }
  void reverse(Int from, Int to) { std::reverse(c.get() + from, c.get() + to); }
  // The first column's elements.
  const void* data() const { return c.get(); }
};
template <>
struct Out<IntDouble> {
  Block<Int> a;
  Block<double> b;
  explicit Out(Int n) : a(n), b(n) {}
  void put(Int j, const IntDouble& x) {
    a[j] = x.first;
    b[j] = x.second;
  }
  void reverse(Int from, Int to) {
    std::reverse(a.get() + from, a.get() + to);
    std::reverse(b.get() + from, b.get() + to);
  }
  const void* data() const { return a.get(); }
};

// The elements of the family's array, of its first column for the pairs.
template <class T>
const void* firstColumn(const U::Vector<T>& v) {
  if constexpr (std::is_same_v<T, IntDouble>)
    return std::get<0>(v.columns()).data();
  else
    return v.data();
}

// A result let out of the loop (its stores may not be dropped), as where
// its first column's elements lie.
template <class T>
Where escaped(const U::Vector<T>& r) {
  benchmark::DoNotOptimize(r);
  return whereIs(firstColumn(r));
}
template <class T>
Where escaped(const std::pair<U::Vector<T>, U::Vector<T>>& r) {
  benchmark::DoNotOptimize(r);
  return whereIs(firstColumn(r.first));
}
template <class T>
Where escaped(const Out<T>& o) {
  benchmark::DoNotOptimize(o.data());
  return whereIs(o.data());
}

// The inputs of one element type and length, made once: the family's
// arrays, and the hand side's views of the same bytes.
template <class T>
struct Inputs {
  U::Vector<T> v;
  U::Vector<Int> perm;                   // a permutation of 0 .. n-1
  U::Vector<std::pair<Int, T>> changes;  // n / 8 (index, value) pairs
  Columns<T> h;
  std::span<const Int> hperm;
  std::span<const Int> hidx;
  Columns<T> hval;
  explicit Inputs(Int n)
      : v(U::generate(n, [](Int i) { return element<T>(i); })),
        perm(permutation(n)),
        changes(U::zip(U::generate(n / 8, [this](Int k) { return U::unsafeIndex(perm, k * 8); }),
                       U::generate(n / 8, [](Int k) { return element<T>(k + 5); }))),
        h(v),
        hperm(Columns<Int>(perm).c),
        hidx(Columns<Int>(std::get<0>(changes.columns())).c),
        hval(std::get<1>(changes.columns())) {}

 private:
  // A full-period step through 0 .. n-1 (the step is prime to n).
  static U::Vector<Int> permutation(Int n) {
    Int step = (n / 3) | 1;
    while (std::gcd(step, n) != 1) step += 2;
    return U::generate(n, [=](Int i) { return (i * step) % n; });
  }
};
template <class T>
const Inputs<T>& inputs(Int n) {
  static std::map<Int, std::unique_ptr<Inputs<T>>> made;
  auto& slot = made[n];
  if (!slot) slot = std::make_unique<Inputs<T>>(n);
  return *slot;
}

// How far past its input, within a page, every row's first result starts.
constexpr std::size_t resultGap = 2048;

// The distance from input to output within a page.
std::size_t gapOf(Where input, Where output) { return (output % 4096 + 4096 - input % 4096) % 4096; }

// A block held while a row runs, below the blocks its iterations allocate,
// so that a fresh result starts where the row's first result is wanted. The
// allocator carves a result from the front of the free space that fits it (a
// freed block or the top of the heap); a pad of s bytes (its header
// included) carved there first moves the result by s. To carve the pad from
// that same space, a block of the result's size plus s is taken (it lands
// where the result would) and shrunk in place to s, which frees the rest.
// Blocks the kernel maps on their own (above malloc's mapping threshold) do
// not move: the distance stays as it is.
//
// Where a result is wanted: at one address per input and result size, the
// same for every repetition of both sides of a row, so both write the very
// same block: 64 KiB above where the first one would go (the front of the
// free space creeps up as the framework keeps small blocks of its own
// between rows) and resultGap past the input within a page. Placed only
// within a page, the two sides' results at 10^7 lay 4 to 16 KiB apart in
// most processes, so the two sides did not write the same block (moved by
// whole pages, one process each, the hand filter's result ran at times up to
// 1.3x apart). A row whose result cannot reach that address falls back to
// the distance within a page; the `outMiB` counter tells.
class Pad {
 public:
  template <class F>
  Pad(Where input, std::size_t resultBytes, F& body) {
    Where out = body();
    if (out == 0) return;
    // The first row wants its result a little above where it would go (the
    // free space's front creeps up as the framework keeps small blocks), at
    // resultGap past the input within a page.
    const Where first = out + headroom;
    const Where wanted =
        wantedAt().try_emplace({input, resultBytes}, first + gapOf(first, input + resultGap)).first->second;
    std::size_t padBytes = 0;
    if (out < wanted && wanted - out >= 32) {
      padBytes = wanted - out;
      padBy(resultBytes, padBytes);
      out = body();
    }
    if (out != wanted) {
      for (int tries = 0; tries < 8 && gapOf(input, out) != resultGap; ++tries) {
        padBytes = (padBytes + resultGap + 4096 - gapOf(input, out)) % 4096;
        if (padBytes < 32) padBytes += 4096;  // the smallest block
        padBy(resultBytes, padBytes);
        const Where before = out;
        out = body();
        if (out == before) break;
      }
    }
    gap_ = static_cast<double>(gapOf(input, out));
    outMiB_ = static_cast<double>(static_cast<std::intptr_t>(out - input)) / (1 << 20);
  }
  Pad(const Pad&) = delete;
  Pad& operator=(const Pad&) = delete;
  ~Pad() { std::free(pad_); }
  // The distance reached (-1 for a row without a result).
  double gap() const { return gap_; }
  // Where the result lay, in MiB past the input (0 for a row without one).
  double outMiB() const { return outMiB_; }

 private:
  static constexpr Where headroom = Where{64} << 10;
  // Where the results over each input (by its address and the result's size
  // in bytes) are wanted.
  static std::map<std::pair<Where, std::size_t>, Where>& wantedAt() {
    static std::map<std::pair<Where, std::size_t>, Where> at;
    return at;
  }
  // The pad made s bytes long (its header included), carved where the
  // result would go.
  void padBy(std::size_t resultBytes, std::size_t s) {
    std::free(pad_);
    pad_ = std::realloc(std::malloc(resultBytes + s), s - 8);  // 8 bytes of header
  }
  void* pad_ = nullptr;
  double gap_ = -1;
  double outMiB_ = 0;
};

// Runs body (which gives where its first result column lay, or 0)
// once per iteration, its results placed after input as Pad places them;
// reports items, the page faults per iteration (`faults`), which match
// between the two sides of a row, the distance of result from input
// (`gap` within a page, `outMiB` in all), and the share of the heap on 2 MiB pages (`huge`, 1 when both
// sides' inputs and results are).
template <class F>
void measure(benchmark::State& state, const void* input, F body) {
  // A result's first column: the byte array's header, then n elements of 8 bytes.
  const std::size_t columnBytes = 8 * static_cast<std::size_t>(state.range(0));
  const Pad pad(whereIs(input), headerBytes(columnBytes) + columnBytes, body);
  const double huge = bench::heapOnHugePages();
  const long faultsBefore = bench::pageFaults();
  for (auto _ : state) {
    benchmark::DoNotOptimize(body());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["faults"] = benchmark::Counter(static_cast<double>(bench::pageFaults() - faultsBefore) /
                                                static_cast<double>(state.iterations()));
  state.counters["gap"] = pad.gap();
  state.counters["outMiB"] = pad.outMiB();
  state.counters["huge"] = huge;
}

// ---------------------------------------------------------------------------

template <class T>
void BM_UnboxedFilter(benchmark::State& state) {
  const auto& in = inputs<T>(state.range(0));
  measure(state, firstColumn(in.v), [&] { return escaped(U::filter([](const T& x) { return keep(x); }, in.v)); });
}
template <class T>
void BM_HandFilter(benchmark::State& state) {
  const auto& in = inputs<T>(state.range(0));
  const Int n = state.range(0);
  measure(state, firstColumn(in.v), [&] {
    Out<T> o(n);
    Int j = 0;
    for (Int i = 0; i < n; ++i) {
      const T x = in.h.at(i);
      if (keep(x)) o.put(j++, x);
    }
    benchmark::DoNotOptimize(j);
    return escaped(o);
  });
}

// Both sides run out of line, given three inputs, so neither loop may
// assume that they are one column and read it once. Inlined into the timing
// loop, the family's loop over Int saw one column and was compiled to read
// it once per element, left scalar (one element per iteration), where the
// hand loop over three inputs was vectorised: 1.25x of it at 10^3.
template <class T>
[[gnu::noinline]] Where unboxedZipWith3(const U::Vector<T>& a, const U::Vector<T>& b, const U::Vector<T>& c) {
  return escaped(U::zipWith3([](const T& x, const T& y, const T& z) { return mulAdd(x, y, z); }, a, b, c));
}
template <class T>
void BM_UnboxedZipWith3(benchmark::State& state) {
  const auto& in = inputs<T>(state.range(0));
  measure(state, firstColumn(in.v), [&] { return unboxedZipWith3(in.v, in.v, in.v); });
}
template <class T>
[[gnu::noinline]] Where handZipWith3(const Columns<T>& a, const Columns<T>& b, const Columns<T>& c, Int n) {
  Out<T> o(n);
  for (Int i = 0; i < n; ++i) o.put(i, mulAdd(a.at(i), b.at(i), c.at(i)));
  return escaped(o);
}
template <class T>
void BM_HandZipWith3(benchmark::State& state) {
  const auto& in = inputs<T>(state.range(0));
  const Int n = state.range(0);
  measure(state, firstColumn(in.v), [&] { return handZipWith3(in.h, in.h, in.h, n); });
}

template <class T>
void BM_UnboxedScanlPrime(benchmark::State& state) {
  const auto& in = inputs<T>(state.range(0));
  measure(state, firstColumn(in.v), [&] {
    return escaped(U::scanlPrime([](const T& a, const T& b) { return plus(a, b); }, element<T>(1), in.v));
  });
}
template <class T>
void BM_HandScanlPrime(benchmark::State& state) {
  const auto& in = inputs<T>(state.range(0));
  const Int n = state.range(0);
  measure(state, firstColumn(in.v), [&] {
    Out<T> o(n + 1);
    T acc = element<T>(1);
    o.put(0, acc);
    for (Int i = 0; i < n; ++i) {
      acc = plus(acc, in.h.at(i));
      o.put(i + 1, acc);
    }
    return escaped(o);
  });
}

template <class T>
void BM_UnboxedMaximumBy(benchmark::State& state) {
  const auto& in = inputs<T>(state.range(0));
  measure(state, firstColumn(in.v), [&] {
    benchmark::DoNotOptimize(
        U::maximumBy([](const T& a, const T& b) { return Platform::compare(key(a), key(b)); }, in.v));
    return Where{0};
  });
}
template <class T>
void BM_HandMaximumBy(benchmark::State& state) {
  const auto& in = inputs<T>(state.range(0));
  const Int n = state.range(0);
  measure(state, firstColumn(in.v), [&] {
    T best = in.h.at(0);
    for (Int i = 1; i < n; ++i) {
      const T x = in.h.at(i);
      if (key(best) < key(x)) best = x;
    }
    benchmark::DoNotOptimize(best);
    return Where{0};
  });
}

template <class T>
void BM_UnboxedBackpermute(benchmark::State& state) {
  const auto& in = inputs<T>(state.range(0));
  measure(state, firstColumn(in.v), [&] { return escaped(U::backpermute(in.v, in.perm)); });
}
template <class T>
void BM_HandBackpermute(benchmark::State& state) {
  const auto& in = inputs<T>(state.range(0));
  const Int n = state.range(0);
  measure(state, firstColumn(in.v), [&] {
    Out<T> o(n);
    for (Int k = 0; k < n; ++k) {
      const Int i = in.hperm[static_cast<std::size_t>(k)];
      if (static_cast<std::uint64_t>(i) >= static_cast<std::uint64_t>(n)) std::abort();
      o.put(k, in.h.at(i));
    }
    return escaped(o);
  });
}

template <class T>
void BM_UnboxedUpdate(benchmark::State& state) {
  const auto& in = inputs<T>(state.range(0));
  measure(state, firstColumn(in.v), [&] { return escaped(U::update(in.v, in.changes)); });
}
template <class T>
void BM_HandUpdate(benchmark::State& state) {
  const auto& in = inputs<T>(state.range(0));
  const Int n = state.range(0);
  const Int m = n / 8;
  measure(state, firstColumn(in.v), [&] {
    Out<T> o(n);
    for (Int i = 0; i < n; ++i) o.put(i, in.h.at(i));
    for (Int k = 0; k < m; ++k) {
      const Int i = in.hidx[static_cast<std::size_t>(k)];
      if (static_cast<std::uint64_t>(i) >= static_cast<std::uint64_t>(n)) std::abort();
      o.put(i, in.hval.at(k));
    }
    return escaped(o);
  });
}

template <class T>
void BM_UnboxedPartition(benchmark::State& state) {
  const auto& in = inputs<T>(state.range(0));
  measure(state, firstColumn(in.v),
          [&] { return escaped(U::partition([](const T& x) { return keep(x); }, in.v)); });
}
// The same work by hand: one buffer, the kept elements from its front, the
// others from its back, which is then reversed into input order.
template <class T>
void BM_HandPartition(benchmark::State& state) {
  const auto& in = inputs<T>(state.range(0));
  const Int n = state.range(0);
  measure(state, firstColumn(in.v), [&] {
    Out<T> buf(n);
    Int i = 0, j = n;
    for (Int k = 0; k < n; ++k) {
      const T x = in.h.at(k);
      if (keep(x))
        buf.put(i++, x);
      else
        buf.put(--j, x);
    }
    buf.reverse(j, n);
    benchmark::DoNotOptimize(i);
    return escaped(buf);
  });
}

// The sum of every component over the zip of three columns (a triple, or
// a pair of a pair and a column where triples are not stored yet).
template <class T>
T sum3(const std::tuple<T, T, T>& t) {
  return plus(std::get<0>(t), plus(std::get<1>(t), std::get<2>(t)));
}
template <class T>
T sum3(const std::pair<std::pair<T, T>, T>& t) {
  return plus(t.first.first, plus(t.first.second, t.second));
}
// Both sides of the sum run out of line, given their three columns. A hand
// loop that can see it is given one column thrice reads it once. And inlined
// into the timing loop, the zip of one column thrice had its repeated
// storage tests threaded by GCC, whose estimate then took the fold for code
// that rarely runs: that copy was left scalar, 8 instructions an element
// where the copy run before timing, vectorised, took 4.5.
template <class T>
[[gnu::noinline]] T unboxedSumOfZip3(const U::Vector<T>& a, const U::Vector<T>& b, const U::Vector<T>& c) {
  const auto z = [&] {
    if constexpr (requires { U::zip3(a, b, c); })
      return U::zip3(a, b, c);
    else
      return U::zip(U::zip(a, b), c);
  }();
  return U::foldlPrime([](const T& acc, const auto& t) { return plus(acc, sum3<T>(t)); }, T{}, z);
}
template <class T>
void BM_UnboxedSumOfZip3(benchmark::State& state) {
  const auto& in = inputs<T>(state.range(0));
  measure(state, firstColumn(in.v), [&] {
    benchmark::DoNotOptimize(unboxedSumOfZip3(in.v, in.v, in.v));
    return Where{0};
  });
}
template <class T>
[[gnu::noinline]] T handSumOfZip3(const Columns<T>& a, const Columns<T>& b, const Columns<T>& c, Int n) {
  T acc{};
  for (Int i = 0; i < n; ++i) acc = plus(acc, plus(a.at(i), plus(b.at(i), c.at(i))));
  return acc;
}
template <class T>
void BM_HandSumOfZip3(benchmark::State& state) {
  const auto& in = inputs<T>(state.range(0));
  const Int n = state.range(0);
  measure(state, firstColumn(in.v), [&] {
    benchmark::DoNotOptimize(handSumOfZip3(in.h, in.h, in.h, n));
    return Where{0};
  });
}

// zip of two arrays: two slices and a record, whatever n.
template <class T>
void BM_UnboxedZip(benchmark::State& state) {
  const auto& in = inputs<T>(state.range(0));
  measure(state, firstColumn(in.v), [&] {
    benchmark::DoNotOptimize(U::zip(in.v, in.v));
    return Where{0};
  });
}

}  // namespace

#define UNBOXED_OPS_BENCH(name)                                                                     \
  BENCHMARK_TEMPLATE(name, Int)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);       \
  BENCHMARK_TEMPLATE(name, double)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);    \
  BENCHMARK_TEMPLATE(name, IntDouble)->Arg(1000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond)
UNBOXED_OPS_BENCH(BM_UnboxedFilter);
UNBOXED_OPS_BENCH(BM_HandFilter);
UNBOXED_OPS_BENCH(BM_UnboxedZipWith3);
UNBOXED_OPS_BENCH(BM_HandZipWith3);
UNBOXED_OPS_BENCH(BM_UnboxedScanlPrime);
UNBOXED_OPS_BENCH(BM_HandScanlPrime);
UNBOXED_OPS_BENCH(BM_UnboxedMaximumBy);
UNBOXED_OPS_BENCH(BM_HandMaximumBy);
UNBOXED_OPS_BENCH(BM_UnboxedBackpermute);
UNBOXED_OPS_BENCH(BM_HandBackpermute);
UNBOXED_OPS_BENCH(BM_UnboxedUpdate);
UNBOXED_OPS_BENCH(BM_HandUpdate);
UNBOXED_OPS_BENCH(BM_UnboxedPartition);
UNBOXED_OPS_BENCH(BM_HandPartition);
UNBOXED_OPS_BENCH(BM_UnboxedSumOfZip3);
UNBOXED_OPS_BENCH(BM_HandSumOfZip3);
UNBOXED_OPS_BENCH(BM_UnboxedZip);
