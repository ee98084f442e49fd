#include <Data/Json/Layout.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Data::Json::Layout {

namespace {

using Data::Scientific::Scientific;
using Platform::Ordering;

// Writes straight into the spare room of a string: the string is grown ahead
// (the new room is zero-filled once per growth) and cut back to what was
// written when the writer goes.
class Out {
 public:
  // The room is what the string already holds in reserve (at least a little).
  explicit Out(std::string& s) : s_(s) {
    const std::size_t used = s.size();
    s_.resize(std::max(s_.capacity(), used + 256));
    p_ = s_.data() + used;
    e_ = s_.data() + s_.size();
  }
  ~Out() { s_.resize(size()); }
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;

  std::size_t size() const noexcept { return static_cast<std::size_t>(p_ - s_.data()); }

  void ensure(std::size_t n) {
    if (static_cast<std::size_t>(e_ - p_) >= n) [[likely]]
      return;
    const std::size_t used = size();
    s_.resize(std::max(used + n, std::min(s_.size() * 2, used + (std::size_t{1} << 20))));
    p_ = s_.data() + used;
    e_ = s_.data() + s_.size();
  }
  char* room(std::size_t n) {
    ensure(n);
    return p_;
  }
  void advance(char* to) noexcept { p_ = to; }
  void put(char c) {
    ensure(1);
    *p_++ = c;
  }
  void put(const char* d, std::size_t n) {
    ensure(n);
    std::memcpy(p_, d, n);
    p_ += n;
  }
  void put(const std::string& t) { put(t.data(), t.size()); }
  void fill(char c, std::size_t n) {
    ensure(n);
    std::memset(p_, c, n);
    p_ += n;
  }
  // Lets f append to the string itself (text written elsewhere).
  template <class F>
  void viaString(F&& f) {
    s_.resize(size());
    struct Reopen {
      Out& o;
      ~Reopen() { o.reopen(o.s_.size()); }
    } reopen{*this};
    f(s_);
  }

 private:
  // Only a little room at a time: the room is zero-filled, and text written
  // through the string (numbers, custom writers) reopens often.
  void reopen(std::size_t used) {
    s_.resize(used + 256);
    p_ = s_.data() + used;
    e_ = s_.data() + s_.size();
  }
  std::string& s_;
  char* p_ = nullptr;
  char* e_ = nullptr;
};

inline char* writeEscaped(char* p, unsigned char c) noexcept {
  static constexpr char hex[] = "0123456789abcdef";
  *p++ = '\\';
  switch (c) {
    case '"': *p++ = '"'; break;
    case '\\': *p++ = '\\'; break;
    case '\n': *p++ = 'n'; break;
    case '\r': *p++ = 'r'; break;
    case '\t': *p++ = 't'; break;
    default:
      *p++ = 'u';
      *p++ = '0';
      *p++ = '0';
      *p++ = hex[c >> 4];
      *p++ = hex[c & 15];
  }
  return p;
}

// The bytes that take an escape: below 0x20, '"' and '\\'.
constexpr auto escaped = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = true;
  t['"'] = t['\\'] = true;
  return t;
}();

// Plain runs are copied 16 bytes at a time: a block is loaded, stored whole,
// and the output advances to its first byte that takes an escape (or its
// end). Blocks are read only within the string's own storage (its capacity
// and the terminating null), so the last block may read past the text but
// never past the storage.
void writeString(const ::Data::Text::Text& t, Out& out) {
  const std::string& b = t.utf8();
  const char* s = b.data();
  const std::size_t n = b.size();
  char* p = out.room(n * 6 + 2 + 16);
  *p++ = '"';
  std::size_t i = 0;
#if defined(__SSE2__)
  const std::size_t readable = b.capacity() + 1;
  const __m128i below = _mm_set1_epi8(0x1f);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  while (i < n && i + 16 <= readable) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x);
    const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(x, below), x),
                                         _mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(special));
    const std::size_t left = n - i;
    if (left < 16) mask = (mask & ((1u << left) - 1)) | (1u << left);  // the end of the text; nothing after it
    if (mask == 0) {
      p += 16;
      i += 16;
      continue;
    }
    const auto k = static_cast<std::size_t>(__builtin_ctz(mask));
    p += k;
    i += k;
    if (i == n) break;
    p = writeEscaped(p, static_cast<unsigned char>(s[i++]));
  }
