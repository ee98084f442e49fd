// A C entry to the IDX decoder for idx_vs_numpy.py, which times it against
// numpy in the same process through ctypes. Each decode keeps its result in
// a handle the script releases outside the timed region, as it deletes
// numpy's arrays outside its own.
#include <sys/mman.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <Data/IDX.hpp>

using namespace Data::IDX;

extern "C" {

// The bytes as the decoder's input, copied once (as numpy's input is a bytes
// object made before its timing).
[[gnu::visibility("default")]] void* idx_bytes(const char* p, long n) {
  return new ByteString(ByteString::fromChunks({std::string(p, static_cast<std::size_t>(n))}));
}
[[gnu::visibility("default")]] void idx_bytes_release(void* b) { delete static_cast<ByteString*>(b); }

// A decode from memory or from a file; null when the input holds no data set.
[[gnu::visibility("default")]] void* idx_decode(const void* bytes) {
  std::optional<IDXData> d = decodeIDX(*static_cast<const ByteString*>(bytes));
  return d ? new IDXData(std::move(*d)) : nullptr;
}
[[gnu::visibility("default")]] void* idx_decode_file(const char* path) {
  std::optional<IDXData> d = decodeIDXFile(path).get();
  return d ? new IDXData(std::move(*d)) : nullptr;
}

// The decoded elements, 8 bytes each, and their count.
[[gnu::visibility("default")]] const void* idx_content(const void* d, long* n) {
  const IDXData& x = *static_cast<const IDXData*>(d);
  *n = x.visit([](const auto& c) { return c.content.length(); });
  return x.ints() ? static_cast<const void*>(x.ints()->content.data()) : x.doubles()->content.data();
}
[[gnu::visibility("default")]] void idx_release(void* d) { delete static_cast<IDXData*>(d); }

// The least any decode into fresh memory pays: seconds to fault in `bytes`
// of new memory as huge pages on a huge-page boundary (one write per 4 KiB),
// the mapping made before and removed after the timing.
[[gnu::visibility("default")]] double idx_fresh_pages(long bytes) {
  constexpr std::size_t huge = std::size_t{1} << 21;
  const std::size_t length = (static_cast<std::size_t>(bytes) + 2 * huge - 1) & ~(huge - 1);
  void* map = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return -1;
  char* p = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(map) + huge - 1) & ~(huge - 1));
  ::madvise(p, length - huge, MADV_HUGEPAGE);
  const auto start = std::chrono::steady_clock::now();
  for (long at = 0; at < bytes; at += 4096) static_cast<volatile char*>(p)[at] = 1;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::munmap(map, length);
  return seconds;
}
}
