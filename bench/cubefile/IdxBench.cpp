// Decoding IDX files of every element type, from memory and from a file, and
// encoding a 60000 x 28 x 28 data set of unsigned bytes (the shape of
// Fashion-MNIST's training images).
//
// Decoding is measured against hand-written baselines in the same run:
//   - from memory, what frombuffer(bytes, dtype=big-endian type).astype(int64
//     or float64) does: one load, byte swap and widen loop over the buffer
//     into a fresh array;
//   - from a file, read() of the whole file into a fresh buffer, then the
//     same loop.
// Both sides allocate their 8-byte result afresh in each iteration; the
// baselines ask for huge pages inside their buffers as numpy does. The
// baselines are compiled for AVX2, so the compiler vectorises them as well
// as it can. Throughput is counted in file
// bytes. Each decode also reports the peak of live heap bytes it added
// (peak_MiB) beside the size of its result (result_MiB). The Ratio
// benchmarks run a decode and its baseline one after the other in every
// iteration and give the median ratio of their times.
//
// Run with glibc keeping freed memory, so the large results do not measure
// page faults (bench/cubefile/idx_vs_numpy.py measures them, against numpy):
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4294967295:glibc.malloc.trim_threshold=4294967295
//   ./build/release/bench/cubefile_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <Data/IDX.hpp>
#include <Data/Vector/Primitive/Mutable.hpp>

