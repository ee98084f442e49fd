#include <Data/IDX/Internal.hpp>

#include <sched.h>
#include <sys/mman.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Internal/Raise.hpp>
#include <Platform/Error.hpp>

namespace Data::IDX::Internal {

namespace {

using Data::Primitive::MutableByteArray;
using Data::Primitive::unsafeFreezeByteArray;
using Data::Vector::Primitive::Mutable::allocate;

// A fresh array of n elements of T, by the primitive allocation rule, filled
// by fill(T* out).
template <class T, class F>
UVector<T> build(Int n, F fill) {
  MutableByteArray b = allocate<T>(n);
  fill(reinterpret_cast<T*>(b.contents()));
  return UVector<T>(0, n, unsafeFreezeByteArray(std::move(b)));
}

// Nearest integer, ties to even; NaN, the infinities and values outside Int
// give the smallest Int.
Int roundToInt(double x) noexcept {
  const double r = std::nearbyint(x);
  // -2^63 is exact; 2^63 is the first value out of range above.
  if (!(r >= -0x1p63 && r < 0x1p63)) return Platform::minInt;
  return static_cast<Int>(r);
}

template <class T>
bool sameElements(const UVector<T>& a, const UVector<T>& b) {
  if (a.length() != b.length()) return false;
  const T* x = a.data();
  const T* y = b.data();
  for (Int i = 0; i < a.length(); ++i)
    if (!(x[i] == y[i])) return false;
  return true;
}

}  // namespace

// ---- The data model ----

UVector<Int> idxIntContent(const IDXData& d) {
  if (const IDXInts* x = d.ints()) return x->content;
  const UVector<double>& c = d.doubles()->content;
  return build<Int>(c.length(), [&](Int* out) {
    const double* in = c.data();
    for (Int i = 0; i < c.length(); ++i) out[i] = roundToInt(in[i]);
  });
}

UVector<double> idxDoubleContent(const IDXData& d) {
  if (const IDXDoubles* x = d.doubles()) return x->content;
  const UVector<Int>& c = d.ints()->content;
  return build<double>(c.length(), [&](double* out) {
    const Int* in = c.data();
    for (Int i = 0; i < c.length(); ++i) out[i] = static_cast<double>(in[i]);
  });
}

bool operator==(const IDXData& a, const IDXData& b) {
  if (isIDXReal(a) != isIDXReal(b)) return false;
  if (idxType(a) != idxType(b)) return false;
  if (!sameElements(idxDimensions(a), idxDimensions(b))) return false;
  if (const IDXInts* x = a.ints()) return sameElements(x->content, b.ints()->content);
  return sameElements(a.doubles()->content, b.doubles()->content);
}

std::string_view contentTypeName(IDXContentType t) noexcept {
  switch (t) {
    case IDXUnsignedByte: return "IDXUnsignedByte";
    case IDXSignedByte: return "IDXSignedByte";
    case IDXShort: return "IDXShort";
    case IDXInt: return "IDXInt";
    case IDXFloat: return "IDXFloat";
    case IDXDouble: return "IDXDouble";
  }
  return "";
}

namespace detail {

void showData(int d, const IDXData& x, std::string& out) {
  Platform::showParen(d >= Platform::appPrec, out, [&] {
    out += isIDXReal(x) ? "IDXDoubles " : "IDXInts ";
    out += contentTypeName(idxType(x));
    out += ' ';
    Platform::showsPrec(0, idxDimensions(x), out);
    out += ' ';
    x.visit([&](const auto& alt) { Platform::showsPrec(0, alt.content, out); });
  });
}

}  // namespace detail

// ---- Writers ----

namespace {

constexpr Platform::SrcLoc errorInPutIntegral{packageId, moduleName, sourceFile, 238, 33, 238, 38};
constexpr Platform::SrcLoc putRealSpan{packageId, moduleName, sourceFile, 242, 1, 243, 71};

bool integral(IDXContentType t) noexcept { return t != IDXFloat && t != IDXDouble; }

Int width(IDXContentType t) noexcept {
  switch (t) {
    case IDXUnsignedByte:
    case IDXSignedByte: return 1;
    case IDXShort: return 2;
    case IDXInt:
    case IDXFloat: return 4;
    case IDXDouble: return 8;
  }
  return 1;
}

// Double to single precision, IEEE round to nearest: values from the
// halfway point above the largest float on become infinities (a plain cast
// would leave that range undefined).
float toSingle(double x) noexcept {
  constexpr float inf = std::numeric_limits<float>::infinity();
  if (std::fabs(x) >= 0x1.ffffffp127) return x > 0 ? inf : -inf;
  return static_cast<float>(x);
}

// Writes k elements of the integral type t from in[0..k) at out.
void writeInts(IDXContentType t, const Int* in, Int k, unsigned char* out) noexcept {
  switch (t) {
    case IDXUnsignedByte:
    case IDXSignedByte:
      for (Int j = 0; j < k; ++j) out[j] = static_cast<unsigned char>(in[j]);
      break;
    case IDXShort:
      for (Int j = 0; j < k; ++j) Data::Binary::store16be(out + 2 * j, static_cast<std::uint16_t>(in[j]));
      break;
    case IDXInt:
      for (Int j = 0; j < k; ++j) Data::Binary::store32be(out + 4 * j, static_cast<std::uint32_t>(in[j]));
      break;
    default: break;
  }
}
void writeDoubles(IDXContentType t, const double* in, Int k, unsigned char* out) noexcept {
  if (t == IDXFloat)
    for (Int j = 0; j < k; ++j) Data::Binary::store32be(out + 4 * j, std::bit_cast<std::uint32_t>(toSingle(in[j])));
  else
    for (Int j = 0; j < k; ++j) Data::Binary::store64be(out + 8 * j, std::bit_cast<std::uint64_t>(in[j]));
}

// The writers' own refusals: a value whose file would not read back as it.
[[noreturn]] [[gnu::cold]] void refuse(std::string message) { Platform::raise(std::move(message), Platform::CallStack()); }

}  // namespace

namespace detail {
[[gnu::cold]] void failPutIntegral(IDXContentType t) {
  Platform::raise("IDX.putIntegral " + std::string(contentTypeName(t)),
                  Platform::CallStack().push("error", errorInPutIntegral));
}
[[gnu::cold]] void failPutReal() { Platform::patternMatchFail(putRealSpan, "Non-exhaustive patterns in function putReal"); }
}  // namespace detail

std::uint8_t typeCode(IDXContentType t) noexcept {
  switch (t) {
    case IDXUnsignedByte: return 0x08;
    case IDXSignedByte: return 0x09;
    case IDXShort: return 0x0B;
    case IDXInt: return 0x0C;
    case IDXFloat: return 0x0D;
    case IDXDouble: return 0x0E;
  }
  return 0;
}

void putIntegral(IDXContentType t, Int x, Builder& out) {
  if (!integral(t)) detail::failPutIntegral(t);
  const Int w = width(t);
  writeInts(t, &x, 1, out.reserve(w));
  out.commit(w);
}

void putReal(IDXContentType t, double x, Builder& out) {
  if (integral(t)) detail::failPutReal();
  const Int w = width(t);
  writeDoubles(t, &x, 1, out.reserve(w));
  out.commit(w);
}

DataEmitter::DataEmitter(IDXData d) : d_(std::move(d)) {
  const IDXContentType t = idxType(d_);
  const UVector<Int>& dims = idxDimensions(d_);
  const Int n = d_.visit([](const auto& x) { return x.content.length(); });
  if (dims.length() > 255) refuse("IDX.put: more than 255 dimensions: " + std::to_string(dims.length()));
  // Sizes go out and come back as 32-bit signed numbers, and a reader takes
  // the wrapped product of the sizes (none when it is below 1) as the number
  // of elements: exactly the values that would read back otherwise are refused.
  Int product = 1;
  for (Int i = 0; i < dims.length(); ++i) {
    const Int s = dims.data()[i];
    if (s < std::numeric_limits<std::int32_t>::min() || s > std::numeric_limits<std::int32_t>::max())
      refuse("IDX.put: dimension size out of range: " + std::to_string(s));
    product = Platform::wrapMul(product, s);
  }
  product = std::max<Int>(product, 0);
  if (product != n) {
    std::string text = "IDX.put: " + std::to_string(n) + " elements for the dimensions ";
    Platform::showsPrec(0, dims, text);
    refuse(std::move(text));
  }
  if (n > 0) {
    if (d_.ints() && !integral(t)) detail::failPutIntegral(t);
    if (d_.doubles() && integral(t)) detail::failPutReal();
  }
  header_.reserve(static_cast<std::size_t>(4 + 4 * dims.length()));
  header_ += '\0';
  header_ += '\0';
  header_ += static_cast<char>(typeCode(t));
  header_ += static_cast<char>(dims.length());
  for (Int i = 0; i < dims.length(); ++i) {
    unsigned char b[4];
    Data::Binary::store32be(b, static_cast<std::uint32_t>(dims.data()[i]));
    header_.append(reinterpret_cast<const char*>(b), 4);
  }
}

Int DataEmitter::emit(unsigned char* out, Int room) {
  const Int headerLeft = static_cast<Int>(header_.size()) - headerAt_;
  if (headerLeft > 0) {
    const Int k = std::min(headerLeft, room);
    std::memcpy(out, header_.data() + headerAt_, static_cast<std::size_t>(k));
    headerAt_ += k;
    return k;
  }
  const IDXContentType t = idxType(d_);
  const Int w = width(t);
  return d_.visit([&](const auto& x) -> Int {
    const Int k = std::min(x.content.length() - next_, room / w);
    if (k <= 0) return 0;
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(x)>, IDXInts>)
      writeInts(t, x.content.data() + next_, k, out);
    else
      writeDoubles(t, x.content.data() + next_, k, out);
    next_ += k;
    return k * w;
  });
}