#endif
  for (; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (escaped[c]) p = writeEscaped(p, c);
    else *p++ = static_cast<char>(c);
  }
  *p++ = '"';
  out.advance(p);
}

// Decimal digits, two at a time from a table, in 32-bit pieces of eight
// digits (the pieces are independent, so their work overlaps).
constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline char* putPair(char* p, std::uint32_t x) noexcept {
  std::memcpy(p, digitPairs + 2 * x, 2);
  return p + 2;
}
// Exactly eight digits of x < 10^8.
inline char* putEight(char* p, std::uint32_t x) noexcept {
  const std::uint32_t hi = x / 10000;
  const std::uint32_t lo = x % 10000;
  p = putPair(p, hi / 100);
  p = putPair(p, hi % 100);
  p = putPair(p, lo / 100);
  return putPair(p, lo % 100);
}
// The digits of x < 10^8, without leading zeros.
inline char* putUpToEight(char* p, std::uint32_t x) noexcept {
  const int n = x < 10 ? 1 : x < 100 ? 2 : x < 1000 ? 3 : x < 10000 ? 4 : x < 100000 ? 5 : x < 1000000 ? 6 : x < 10000000 ? 7 : 8;
  char* const end = p + n;
  char* q = end;
  while (x >= 100) {
    q -= 2;
    std::memcpy(q, digitPairs + 2 * (x % 100), 2);
    x /= 100;
  }
  if (x >= 10) std::memcpy(q - 2, digitPairs + 2 * x, 2);
  else q[-1] = static_cast<char>('0' + x);
  return end;
}
// The decimal digits of v (at most 20), without leading zeros.
char* putDecimal(char* p, std::uint64_t v) noexcept {
  constexpr std::uint64_t e8 = 100000000;
  if (v < e8) return putUpToEight(p, static_cast<std::uint32_t>(v));
  const std::uint64_t hi = v / e8;
  const auto lo = static_cast<std::uint32_t>(v - hi * e8);
  if (hi < e8) {
    p = putUpToEight(p, static_cast<std::uint32_t>(hi));
  } else {
    p = putUpToEight(p, static_cast<std::uint32_t>(hi / e8));
    p = putEight(p, static_cast<std::uint32_t>(hi % e8));
  }
  return putEight(p, lo);
}

// Generic notation of -mag or mag times 10^e, e < 0, mag > 0, written into
// p (room for 48 bytes): the common decimals, without allocating.
char* writeGenericSmall(char* p, bool negative, std::uint64_t mag, Int e) {
  char digits[24];
  char* end = putDecimal(digits, mag);
  const Int n = end - digits;
  while (end - digits > 1 && end[-1] == '0') --end;
  const Int k = end - digits;
  const Int point = n + e;  // no overflow: e < 0 and n <= 20
  if (negative) *p++ = '-';
  if (point < 0 || point > 7) {
    *p++ = digits[0];
    *p++ = '.';
    if (k == 1) {
      *p++ = '0';
    } else {
      std::memcpy(p, digits + 1, static_cast<std::size_t>(k - 1));
      p += k - 1;
    }
    *p++ = 'e';
    return std::to_chars(p, p + 24, point - 1).ptr;
  }
  if (point == 0) {
    *p++ = '0';
    *p++ = '.';
  } else if (point >= k) {
    std::memcpy(p, digits, static_cast<std::size_t>(k));
    p += k;
    std::memset(p, '0', static_cast<std::size_t>(point - k));
    p += point - k;
    *p++ = '.';
    *p++ = '0';
    return p;
  } else {
    std::memcpy(p, digits, static_cast<std::size_t>(point));
    p += point;
    *p++ = '.';
    std::memcpy(p, digits + point, static_cast<std::size_t>(k - point));
    return p + (k - point);
  }
  std::memcpy(p, digits, static_cast<std::size_t>(k));
  return p + k;
}

