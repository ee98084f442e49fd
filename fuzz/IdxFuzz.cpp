// libFuzzer target over the two IDX readers. The first input byte picks the
// reader and how the rest is cut into chunks; the rest is the file.
//
// Checked on every input: the reader ends (value or "not enough bytes" /
// "Unrecognized IDX content type: ..."), never reads past the input, and a
// decoded data set that is writable reads back the same after writing.
// libFuzzer's memory limits catch an allocation driven by a header's claim.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include <Data/IDX.hpp>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::size_t step = 1 + (mode >> 1) % 64;
  const ByteString bytes = chunked(data + 1, size - 1, (mode & 0x40) ? size : step);
  if (mode & 1) {
    const auto r = Data::Binary::runGetOrFail(Data::IDX::Internal::getLabels, bytes);
    require(r.consumed <= static_cast<Int>(size - 1));
    require(r.value.has_value() || knownFailure(r.failure));
    require(r.value.has_value() == Data::IDX::decodeIDXLabels(bytes).has_value());
    return 0;
  }
  const auto r = Data::Binary::runGetOrFail(Data::IDX::Internal::getData, bytes);
  require(r.consumed <= static_cast<Int>(size - 1));
  require(r.value.has_value() || knownFailure(r.failure));
  if (!r.value) return 0;
  // Whatever reads from a file writes back (a refusal escapes as a crash).
  const ByteString written = Data::IDX::encodeIDX(*r.value);
  const auto back = Data::IDX::decodeIDX(written);
  require(back.has_value());
  require(same(*back, *r.value));
  return 0;
}