LabelsEmitter::LabelsEmitter(IDXLabels l) : l_(std::move(l)) {
  if (l_.labels.length() > std::numeric_limits<std::int32_t>::max())
    refuse("IDX.put: too many labels: " + std::to_string(l_.labels.length()));
}

Int LabelsEmitter::emit(unsigned char* out, Int room) {
  if (headerAt_ == 0) {
    // The header and the count as one 8-byte field.
    const unsigned char head[4] = {0x00, 0x00, 0x08, 0x01};
    std::memcpy(out, head, 4);
    Data::Binary::store32be(out + 4, static_cast<std::uint32_t>(l_.labels.length()));
    headerAt_ = 8;
    return 8;
  }
  const Int k = std::min(l_.labels.length() - next_, room);
  if (k <= 0) return 0;
  writeInts(IDXUnsignedByte, l_.labels.data() + next_, k, out);
  next_ += k;
  return k;
}

// ---- Readers ----

namespace {

using Data::Binary::failGet;
using Data::Binary::notEnoughBytes;

// Results at least this large are written around the caches: nobody reads
// them back before they would have left the cache anyway, and a plain store
// first reads the line it writes, doubling the memory traffic.
constexpr std::size_t streamingBytes = std::size_t{8} << 20;

constexpr std::uintptr_t hugePage = std::uintptr_t{1} << 21;

// Storage for the decoded elements: the array, and where in it element 0 is
// (at element `offset`).
template <class T>
struct Placed {
  MutableByteArray bytes;
  Int offset = 0;
  T* at() const noexcept { return reinterpret_cast<T*>(bytes.contents()) + offset; }
};

// Storage for n elements of T. A large buffer starts its elements on a
// huge-page boundary and advises huge pages for them, so that filling it
// takes one page fault per 2 MiB: a fresh page is most of the cost of a
// decode, and on a virtual machine a 4 KiB fault costs about as much as
// zeroing a whole huge page. The block is sized to span whole 2 MiB pages
// with the headers in front of it (the array's and the allocator's, well
// under a page): the C library maps such a block on its own and the system
// places it on a huge-page boundary. The address space before the first
// element (under 2 MiB, holding the headers) is never touched, so it costs no
// memory.
template <class T>
Placed<T> place(Int n) {
  const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(T);
  if (bytes < streamingBytes) {
    // Only the huge pages within the block, if any.
    Placed<T> p{allocate<T>(n), 0};
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p.bytes.contents());
    const std::uintptr_t first = (at + hugePage - 1) & ~(hugePage - 1), end = (at + bytes) & ~(hugePage - 1);
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    return p;
  }
  constexpr std::size_t headers = 4096;
  const std::size_t whole = (bytes + hugePage + headers + hugePage - 1) & ~(hugePage - 1);
  Placed<T> p{allocate<T>(static_cast<Int>((whole - headers) / sizeof(T))), 0};
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p.bytes.contents());
  const std::uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
  p.offset = static_cast<Int>((first - start) / sizeof(T));
  // The advice runs to the end of the block's last page: that huge page is
  // then whole within the advised range.
  const std::uintptr_t end = (start + whole - headers + 4095) & ~std::uintptr_t{4095};
  if ((first - start) % sizeof(T) != 0) p.offset = 0;
  else ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  return p;
}