// The compact form of a coefficient of magnitude mag, of one limb, times
// 10^e; false when e is too large to write here.
bool writeSmallNumber(bool negative, std::uint64_t mag, Int e, Out& out) {
  if (e > 64) return false;
  if (mag == 0) {
    if (e >= 0) out.put('0');
    else out.put("0.0", 3);
    return true;
  }
  if (e >= 0) {
    char* p = out.room(24 + static_cast<std::size_t>(e));
    if (negative) *p++ = '-';
    p = putDecimal(p, mag);
    std::memset(p, '0', static_cast<std::size_t>(e));
    out.advance(p + e);
    return true;
  }
  out.advance(writeGenericSmall(out.room(48), negative, mag, e));
  return true;
}

inline std::uint64_t magnitude(Int c) noexcept {
  return c < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(c) : static_cast<std::uint64_t>(c);
}

// The compact form; true when it was written here (coefficients that fit an
// Int), false when it needs the general writer.
bool writeNumberFast(const Scientific& x, Out& out) {
  const mpz_srcptr c = x.coefficient().get_mpz_t();
  if (!mpz_fits_slong_p(c)) return false;
  const Int v = mpz_get_si(c);
  return writeSmallNumber(v < 0, magnitude(v), x.base10Exponent(), out);
}

void writeNumber(const Scientific& x, Out& out) {
  if (!writeNumberFast(x, out)) out.viaString([&](std::string& s) { appendNumber(x, s); });
}

// A short literal of the layout, padded so that it is copied as one fixed
// block (no call per separator).
struct Piece {
  char bytes[16] = {};
  std::size_t size = 0;
  std::string text;  // when longer than the block
  explicit Piece(std::string t = {}) : size(t.size()), text(std::move(t)) {
    if (size <= sizeof bytes) std::memcpy(bytes, text.data(), size);
  }
  void put(Out& out) const {
    if (size > sizeof bytes) [[unlikely]] {
      out.put(text);
      return;
    }
    char* p = out.room(sizeof bytes);
    std::memcpy(p, bytes, sizeof bytes);
    out.advance(p + size);
  }
};

// One open array or object.
struct Frame {
  const Platform::Lazy<Value>* slots = nullptr;  // an array's elements
  const Member* members = nullptr;               // an object's, in key order
  std::vector<const Member*> order;              // an object's in output order, when sorted
  Int next = 0;                                  // the index of the next item
  Int count = 0;
  bool object = false;
  bool sorted = false;
};

// Prefetching. A large value is laid out at the pace of fetching it from
// memory: every array element is a cell of its own, and strings and the items
// of arrays and objects sit behind further pointers. So the walk fetches
// ahead of the item it writes, one pointer step per distance: the cell of the
// element cellsAhead places on; what the item payloadAhead places on points
// at (its cell has arrived by then): a string's bytes, the items of a nested
// array or object; and for the item insideAhead places on, what the first
// items inside it point at. An array or object that opens fetches its first
// items at once. Only evaluated cells are looked into: nothing is forced
// before its turn.
constexpr Int cellsAhead = 16;
constexpr Int payloadAhead = 8;
constexpr Int firstAhead = 4;
constexpr Int insideAhead = 4;

inline void prefetch(const void* p) noexcept { __builtin_prefetch(p); }

// The bytes [p, p + n), up to four lines of them.
inline void prefetchBytes(const void* p, std::size_t n) noexcept {
  const auto* b = static_cast<const char*>(p);
  n = std::min<std::size_t>(n, 256);
  for (std::size_t i = 0; i < n; i += 64) prefetch(b + i);
  prefetch(b + n - 1);
}

