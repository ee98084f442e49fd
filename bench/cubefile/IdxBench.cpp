// Decoding and encoding a generated IDX data file of 60000 x 28 x 28
// unsigned bytes and its 60000 labels.
//
// Decoding is measured three ways in the same run:
//   - decodeIDX of the file's bytes in memory, against numpy's
//     frombuffer(...).astype(int64) of the same bytes (python3, timed inside
//     the interpreter, one child process per repetition);
//   - decodeIDXFile of the file on disk, against read() of the whole file
//     and a widening loop in C++.
// Every side allocates its 8-byte result afresh in each iteration, through
// the same allocator. Encoding is measured against a narrowing loop into a
// buffer of the file's size. Throughput is counted in file bytes.
//
// Run with glibc keeping freed memory, so the large results do not measure
// page faults:
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4294967295:glibc.malloc.trim_threshold=4294967295
//   ./build/release/bench/cubefile_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <Data/IDX.hpp>
#include <Data/Vector/Primitive/Mutable.hpp>

namespace {

using namespace Data::IDX;
using Platform::Int;

constexpr Int images = 60000, rows = 28, cols = 28;
constexpr Int pixels = images * rows * cols;

struct Files {
  std::filesystem::path dir, data, labels;
  std::string dataBytes, labelBytes;
  IDXData value = IDXInts{IDXUnsignedByte, {}, {}};
  IDXLabels labelValue;
};

// The generated files, made once: pixels from a small linear congruential
// generator, labels 0 to 9.
const Files& files() {
  static const Files f = [] {
    Files f;
    f.dir = std::filesystem::temp_directory_path() / ("idx-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(f.dir);
    f.data = f.dir / "images-idx3-ubyte";
    f.labels = f.dir / "labels-idx1-ubyte";
    std::uint32_t s = 12345;
    auto next = [&] { return (s = s * 1664525u + 1013904223u) >> 24; };
    const Int dims[] = {images, rows, cols};
    std::vector<Int> dimList(dims, dims + 3);
    Data::Primitive::MutableByteArray px = Data::Vector::Primitive::Mutable::allocate<Int>(pixels);
    for (Int i = 0; i < pixels; ++i) reinterpret_cast<Int*>(px.contents())[i] = next() & 0xFF;
    Data::Primitive::MutableByteArray lb = Data::Vector::Primitive::Mutable::allocate<Int>(images);
    for (Int i = 0; i < images; ++i) reinterpret_cast<Int*>(lb.contents())[i] = next() % 10;
    Data::Primitive::MutableByteArray dm = Data::Vector::Primitive::Mutable::allocate<Int>(3);
    std::memcpy(dm.contents(), dims, sizeof dims);
    f.value = IDXInts{IDXUnsignedByte, UVector<Int>(0, 3, Data::Primitive::unsafeFreezeByteArray(dm)),
                      UVector<Int>(0, pixels, Data::Primitive::unsafeFreezeByteArray(px))};
    f.labelValue = IDXLabels{UVector<Int>(0, images, Data::Primitive::unsafeFreezeByteArray(lb))};
    encodeIDXFile(f.value, f.data);
    encodeIDXLabelsFile(f.labelValue, f.labels);
    f.dataBytes = encodeIDX(f.value).toStrict();
    f.labelBytes = encodeIDXLabels(f.labelValue).toStrict();
    std::atexit([] { std::filesystem::remove_all(files().dir); });
    return f;
  }();
  return f;
}

// decode over the bytes in memory, as one chunk.
template <class F>
void decodeBytes(benchmark::State& state, const std::string& file, F decode) {
  const ByteString bytes = ByteString::fromChunks({file});
  for (auto _ : state) {
    const auto d = decode(bytes);
    if (!d) state.SkipWithError("no value");
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<Int>(file.size()));
}
void BM_DecodeIDX(benchmark::State& state) { decodeBytes(state, files().dataBytes, decodeIDX); }
void BM_DecodeIDXLabels(benchmark::State& state) { decodeBytes(state, files().labelBytes, decodeIDXLabels); }

// numpy over the same bytes: python3 reads the file once, then times
// frombuffer(...).astype(int64) `iterations` times; each timing becomes one
// iteration here.
void numpyDecode(benchmark::State& state, const std::filesystem::path& path, int offset, Int size) {
  constexpr int iterations = 20;
  // Debian's interpreter, which carries Debian's numpy.
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string command =
      python + " -c 'import sys, time, numpy as np\n"
      "b = open(sys.argv[1], \"rb\").read()\n"
      "for _ in range(" + std::to_string(iterations) + "):\n"
      "    t = time.perf_counter(); a = np.frombuffer(b, dtype=np.uint8, offset=" + std::to_string(offset) +
      ").astype(np.int64); t = time.perf_counter() - t\n"
      "    assert a.shape[0] == " + std::to_string(size - offset) + "\n"
      "    print(t)\n"
      "    del a' " + path.string();
  std::vector<double> times;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    double t;
    while (std::fscanf(p, "%lf", &t) == 1) times.push_back(t);
    ::pclose(p);
  }
  if (times.size() != iterations) {
    state.SkipWithError("python3 with numpy did not run");
    for (auto _ : state) {
    }
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) state.SetIterationTime(times[i++ % times.size()]);
  state.SetBytesProcessed(state.iterations() * size);
}
void BM_NumpyFrombufferAstype(benchmark::State& state) {
  numpyDecode(state, files().data, 16, static_cast<Int>(files().dataBytes.size()));
}
void BM_NumpyLabelsFrombufferAstype(benchmark::State& state) {
  numpyDecode(state, files().labels, 8, static_cast<Int>(files().labelBytes.size()));
}

void BM_DecodeIDXFile(benchmark::State& state) {
  const Files& f = files();
  for (auto _ : state) {
    const auto d = decodeIDXFile(f.data).get();
    if (!d) state.SkipWithError("no value");
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<Int>(f.dataBytes.size()));
}

// The hand-written reader: read() the whole file into a buffer, then widen
// the pixels into a fresh array of Int.
void BM_HandReadWiden(benchmark::State& state) {
  const Files& f = files();
  const Int size = static_cast<Int>(f.dataBytes.size());
  for (auto _ : state) {
    auto buffer = std::make_unique<unsigned char[]>(static_cast<std::size_t>(size));
    const int fd = ::open(f.data.c_str(), O_RDONLY);
    Int at = 0;
    while (at < size) {
      const ssize_t k = ::read(fd, buffer.get() + at, static_cast<std::size_t>(size - at));
      if (k <= 0) break;
      at += k;
    }
    ::close(fd);
    Data::Primitive::MutableByteArray out = Data::Vector::Primitive::Mutable::allocate<Int>(pixels);
    Int* o = reinterpret_cast<Int*>(out.contents());
    const unsigned char* in = buffer.get() + 16;
    for (Int i = 0; i < pixels; ++i) o[i] = in[i];
    benchmark::DoNotOptimize(o);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_EncodeIDX(benchmark::State& state) {
  const Files& f = files();
  for (auto _ : state) {
    const ByteString out = encodeIDX(f.value);
    Int n = 0;
    for (Int i = 0; const std::string* c = out.chunk(i); ++i) n += static_cast<Int>(c->size());
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<Int>(f.dataBytes.size()));
}

// The writer into one buffer, as put does.
void BM_PutIDX(benchmark::State& state) {
  const Files& f = files();
  for (auto _ : state) {
    Data::Binary::Builder b;
    Data::Binary::put(f.value, b);
    const std::string out = b.take();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<Int>(f.dataBytes.size()));
}

// The hand-written writer: header, then each pixel's low byte into a buffer
// of the file's size.
void BM_HandNarrow(benchmark::State& state) {
  const Files& f = files();
  const Int* px = f.value.ints()->content.data();
  for (auto _ : state) {
    std::string out(static_cast<std::size_t>(16 + pixels), '\0');
    unsigned char* o = reinterpret_cast<unsigned char*>(out.data());
    const unsigned char header[16] = {0, 0, 8, 3, 0, 0, 0xEA, 0x60, 0, 0, 0, 28, 0, 0, 0, 28};
    std::memcpy(o, header, 16);
    for (Int i = 0; i < pixels; ++i) o[16 + i] = static_cast<unsigned char>(px[i]);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<Int>(f.dataBytes.size()));
}

void BM_EncodeIDXFile(benchmark::State& state) {
  const Files& f = files();
  const auto path = f.dir / "written-idx3-ubyte";
  for (auto _ : state) encodeIDXFile(f.value, path);
  state.SetBytesProcessed(state.iterations() * static_cast<Int>(f.dataBytes.size()));
}

}  // namespace

BENCHMARK(BM_DecodeIDX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumpyFrombufferAstype)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_DecodeIDXFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandReadWiden)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeIDXLabels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NumpyLabelsFrombufferAstype)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_EncodeIDX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PutIDX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandNarrow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeIDXFile)->Unit(benchmark::kMillisecond);