// The element kinds of the files: their width in the file, the array element
// they become, and one element read.
template <IDXContentType K>
struct Element;
template <>
struct Element<IDXUnsignedByte> {
  static constexpr int width = 1;
  using T = Int;
  static Int read(const unsigned char* p) noexcept { return *p; }
};
template <>
struct Element<IDXSignedByte> {
  static constexpr int width = 1;
  using T = Int;
  static Int read(const unsigned char* p) noexcept { return static_cast<std::int8_t>(*p); }
};
template <>
struct Element<IDXShort> {
  static constexpr int width = 2;
  using T = Int;
  static Int read(const unsigned char* p) noexcept { return static_cast<std::int16_t>(Data::Binary::load16be(p)); }
};
template <>
struct Element<IDXInt> {
  static constexpr int width = 4;
  using T = Int;
  static Int read(const unsigned char* p) noexcept { return static_cast<std::int32_t>(Data::Binary::load32be(p)); }
};
template <>
struct Element<IDXFloat> {
  static constexpr int width = 4;
  using T = double;
  static double read(const unsigned char* p) noexcept { return std::bit_cast<float>(Data::Binary::load32be(p)); }
};
template <>
struct Element<IDXDouble> {
  static constexpr int width = 8;
  using T = double;
  static double read(const unsigned char* p) noexcept { return std::bit_cast<double>(Data::Binary::load64be(p)); }
};