// The cell of an array element (its header and value may straddle two lines).
inline void prefetchCell(const Platform::Lazy<Value>& h) noexcept {
  if (const void* c = h.cellAddress()) prefetchBytes(c, sizeof(Platform::detail::CellBase) + sizeof(Value));
}

// The bytes of a string that does not live inside its handle.
inline void prefetchText(const ::Data::Text::Text& t) noexcept {
  const std::string& b = t.utf8();
  if (b.size() > 15) prefetchBytes(b.data(), b.size());
}

// What a value points at: a string's bytes, a large coefficient's limbs, the
// first members of an object, the first slots of an array.
inline void prefetchPayload(const Value& v) noexcept {
  switch (v.kind()) {
    case Value::Kind::String:
      prefetchText(*v.asString());
      return;
    case Value::Kind::Number:
      if (!v.smallCoefficient()) prefetch(v.asNumber()->coefficient().get_mpz_t()->_mp_d);
      return;
    case Value::Kind::Object: {
      const Object& o = *v.asObject();
      if (!o.empty()) prefetchBytes(o.begin(), static_cast<std::size_t>(o.size()) * sizeof(Member));
      return;
    }
    case Value::Kind::Array: {
      const Array& a = *v.asArray();
      if (a.length > 0)
        prefetchBytes(&a.array.index(a.offset), static_cast<std::size_t>(a.length) * sizeof(Platform::Lazy<Value>));
      return;
    }
    case Value::Kind::Bool:
    case Value::Kind::Null:
      return;
  }
}

inline void prefetchMember(const Member& m) noexcept {
  prefetchText(m.first);
  prefetchPayload(m.second);
}

// One step further into a nested array or object whose items have arrived:
// the cells of an array's first elements, what an object's first members
// point at.
inline void prefetchInside(const Value& v) noexcept {
  if (const Array* a = v.asArray()) {
    const Int n = std::min(a->length, insideAhead);
    for (Int i = 0; i < n; ++i) prefetchCell(a->array.index(a->offset + i));
  } else if (const Object* o = v.asObject()) {
    const Int n = std::min(o->size(), insideAhead);
    for (Int i = 0; i < n; ++i) prefetchPayload(o->begin()[i].second);
  }
}

}  // namespace

struct Machine::State {
  Style style;
  Value root;
  const Value* pending = nullptr;  // the value to write next
  std::vector<Frame> frames;       // frames[0 .. depth) are open
  std::size_t depth = 0;
  bool started = false;
  bool finished = false;
  // The indent unit as a run of one repeated character, when it is one.
  char indentPad[32] = {};
  std::size_t indentLen = 0;
  bool indentUniform = true;
  Piece newline, keyValSep, sepLine;  // sepLine: the item separator, then the line break

  void indent(Out& out, std::size_t level) {
    if (indentLen == 0 || level == 0) return;
    if (indentUniform) {
      const std::size_t n = indentLen * level;
      char* p = out.room(n + sizeof indentPad);
      for (std::size_t i = 0; i < n; i += sizeof indentPad) std::memcpy(p + i, indentPad, sizeof indentPad);
      out.advance(p + n);
    } else {
      for (std::size_t i = 0; i < level; ++i) out.put(style.indent);
    }
  }

  void number(const Value& v, Out& out) {
    const Scientific& x = *v.asNumber();
    const Int e = x.base10Exponent();
    // A coefficient kept in the value itself: no step to its limbs.
    if (const Int* c = v.smallCoefficient(); c && (!style.number || (style.compactWhenSmall && e <= 0)))
      if (writeSmallNumber(*c < 0, magnitude(*c), e, out)) return;
    if (!style.number) {
      writeNumber(x, out);
    } else if (!(style.compactWhenSmall && e <= 0 && writeNumberFast(x, out))) {
      out.viaString([&](std::string& s) { style.number(x, s); });
    }
  }

