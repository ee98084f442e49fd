// libFuzzer target over the two IDX readers. The first input byte picks the
// reader, how the rest is cut into chunks and whether it is also read from a
// file or a pipe; the rest is the file.
//
// Checked on every input: the reader ends (value or "not enough bytes" /
// "Unrecognized IDX content type: ..."), never reads past the input, reading
// the bytes from a file gives what reading them in memory gives, a decoded
// label set reads back the same after writing, and so does a decoded data set,
// whose first partitions (as Int and as double) are its content in order or
// raise the slice error. libFuzzer's memory limits catch an allocation driven
// by a header's claim.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <Data/IDX.hpp>
#include <Platform/Error.hpp>

namespace {

using Data::ByteString::Lazy::ByteString;
using Platform::Int;

ByteString chunked(const std::uint8_t* data, std::size_t size, std::size_t step) {
  std::vector<std::string> cs;
  for (std::size_t at = 0; at < size; at += step)
    cs.emplace_back(reinterpret_cast<const char*>(data) + at, std::min(step, size - at));
  return ByteString::fromChunks(std::move(cs));
}

void require(bool ok) {
  if (!ok) std::abort();
}

bool knownFailure(const std::string& m) {
  return m == "not enough bytes" || m.rfind("Unrecognized IDX content type: ", 0) == 0;
}

// Same alternative, type, dimensions and content; doubles by bit pattern,
// except that any two NaNs match (a signalling single-precision NaN is
// quieted when it is widened).
template <class T>
bool sameElements(const Data::IDX::UVector<T>& x, const Data::IDX::UVector<T>& y) {
  if (x.length() != y.length()) return false;
  for (Int i = 0; i < x.length(); ++i) {
    const T a = x.data()[i], b = y.data()[i];
    if constexpr (std::is_floating_point_v<T>) {
      if (a != a && b != b) continue;
      if (std::bit_cast<std::uint64_t>(a) != std::bit_cast<std::uint64_t>(b)) return false;
    } else if (a != b) {
      return false;
    }
  }
  return true;
}

bool same(const Data::IDX::IDXData& a, const Data::IDX::IDXData& b) {
  using namespace Data::IDX::Internal;
  if (isIDXReal(a) != isIDXReal(b) || idxType(a) != idxType(b)) return false;
  if (!sameElements(idxDimensions(a), idxDimensions(b))) return false;
  if (a.ints()) return sameElements(a.ints()->content, b.ints()->content);
  return sameElements(a.doubles()->content, b.doubles()->content);
}

bool same(const Data::IDX::IDXLabels& a, const Data::IDX::IDXLabels& b) { return sameElements(a.labels, b.labels); }

// What the file reader makes of the bytes: from an in-memory file, whose
// size the reader knows, or from a pipe, whose size it does not (the input
// fits the pipe's buffer).
template <class T>
std::optional<T> fromFile(Platform::Lazy<std::optional<T>> (*decode)(const std::filesystem::path&),
                          const std::uint8_t* data, std::size_t size, bool pipe) {
  int fds[2];
  if (pipe) {
    require(::pipe2(fds, O_CLOEXEC) == 0);
  } else {
    fds[0] = fds[1] = ::memfd_create("idx", MFD_CLOEXEC);
    require(fds[0] >= 0);
  }
  for (std::size_t at = 0; at < size;) {
    const ssize_t k = ::write(fds[1], data + at, size - at);
    require(k > 0);
    at += static_cast<std::size_t>(k);
  }
  // Opened while the pipe has a writer, read once it has none.
  const auto r = decode("/proc/self/fd/" + std::to_string(fds[0]));
  if (pipe) ::close(fds[1]);
  std::optional<T> v = r.get();
  ::close(fds[0]);
  return v;
}

// The file reader agrees with the reader in memory.
template <class T>
void sameFromFile(Platform::Lazy<std::optional<T>> (*decode)(const std::filesystem::path&), const std::uint8_t* data,
                  std::size_t size, bool pipe, const std::optional<T>& inMemory) {
  const std::optional<T> r = fromFile(decode, data, size, pipe);
  require(r.has_value() == inMemory.has_value());
  if (r) require(same(*r, *inMemory));
}

// The first partitions of d: partition i is the content from i*s, or raises
// the slice error; with no dimensions, asking for them raises the index error.
template <class T>
void partitionsHold(Platform::List<Data::IDX::UVector<T>> (*partitioned)(const Data::IDX::IDXData&),
                    const Data::IDX::IDXData& d, const Data::IDX::UVector<T>& content) {
  const auto& dims = Data::IDX::Internal::idxDimensions(d);
  Platform::List<Data::IDX::UVector<T>> parts;
  try {
    parts = partitioned(d);
  } catch (const Platform::Error& e) {
    require(dims.length() == 0 && e.message() == "index out of bounds (0,0)");
    return;
  }
  require(dims.length() > 0);
  Int i = 0;
  for (auto it = parts.begin(); it != std::default_sentinel && i < 16; ++it, ++i) {
    try {
      const Data::IDX::UVector<T>& p = *it;
      const Int from = i * p.length();
      require(from + p.length() <= content.length());
      require(p.length() == 0 ||
              std::memcmp(p.data(), content.data() + from, static_cast<std::size_t>(p.length()) * sizeof(T)) == 0);
    } catch (const Platform::Error& e) {
      require(e.message().rfind("invalid slice (", 0) == 0);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::size_t step = 1 + (mode >> 1) % 64;
  const ByteString bytes = chunked(data + 1, size - 1, (mode & 0x40) ? size : step);
  // With the top bit the bytes are read from a file too: a pipe where bit 1
  // is set and they fit its buffer.
  const bool viaPipe = (mode & 2) && size <= 65536;
  if (mode & 1) {
    const auto r = Data::Binary::runGetOrFail(Data::IDX::Internal::getLabels, bytes);
    require(r.consumed <= static_cast<Int>(size - 1));
    require(r.value.has_value() || knownFailure(r.failure));
    require(r.value.has_value() == Data::IDX::decodeIDXLabels(bytes).has_value());
    if (mode & 0x80) sameFromFile(&Data::IDX::decodeIDXLabelsFile, data + 1, size - 1, viaPipe, r.value);
    if (!r.value) return 0;
    const auto back = Data::IDX::decodeIDXLabels(Data::IDX::encodeIDXLabels(*r.value));
    require(back.has_value());
    require(same(*back, *r.value));
    return 0;
  }
  const auto r = Data::Binary::runGetOrFail(Data::IDX::Internal::getData, bytes);
  require(r.consumed <= static_cast<Int>(size - 1));
  require(r.value.has_value() || knownFailure(r.failure));
  if (mode & 0x80) sameFromFile(&Data::IDX::decodeIDXFile, data + 1, size - 1, viaPipe, r.value);
  if (!r.value) return 0;
  partitionsHold(&Data::IDX::partitionedIntData, *r.value, Data::IDX::Internal::idxIntContent(*r.value));
  partitionsHold(&Data::IDX::partitionedDoubleData, *r.value, Data::IDX::Internal::idxDoubleContent(*r.value));
  // Whatever reads from a file writes back (a refusal escapes as a crash).
  const ByteString written = Data::IDX::encodeIDX(*r.value);
  const auto back = Data::IDX::decodeIDX(written);
  require(back.has_value());
  require(same(*back, *r.value));
  return 0;
}