#if defined(__x86_64__)
// 16 elements of kind K from src into out, with AVX2: widened to 64 bits,
// byte order swapped, written with streaming stores when `stream` (out is
// then 32-byte aligned).
template <IDXContentType K>
[[gnu::target("avx2")]] inline void widen16(const unsigned char* src, void* out, bool stream) noexcept {
  __m256i v[4];
  const __m128i swap16 = _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  const __m128i swap32 = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  if constexpr (K == IDXUnsignedByte || K == IDXSignedByte) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i parts[4] = {x, _mm_srli_si128(x, 4), _mm_srli_si128(x, 8), _mm_srli_si128(x, 12)};
    for (int i = 0; i < 4; ++i) v[i] = K == IDXUnsignedByte ? _mm256_cvtepu8_epi64(parts[i]) : _mm256_cvtepi8_epi64(parts[i]);
  } else if constexpr (K == IDXShort) {
    for (int h = 0; h < 2; ++h) {
      const __m128i x = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16 * h)), swap16);
      v[2 * h] = _mm256_cvtepi16_epi64(x);
      v[2 * h + 1] = _mm256_cvtepi16_epi64(_mm_srli_si128(x, 8));
    }
  } else if constexpr (K == IDXInt || K == IDXFloat) {
    for (int i = 0; i < 4; ++i) {
      const __m128i x = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16 * i)), swap32);
      if constexpr (K == IDXInt) v[i] = _mm256_cvtepi32_epi64(x);
      else v[i] = _mm256_castpd_si256(_mm256_cvtps_pd(_mm_castsi128_ps(x)));
    }
  } else {
    const __m256i swap64 = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1,
                                            0, 15, 14, 13, 12, 11, 10, 9, 8);
    for (int i = 0; i < 4; ++i)
      v[i] = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 32 * i)), swap64);
  }
  __m256i* o = static_cast<__m256i*>(out);
  if (stream)
    for (int i = 0; i < 4; ++i) _mm256_stream_si256(o + i, v[i]);
  else
    for (int i = 0; i < 4; ++i) _mm256_storeu_si256(o + i, v[i]);
}