// Live and peak heap bytes, through a replacement operator new (the
// libraries' storage comes from it too).
namespace {
std::size_t liveBytes = 0, peakBytes = 0;
[[gnu::noinline]] void* acquire(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  liveBytes += ::malloc_usable_size(p);
  peakBytes = std::max(peakBytes, liveBytes);
  return p;
}
[[gnu::noinline]] void release(void* p) noexcept {
  if (p) liveBytes -= ::malloc_usable_size(p);
  std::free(p);
}
}  // namespace
void* operator new(std::size_t n) { return acquire(n); }
void* operator new[](std::size_t n) { return acquire(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace {

using namespace Data::IDX;
using Platform::Int;

constexpr Int images = 60000, rows = 28, cols = 28;
constexpr Int pixels = images * rows * cols;
// Every other element type: 8 M elements, a 64 MiB result.
constexpr Int otherElements = Int{8} << 20;

constexpr int widthOf(IDXContentType t) {
  return t == IDXUnsignedByte || t == IDXSignedByte ? 1 : t == IDXShort ? 2 : t == IDXDouble ? 8 : 4;
}
constexpr unsigned char codeOf(IDXContentType t) {
  constexpr unsigned char codes[] = {0x08, 0x09, 0x0B, 0x0C, 0x0D, 0x0E};
  return codes[static_cast<int>(t)];
}

const std::filesystem::path& scratch() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("idx-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    std::atexit([] { std::filesystem::remove_all(scratch()); });
    return d;
  }();
  return dir;
}

// A generated data file of type t: its bytes, its path and its header size.
// Floating-point elements are finite numbers; the others any bit pattern.
struct File {
  std::string bytes;
  std::filesystem::path path;
  Int header = 0, elements = 0;
};
const File& file(IDXContentType t) {
  static std::map<IDXContentType, File> files;
  File& f = files[t];
  if (!f.bytes.empty()) return f;
  const bool fashion = t == IDXUnsignedByte;
  const std::vector<Int> dims = fashion ? std::vector<Int>{images, rows, cols} : std::vector<Int>{otherElements};
  f.elements = fashion ? pixels : otherElements;
  f.bytes = {0, 0, static_cast<char>(codeOf(t)), static_cast<char>(dims.size())};
  for (Int d : dims)
    for (int sh = 24; sh >= 0; sh -= 8) f.bytes += static_cast<char>(d >> sh);
  f.header = static_cast<Int>(f.bytes.size());
  std::uint64_t s = 12345;
  auto next = [&] { return (s = s * 6364136223846793005ULL + 1442695040888963407ULL) >> 11; };
  const int w = widthOf(t);
  for (Int i = 0; i < f.elements; ++i) {
    std::uint64_t bits = next();
    if (t == IDXFloat) bits = std::bit_cast<std::uint32_t>(static_cast<float>(bits % 100000) / 7.0f);
    if (t == IDXDouble) bits = std::bit_cast<std::uint64_t>(static_cast<double>(bits % 100000) / 7.0);
    for (int b = w - 1; b >= 0; --b) f.bytes += static_cast<char>(bits >> (8 * b));
  }
  f.path = scratch() / ("data-" + std::to_string(static_cast<int>(t)));
  std::FILE* out = std::fopen(f.path.c_str(), "wb");
  std::fwrite(f.bytes.data(), 1, f.bytes.size(), out);
  std::fclose(out);
  return f;
}

// The baseline's loop: each big-endian element loaded, swapped and widened.
template <IDXContentType K>
[[gnu::target("avx2")]] void widenLoop(const unsigned char* in, Int n, void* out) {
  if constexpr (K == IDXFloat || K == IDXDouble) {
    double* o = static_cast<double*>(out);
    for (Int i = 0; i < n; ++i) {
      if constexpr (K == IDXFloat) {
        std::uint32_t w;
        std::memcpy(&w, in + 4 * i, 4);
        o[i] = std::bit_cast<float>(__builtin_bswap32(w));
      } else {
        std::uint64_t w;
        std::memcpy(&w, in + 8 * i, 8);
        o[i] = std::bit_cast<double>(__builtin_bswap64(w));
      }
    }
  } else {
    Int* o = static_cast<Int*>(out);
    for (Int i = 0; i < n; ++i) {
      if constexpr (K == IDXUnsignedByte) o[i] = in[i];
      if constexpr (K == IDXSignedByte) o[i] = static_cast<std::int8_t>(in[i]);
      if constexpr (K == IDXShort) o[i] = static_cast<std::int16_t>((in[2 * i] << 8) | in[2 * i + 1]);
      if constexpr (K == IDXInt) {
        std::uint32_t w;
        std::memcpy(&w, in + 4 * i, 4);
        o[i] = static_cast<std::int32_t>(__builtin_bswap32(w));
      }
    }
  }
}

// Huge pages for the whole 2 MiB pages inside a fresh buffer of 4 MiB or
// more, as numpy asks for its arrays.
void adviseInterior(void* p, std::size_t bytes) {
  constexpr std::uintptr_t huge = std::uintptr_t{1} << 21;
  const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(p) + huge - 1) & ~(huge - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(huge - 1);
  if (bytes >= 2 * huge && end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// The 8-byte result of the baseline, in a fresh array with numpy's advice.
template <IDXContentType K>
Data::Primitive::MutableByteArray baseline(const unsigned char* content, Int n) {
  Data::Primitive::MutableByteArray out = Data::Vector::Primitive::Mutable::allocate<Int>(n);
  adviseInterior(out.contents(), static_cast<std::size_t>(n) * 8);
  widenLoop<K>(content, n, out.contents());
  return out;
}

// The decoded content's bytes equal the baseline's (checked once per run).
template <IDXContentType K>
bool agrees(const std::optional<IDXData>& d, const File& f) {
  if (!d) return false;
  const auto ref = baseline<K>(reinterpret_cast<const unsigned char*>(f.bytes.data()) + f.header, f.elements);
  const void* got = d->ints() ? static_cast<const void*>(d->ints()->content.data()) : d->doubles()->content.data();
  const Int len = d->visit([](const auto& x) { return x.content.length(); });
  return len == f.elements && std::memcmp(got, ref.contents(), static_cast<std::size_t>(len) * 8) == 0;
}

// Runs op once per iteration, keeping its result until the next, and counts
// file bytes, the result's size and the most heap op added at once.
template <class Op>
void measure(benchmark::State& state, const File& f, Op op) {
  std::size_t peak = 0;
  for (auto _ : state) {
    const std::size_t before = liveBytes;
    peakBytes = liveBytes;
    const auto result = op();
    peak = std::max(peak, peakBytes - before);
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<Int>(f.bytes.size()));
  state.counters["result_MiB"] = static_cast<double>(f.elements * 8) / (1 << 20);
  state.counters["peak_MiB"] = static_cast<double>(peak) / (1 << 20);
}

// The four ways to a decoded content, each a callable made once per
// benchmark: decodeIDX over the file's bytes in memory, as one chunk; the
// frombuffer(...).astype loop over the same bytes; decodeIDXFile of the file
// on disk, used at once; read() of the whole file into a fresh buffer, then
// the loop.
template <IDXContentType K>
auto decodeMemory(const File& f) {
  return [bytes = ByteString::fromChunks({f.bytes})] { return decodeIDX(bytes); };
}
template <IDXContentType K>
auto baselineMemory(const File& f) {
  return [&f] { return baseline<K>(reinterpret_cast<const unsigned char*>(f.bytes.data()) + f.header, f.elements); };
}
template <IDXContentType K>
auto decodeFile(const File& f) {
  return [&f] { return decodeIDXFile(f.path).get(); };
}
template <IDXContentType K>
auto baselineFile(const File& f) {
  return [&f] {
    const std::size_t size = f.bytes.size();
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
    adviseInterior(buffer.get(), size);
    const int fd = ::open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t at = 0;
    while (at < size) {
      const ssize_t k = ::read(fd, buffer.get() + at, size - at);
      if (k <= 0) break;
      at += static_cast<std::size_t>(k);
    }
    ::close(fd);
    return baseline<K>(buffer.get() + f.header, f.elements);
  };
}

// A decode, first checked against the baseline's content.
template <IDXContentType K, class Op>
void measureDecode(benchmark::State& state, Op op) {
  if (!agrees<K>(op(), file(K))) state.SkipWithError("decoded content differs from the baseline's");
  measure(state, file(K), op);
}
template <IDXContentType K>
void BM_DecodeMemory(benchmark::State& state) {
  measureDecode<K>(state, decodeMemory<K>(file(K)));
}
template <IDXContentType K>
void BM_BaselineMemory(benchmark::State& state) {
  measure(state, file(K), baselineMemory<K>(file(K)));
}
template <IDXContentType K>
void BM_DecodeFile(benchmark::State& state) {
  measureDecode<K>(state, decodeFile<K>(file(K)));
}
template <IDXContentType K>
void BM_BaselineFile(benchmark::State& state) {
  measure(state, file(K), baselineFile<K>(file(K)));
}

// The decode's time over the baseline's, both run in each iteration one
// after the other (in turn first), so that a change in the machine's load
// meets both: the median of the per-iteration ratios of wall time and of the
// process's CPU time (a large decode converts on several threads; their time
// counts).
template <class Decode, class Baseline>
void ratio(benchmark::State& state, Decode decode, Baseline base) {
  auto timed = [](auto op, double& wall, double& cpu) {
    timespec c0, c1;
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
    const auto w0 = std::chrono::steady_clock::now();
    {
      const auto result = op();
      benchmark::DoNotOptimize(result);
      benchmark::ClobberMemory();
    }
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
    cpu = static_cast<double>(c1.tv_sec - c0.tv_sec) + 1e-9 * static_cast<double>(c1.tv_nsec - c0.tv_nsec);
  };
  std::vector<double> walls, cpus;
  bool decodeFirst = true;
  for (auto _ : state) {
    double w1 = 0, c1 = 0, w2 = 0, c2 = 0;
    // Each goes first in every other iteration.
    if (decodeFirst) timed(decode, w1, c1);
    timed(base, w2, c2);
    if (!decodeFirst) timed(decode, w1, c1);
    decodeFirst = !decodeFirst;
    walls.push_back(w1 / w2);
    cpus.push_back(c1 / c2);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["wall_ratio"] = median(walls);
  state.counters["cpu_ratio"] = median(cpus);
}
template <IDXContentType K>
void BM_RatioMemory(benchmark::State& state) {
  ratio(state, decodeMemory<K>(file(K)), baselineMemory<K>(file(K)));
}
template <IDXContentType K>
void BM_RatioFile(benchmark::State& state) {
  ratio(state, decodeFile<K>(file(K)), baselineFile<K>(file(K)));
}

// ---- Encoding: the Fashion-MNIST-shaped data set ----

struct Encoded {
  IDXData value = IDXInts{IDXUnsignedByte, {}, {}};
  std::size_t size = 0;
};
const Encoded& encoded() {
  static const Encoded e = [] {
    const File& f = file(IDXUnsignedByte);
    return Encoded{*decodeIDX(ByteString::fromChunks({f.bytes})), f.bytes.size()};
  }();
  return e;
}

void BM_EncodeIDX(benchmark::State& state) {
  const Encoded& f = encoded();
  for (auto _ : state) {
    const ByteString out = encodeIDX(f.value);
    Int n = 0;
    for (Int i = 0; const std::string* c = out.chunk(i); ++i) n += static_cast<Int>(c->size());
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<Int>(f.size));
}

// The writer into one buffer, as put does.
void BM_PutIDX(benchmark::State& state) {
  const Encoded& f = encoded();
  for (auto _ : state) {
    Data::Binary::Builder b;
    Data::Binary::put(f.value, b);
    const std::string out = b.take();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<Int>(f.size));
}

// The hand-written writer: header, then each pixel's low byte into a buffer
// of the file's size.
void BM_HandNarrow(benchmark::State& state) {
  const Encoded& f = encoded();
  const Int* px = f.value.ints()->content.data();
  for (auto _ : state) {
    std::string out(static_cast<std::size_t>(16 + pixels), '\0');
    unsigned char* o = reinterpret_cast<unsigned char*>(out.data());
    const unsigned char header[16] = {0, 0, 8, 3, 0, 0, 0xEA, 0x60, 0, 0, 0, 28, 0, 0, 0, 28};
    std::memcpy(o, header, 16);
    for (Int i = 0; i < pixels; ++i) o[16 + i] = static_cast<unsigned char>(px[i]);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<Int>(f.size));
}

void BM_EncodeIDXFile(benchmark::State& state) {
  const Encoded& f = encoded();
  const auto path = scratch() / "written-idx3-ubyte";
  for (auto _ : state) encodeIDXFile(f.value, path);
  state.SetBytesProcessed(state.iterations() * static_cast<Int>(f.size));
}

}  // namespace

#define IDX_DECODE(kind)                                                                      \
  BENCHMARK_TEMPLATE(BM_DecodeMemory, kind)->Unit(benchmark::kMillisecond)->UseRealTime();  \
  BENCHMARK_TEMPLATE(BM_BaselineMemory, kind)->Unit(benchmark::kMillisecond)->UseRealTime(); \
  BENCHMARK_TEMPLATE(BM_DecodeFile, kind)->Unit(benchmark::kMillisecond)->UseRealTime();    \
  BENCHMARK_TEMPLATE(BM_BaselineFile, kind)->Unit(benchmark::kMillisecond)->UseRealTime();   \
  BENCHMARK_TEMPLATE(BM_RatioMemory, kind)->Unit(benchmark::kMillisecond)->Iterations(21);   \
  BENCHMARK_TEMPLATE(BM_RatioFile, kind)->Unit(benchmark::kMillisecond)->Iterations(21)
IDX_DECODE(IDXUnsignedByte);
IDX_DECODE(IDXSignedByte);
IDX_DECODE(IDXShort);
IDX_DECODE(IDXInt);
IDX_DECODE(IDXFloat);
IDX_DECODE(IDXDouble);

BENCHMARK(BM_EncodeIDX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PutIDX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandNarrow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeIDXFile)->Unit(benchmark::kMillisecond);