  // Starts the next item of the top frame, which has one.
  void enterItem(Frame& f, Out& out) {
    const Int i = f.next++;
    if (!f.object) {
      const Platform::Lazy<Value>* h = f.slots + i;
      if (i + cellsAhead < f.count) prefetchCell(h[cellsAhead]);
      if (i + payloadAhead < f.count && h[payloadAhead].hasValue()) prefetchPayload(h[payloadAhead].get());
      if (i + insideAhead < f.count && h[insideAhead].hasValue()) prefetchInside(h[insideAhead].get());
      pending = &forcedElement(*h);
      return;
    }
    const Member* m;
    if (f.sorted) {
      const auto at = static_cast<std::size_t>(i);
      if (i + payloadAhead < f.count) prefetchMember(*f.order[at + payloadAhead]);
      if (i + insideAhead < f.count) prefetchInside(f.order[at + insideAhead]->second);
      m = f.order[at];
    } else {
      if (i + payloadAhead < f.count) prefetchMember(f.members[i + payloadAhead]);
      if (i + insideAhead < f.count) prefetchInside(f.members[i + insideAhead].second);
      m = f.members + i;
    }
    writeString(m->first, out);
    keyValSep.put(out);
    pending = &m->second;
  }

  Frame& push() {
    if (depth == frames.size()) frames.emplace_back();
    Frame& f = frames[depth++];
    f.sorted = false;
    f.next = 0;
    return f;
  }

  void writeValue(const Value& v, Out& out) {
    pending = nullptr;
    switch (v.kind()) {
      case Value::Kind::Null:
        out.put("null", 4);
        return;
      case Value::Kind::Bool:
        if (*v.asBool()) out.put("true", 4);
        else out.put("false", 5);
        return;
      case Value::Kind::String:
        writeString(*v.asString(), out);
        return;
      case Value::Kind::Number:
        number(v, out);
        return;
      case Value::Kind::Array: {
        const Array& a = *v.asArray();
        if (a.length == 0) {
          out.put("[]", 2);
          return;
        }
        out.put('[');
        Frame& f = push();
        f.object = false;
        f.slots = &a.array.index(a.offset);
        f.count = a.length;
        for (Int i = 0; i < std::min(f.count, cellsAhead); ++i) prefetchCell(f.slots[i]);
        // The first items come before the look-ahead reaches them.
        for (Int i = 1; i < std::min(f.count, firstAhead); ++i)
          if (f.slots[i].hasValue()) prefetchPayload(f.slots[i].get());
        newline.put(out);
        indent(out, depth);
        enterItem(f, out);
        return;
      }
      case Value::Kind::Object: {
        const Object& o = *v.asObject();
        if (o.empty()) {
          out.put("{}", 2);
          return;
        }
        out.put('{');
        Frame& f = push();
        f.object = true;
        f.members = o.begin();
        f.count = o.size();
        if (style.compare && f.count >= 2) {
          f.order.clear();
          for (const Member* m = o.begin(); m != o.end(); ++m) f.order.push_back(m);
          sortMembers(f.order, style.compare);
          f.sorted = true;
        }
        for (Int i = 0; i < std::min(f.count, payloadAhead); ++i)
          prefetchMember(f.sorted ? *f.order[static_cast<std::size_t>(i)] : f.members[i]);
        newline.put(out);
        indent(out, depth);
        enterItem(f, out);
        return;
      }
    }
  }
};

Machine::Machine(Style style, Value root) : s_(std::make_unique<State>()) {
  s_->style = std::move(style);
  s_->root = std::move(root);
  const Style& st = s_->style;
  const std::string& u = st.indent;
  s_->indentLen = u.size();
  if (!u.empty()) {
    std::memset(s_->indentPad, u[0], sizeof s_->indentPad);
    s_->indentUniform = std::all_of(u.begin(), u.end(), [&](char c) { return c == u[0]; });
  }
  s_->newline = Piece(st.newline);
  s_->keyValSep = Piece(st.keyValSep);
  s_->sepLine = Piece(st.itemSep + st.newline);
}
Machine::~Machine() = default;
Machine::Machine(Machine&&) noexcept = default;
Machine& Machine::operator=(Machine&&) noexcept = default;