template <IDXContentType K>
[[gnu::target("avx2")]] void widenAvx2(const unsigned char* src, Int k, typename Element<K>::T* out, bool stream) noexcept {
  using E = Element<K>;
  Int j = 0;
  if (stream)
    for (; j < k && reinterpret_cast<std::uintptr_t>(out + j) % 32 != 0; ++j) out[j] = E::read(src + j * E::width);
  for (; j + 16 <= k; j += 16) widen16<K>(src + j * E::width, out + j, stream);
  if (stream) _mm_sfence();
  for (; j < k; ++j) out[j] = E::read(src + j * E::width);
}
#endif

// k elements of kind K from src into out.
template <IDXContentType K>
void widen(const unsigned char* src, Int k, typename Element<K>::T* out, bool stream) noexcept {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return widenAvx2<K>(src, k, out, stream);
#endif
  for (Int j = 0; j < k; ++j) out[j] = Element<K>::read(src + j * Element<K>::width);
}

// A chunk whose result is at least twice this large is converted in parts
// (each at least this large, of whole huge pages) on several threads. A
// fresh page is zeroed by the thread that first writes it, and one core
// zeroes and fills memory well below the machine's bandwidth: for a one-off
// decode, page zeroing is most of the time, and splitting it over cores is
// the only way to cut it (the total work is the same). Parts stay large, so
// a thread's start is small beside its share.
constexpr std::size_t splitBytes = std::size_t{24} << 20;
// More threads than this gain little: the cores then share the memory's
// bandwidth.
constexpr int maxParts = 4;

// The CPUs this thread may run on.
int usableCpus() noexcept {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set);
}

// widen, over several threads when the result is large: part i (of whole
// huge pages of the result) on a thread of its own, the first on this one.
// A thread that cannot be started leaves its part to this one.
template <IDXContentType K>
void widenSplit(const unsigned char* src, Int k, typename Element<K>::T* out, bool stream) noexcept {
  using T = typename Element<K>::T;
  constexpr Int W = Element<K>::width;
  const std::size_t bytes = static_cast<std::size_t>(k) * sizeof(T);
  const int parts = bytes < 2 * splitBytes ? 1
                                            : static_cast<int>(std::min<std::size_t>(
                                                  {std::size_t{maxParts}, bytes / splitBytes,
                                                   static_cast<std::size_t>(usableCpus())}));
  if (parts <= 1) return widen<K>(src, k, out, stream);
  constexpr Int page = static_cast<Int>(hugePage / sizeof(T));
  const Int share = (k / parts + page - 1) / page * page;
  auto part = [=](Int from, Int to) { widen<K>(src + from * W, to - from, out + from, stream); };
  std::thread helpers[maxParts];
  int started = 1;
  try {
    for (; started < parts; ++started)
      // The last part runs to the end: whole pages per part can fall a few
      // elements short of k.
      helpers[started] =
          std::thread(part, started * share, started + 1 == parts ? k : std::min(k, (started + 1) * share));
  } catch (...) {
    // No more threads to be had: the parts left are done here.
  }
  part(0, share);
  if (started < parts) part(started * share, k);
  for (int i = 1; i < started; ++i) helpers[i].join();
}

// n elements of kind K into one array. Storage grows with the elements in
// hand and the bytes the input is known to hold, never with n alone: for the
// bytes in hand it at least doubles, and it is at most n.
template <IDXContentType K>
UVector<typename Element<K>::T> readElements(Input& in, Int n) {
  using T = typename Element<K>::T;
  constexpr int W = Element<K>::width;
  if (n <= 0) return UVector<T>(0, 0, Data::Primitive::ByteArray());
  Placed<T> buf;
  Int cap = 0, done = 0;
  bool stream = false;
  auto ensure = [&](Int need) {
    if (need <= cap) return;
    // Bytes known to be there for the elements after those written.
    const Int want = std::min(n - done, Platform::maxInt / W) * W;
    const Int known = done + in.ahead(want) / W;
    const Int c = std::min(n, std::max({need, known, cap > n / 2 ? n : 2 * cap}));
    Placed<T> grown = place<T>(c);
    if (done > 0) std::memcpy(grown.at(), buf.at(), static_cast<std::size_t>(done) * sizeof(T));
    buf = std::move(grown);
    cap = c;
    stream = static_cast<std::size_t>(c) * sizeof(T) >= streamingBytes;
  };
  while (done < n) {
    const Data::Binary::Bytes b = in.buffered();
    if (b.empty()) failGet(notEnoughBytes);
    const Int k = std::min(n - done, static_cast<Int>(b.size()) / W);
    if (k == 0) {
      // An element across two chunks.
      const unsigned char* e = in.take(W);
      ensure(done + 1);
      buf.at()[done++] = Element<K>::read(e);
      continue;
    }
    ensure(done + k);
    widenSplit<K>(b.data(), k, buf.at() + done, stream);
    in.skip(k * W);
    done += k;
  }
  return UVector<T>(buf.offset, n, unsafeFreezeByteArray(std::move(buf.bytes)));
}

}  // namespace

IDXContentType getContentType(Input& in) {
  const std::uint8_t b = Data::Binary::getWord8(in);
  switch (b) {
    case 0x08: return IDXUnsignedByte;
    case 0x09: return IDXSignedByte;
    case 0x0B: return IDXShort;
    case 0x0C: return IDXInt;
    case 0x0D: return IDXFloat;
    case 0x0E: return IDXDouble;
    default: failGet("Unrecognized IDX content type: " + std::to_string(b));
  }
}

IDXData getData(Input& in) {
  in.take(1);
  in.take(1);
  const IDXContentType t = getContentType(in);
  const Int count = Data::Binary::getWord8(in);
  // The sizes are read before their array is allocated.
  Int sizes[255];
  Int n = 1;
  for (Int i = 0; i < count; ++i) {
    sizes[i] = getInt32(in);
    n = Platform::wrapMul(n, sizes[i]);
  }
  UVector<Int> dims = build<Int>(count, [&](Int* out) { std::copy(sizes, sizes + count, out); });
  switch (t) {
    case IDXUnsignedByte: return IDXInts{t, std::move(dims), readElements<IDXUnsignedByte>(in, n)};
    case IDXSignedByte: return IDXInts{t, std::move(dims), readElements<IDXSignedByte>(in, n)};
    case IDXShort: return IDXInts{t, std::move(dims), readElements<IDXShort>(in, n)};
    case IDXInt: return IDXInts{t, std::move(dims), readElements<IDXInt>(in, n)};
    case IDXFloat: return IDXDoubles{t, std::move(dims), readElements<IDXFloat>(in, n)};
    case IDXDouble: return IDXDoubles{t, std::move(dims), readElements<IDXDouble>(in, n)};
  }
  failGet("Unrecognized IDX content type");
}

IDXLabels getLabels(Input& in) {
  in.take(4);
  const Int count = getInt32(in);
  return IDXLabels{readElements<IDXUnsignedByte>(in, count)};
}

// ---- Partitions ----

namespace detail {

Int firstDimension(const UVector<Int>& dims) {
  if (dims.length() <= 0)
    Data::Vector::Internal::failIndexUnder("!", Data::Vector::Generic::site::indexInHead,
                                           Data::Vector::Generic::site::checkIndexInIndex, 0, dims.length());
  return dims.data()[0];
}

Int partitionSize(const UVector<Int>& dims, Int n) {
  Int p = 1;
  for (Int i = 0; i < dims.length(); ++i) p = Platform::wrapMul(p, dims.data()[i]);
  Int q = p / n;
  if (p % n != 0 && p < 0) --q;
  return q;
}

[[gnu::cold]] void failPartitionSlice(Int t, Int s, Int len) {
  // The partition is checked as the unboxed slice checks.
  Data::Vector::Internal::failSliceUnder("slice", Data::Vector::Unboxed::site::sliceInSlice,
                                         Data::Vector::Generic::site::checkSliceInSlice, t, s, len);
}

}  // namespace detail

}  // namespace Data::IDX::Internal