bool Machine::run(std::string& str, std::size_t until) {
  State& s = *s_;
  if (s.finished) return true;
  Out out(str);
  if (!s.started) {
    s.started = true;
    s.pending = &s.root;
  }
  while (out.size() < until) {
    if (s.pending) {
      s.writeValue(*s.pending, out);
      continue;
    }
    if (s.depth == 0) {
      s.finished = true;
      s.frames.clear();
      return true;
    }
    Frame& f = s.frames[s.depth - 1];
    if (f.next < f.count) {
      s.sepLine.put(out);
      s.indent(out, s.depth);
      s.enterItem(f, out);
    } else {
      const bool object = f.object;
      --s.depth;
      s.newline.put(out);
      s.indent(out, s.depth);
      out.put(object ? '}' : ']');
    }
  }
  return false;
}

void appendString(const ::Data::Text::Text& s, std::string& str) {
  Out out(str);
  writeString(s, out);
}

void appendNumber(const Scientific& x, std::string& out) {
  const Platform::Int e = x.base10Exponent();
  if (e < 0) {
    Data::Scientific::appendScientific(Data::Scientific::FPFormat::Generic, x, out);
    return;
  }
  if (sgn(x.coefficient()) == 0) {
    out += '0';
    return;
  }
  // The whole integer c * 10^e: c's digits, then e zeros.
  out += x.coefficient().get_str(10);
  out.append(static_cast<std::size_t>(e), '0');
}

// A natural merge sort: the input is cut into maximal runs (non-descending,
// or strictly descending and then reversed, which keeps it stable), and
// neighbouring runs are merged pairwise until one is left; of two equal
// members the earlier one goes first.
void sortMembers(std::vector<const Member*>& ms, const Compare& cmp) {
  const std::size_t n = ms.size();
  if (n < 2) return;
  const auto gt = [&](const Member* a, const Member* b) { return cmp(a->first, b->first) == Ordering::GT; };
  std::vector<std::size_t> runs;  // start of each run; n at the end
  for (std::size_t i = 0; i < n;) {
    std::size_t j = i + 1;
    if (j < n && gt(ms[i], ms[j])) {
      while (j + 1 < n && gt(ms[j], ms[j + 1])) ++j;
      ++j;
      std::reverse(ms.begin() + static_cast<std::ptrdiff_t>(i), ms.begin() + static_cast<std::ptrdiff_t>(j));
    } else {
      while (j < n && !gt(ms[j - 1], ms[j])) ++j;
    }
    runs.push_back(i);
    i = j;
  }
  runs.push_back(n);
  std::vector<const Member*> tmp(n);
  while (runs.size() > 2) {
    std::vector<std::size_t> merged;
    std::size_t k = 0;
    for (; k + 2 < runs.size(); k += 2) {
      const std::size_t a = runs[k], m = runs[k + 1], b = runs[k + 2];
      std::size_t i = a, j = m, w = a;
      while (i < m && j < b) tmp[w++] = gt(ms[i], ms[j]) ? ms[j++] : ms[i++];
      while (i < m) tmp[w++] = ms[i++];
      while (j < b) tmp[w++] = ms[j++];
      std::copy(tmp.begin() + static_cast<std::ptrdiff_t>(a), tmp.begin() + static_cast<std::ptrdiff_t>(b),
                ms.begin() + static_cast<std::ptrdiff_t>(a));
      merged.push_back(a);
    }
    if (k + 1 < runs.size()) merged.push_back(runs[k]);  // an odd run left over
    merged.push_back(n);
    runs = std::move(merged);
  }
}

}  // namespace Data::Json::Layout
