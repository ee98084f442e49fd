#include <Data/Json/Layout.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <Data/Json/Layout/Digits.hpp>
#include <Data/Json/Layout/Escape.hpp>
#include <Data/Json/Layout/Sink.hpp>

namespace Data::Json::Layout {

namespace {

using Data::Scientific::Scientific;
using Platform::Ordering;

using namespace detail;

// A short literal of the layout, padded so that it is copied as one fixed
// block (no call per separator).
struct Piece {
  char bytes[16] = {};
  std::size_t size = 0;
  std::string text;  // when longer than the block
  explicit Piece(std::string t = {}) : size(t.size()), text(std::move(t)) {
    if (size <= sizeof bytes) std::memcpy(bytes, text.data(), size);
  }
  // Writes the piece at p, with room for size + 16 bytes.
  char* put(char* p) const noexcept {
    if (size > sizeof bytes) [[unlikely]] {
      std::memcpy(p, text.data(), size);
      return p + size;
    }
    std::memcpy(p, bytes, sizeof bytes);
    return p + size;
  }
};

// n bytes of src at p; src has 64 bytes past them readable, and p room for
// 64 bytes past them. The common short lines are one fixed copy.
inline char* putLine(char* p, const char* src, std::size_t n) noexcept {
  if (n <= 64) [[likely]] std::memcpy(p, src, 64);
  else std::memcpy(p, src, n);
  return p + n;
}

// One open array or object.
enum class FrameKind : std::uint8_t { Array, Object, SortedObject };
struct Frame {
  const void* items = nullptr;  // an array's slots, an object's members in key order
  Int next = 0;                 // the index of the next item
  Int count = 0;
  std::size_t orderAt = 0;      // a sorted object's output order: State::order[orderAt ..]
  FrameKind kind = FrameKind::Array;
  char closer = ']';
};

// Prefetching. A large value is laid out at the pace of fetching it from
// memory: every array element is a cell of its own, and strings and the items
// of arrays and objects sit behind further pointers. So the walk fetches
// ahead of the item it writes, one pointer step per distance: the cell of the
// element cellsAhead places on, and what the item payloadAhead places on
// points at (its cell has arrived by then): a string's bytes, the items of a
// nested array or object. An array or object that opens fetches its first
// cells or members at once, without reading them: reading what has just been
// asked for waits for it. Looking further (into the items of items) costs
// more in branches on their kinds, which no predictor can learn, than the
// fetches save. Only evaluated cells are looked into: nothing is forced
// before its turn.
constexpr Int cellsAhead = 16;
constexpr Int payloadAhead = 8;

// The first lines are spelled out ahead of the depth reached while they
// stay within this size.
constexpr std::size_t spareLineBytes = std::size_t{1} << 16;

inline void prefetch(const void* p) noexcept { __builtin_prefetch(p); }

// The bytes [p, p + n), up to sixteen lines of them.
inline void prefetchBytes(const void* p, std::size_t n) noexcept {
  const auto* b = static_cast<const char*>(p);
  n = std::min<std::size_t>(n, 1024);
  for (std::size_t i = 0; i < n; i += 64) prefetch(b + i);
  prefetch(b + n - 1);
}

// The cell of an array element (its header and value may straddle two lines).
inline void prefetchCell(const Platform::Lazy<Value>& h) noexcept {
  if (const void* c = h.cellAddress()) {
    prefetch(c);
    prefetch(static_cast<const char*>(c) + sizeof(Platform::detail::CellBase) + sizeof(Value) - 1);
  }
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

}  // namespace

struct Machine::State {
  Style style;
  Value root;
  const Value* pending = nullptr;  // the value to write next
  std::vector<Frame> frames;       // frames[0 .. depth) are open
  std::size_t depth = 0;
  // The members of the open sorted objects in output order, outermost first.
  std::vector<const Member*> order;
  bool started = false;
  bool finished = false;
  bool numberWriter = false;
  Block block;          // the first block of every run
  std::string scratch;  // text of the number writers
  // The lines: the item separator, the line break, the indent unit repeated
  // for linesDepth levels, then 64 bytes of padding. The line that opens or
  // closes a level starts after the separator.
  std::string lines;
  std::size_t linesDepth = 0;
  std::size_t sepLen = 0, breakLen = 0, unitLen = 0;
  Piece keyValSep;

  // The line break and indent of level d (its bytes start at lines + sepLen).
  std::size_t lineLen(std::size_t d) const noexcept { return breakLen + unitLen * d; }

  void reachLevel(std::size_t d) {
    if (d <= linesDepth) return;
    // Doubling, and at first sixteen levels, or fewer of a wide unit: no
    // more than a line of the text as deep takes anyway.
    const std::size_t first = unitLen == 0 ? 16 : std::clamp<std::size_t>(spareLineBytes / unitLen, 1, 16);
    const std::size_t levels = std::max({d, 2 * linesDepth, first});
    std::size_t bytes;
    if (__builtin_mul_overflow(unitLen, levels, &bytes) ||
        __builtin_add_overflow(bytes, sepLen + breakLen + 64, &bytes))
      throw std::bad_alloc();
    std::string l;
    l.reserve(bytes);
    l += style.itemSep;
    l += style.newline;
    const std::size_t unitAt = l.size();
    if (style.indent.size() == 1) {
      l.append(style.indentRepeat, style.indent[0]);
    } else {
      for (std::size_t i = 0; i < style.indentRepeat && unitLen > 0; ++i) l += style.indent;
    }
    for (std::size_t i = 1; i < levels && unitLen > 0; ++i) l.append(l, unitAt, unitLen);
    l.append(64, ' ');
    lines = std::move(l);
    linesDepth = levels;
  }

  Frame& push(FrameKind kind, const void* items, Int count, char closer) {
    if (depth == frames.size()) frames.emplace_back();
    Frame& f = frames[depth++];
    f.items = items;
    f.next = 0;
    f.count = count;
    f.kind = kind;
    f.closer = closer;
    reachLevel(depth);
    return f;
  }

  // Numbers the fixed writer does not take, written through a string.
  void numberThroughString(const Scientific& x, Sink& out) {
    scratch.clear();
    if (numberWriter) style.number(x, scratch);
    else appendNumber(x, scratch);
    out.put(scratch);
  }

  bool run(Sink& out);
};

bool Machine::State::run(Sink& out) {
  char* p = out.p;
  char* e = out.e;
  std::uintptr_t stop = out.stop;
  // Makes sure of n bytes of room.
  const auto room = [&](std::size_t n) __attribute__((always_inline)) {
    if (static_cast<std::size_t>(e - p) < n) [[unlikely]] {
      out.p = p;
      out.refill(n);
      p = out.p;
      e = out.e;
      stop = out.stop;
    }
  };
  // Before a call that may raise: the text so far goes to the string.
  const auto sync = [&]() __attribute__((always_inline)) { out.p = p; };
  const bool smallAlways = !numberWriter;
  const bool smallWhenNotPositive = style.compactWhenSmall;

  // Starts the next item of f (after its line): an array element is forced,
  // an object member's key is written. Where an array or object opens, its
  // kind is known and no branch asks it again.
  const auto enterElement = [&](Frame& f) __attribute__((always_inline)) -> const Value* {
    const Int i = f.next++;
    const auto* h = static_cast<const Platform::Lazy<Value>*>(f.items) + i;
    if (i + cellsAhead < f.count) prefetchCell(h[cellsAhead]);
    if (i + payloadAhead < f.count && h[payloadAhead].hasValue()) prefetchPayload(h[payloadAhead].get());
    if (h->hasValue()) [[likely]]
      return &h->get();
    sync();
    return &forcedElement(*h);
  };
  const auto enterMember = [&](Frame& f) __attribute__((always_inline)) -> const Value* {
    const Int i = f.next++;
    const Member* const* order_ = f.kind == FrameKind::SortedObject ? order.data() + f.orderAt : nullptr;
    const auto* members = static_cast<const Member*>(f.items);
    const auto member = [&](Int j) -> const Member& { return order_ ? *order_[j] : members[j]; };
    if (i + payloadAhead < f.count) prefetchMember(member(i + payloadAhead));
    const Member* m = &member(i);
    const std::string& k = m->first.utf8();
    room(stringRoom(k.size()) + keyValSep.size);
    p = writeString(p, k);
    p = keyValSep.put(p);
    return &m->second;
  };

  const Value* v = pending;
  pending = nullptr;
  for (;;) {
    if (v) {
      room(stepRoom);
      switch (v->kind()) {
        case Value::Kind::Null:
          std::memcpy(p, "null", 4);
          p += 4;
          break;
        case Value::Kind::Bool: {
          static constexpr char literals[2][8] = {"false", "true"};
          const bool b = *v->asBool();
          std::memcpy(p, literals[b], 8);
          p += 5 - static_cast<int>(b);
          break;
        }
        case Value::Kind::String: {
          const std::string& s = v->asString()->utf8();
          room(stringRoom(s.size()));
          p = writeString(p, s);
          break;
        }
        case Value::Kind::Number: {
          const Scientific& x = *v->asNumber();
          const Int ex = x.base10Exponent();
          // A coefficient kept in the value itself: no step to its limbs.
          const Int* c = v->smallCoefficient();
          if (c && ex <= 64 && (smallAlways || (smallWhenNotPositive && ex <= 0))) {
            p = writeSmallNumber(p, *c, ex);
          } else {
            sync();
            numberThroughString(x, out);
            p = out.p;
            e = out.e;
            stop = out.stop;
          }
          break;
        }
        case Value::Kind::Array: {
          const Array& a = *v->asArray();
          if (a.length == 0) {
            std::memcpy(p, "[]", 2);
            p += 2;
            break;
          }
          *p++ = '[';
          Frame& f = push(FrameKind::Array, &a.array.index(a.offset), a.length, ']');
          const auto* slots = static_cast<const Platform::Lazy<Value>*>(f.items);
          for (Int i = 0; i < std::min(f.count, cellsAhead); ++i) prefetchCell(slots[i]);
          room(lineLen(depth) + stepRoom);
          p = putLine(p, lines.data() + sepLen, lineLen(depth));
          v = enterElement(f);
          continue;
        }
        case Value::Kind::Object: {
          const Object& o = *v->asObject();
          if (o.empty()) {
            std::memcpy(p, "{}", 2);
            p += 2;
            break;
          }
          *p++ = '{';
          const bool sorted = style.compare && o.size() >= 2;
          Frame& f = push(sorted ? FrameKind::SortedObject : FrameKind::Object, o.begin(), o.size(), '}');
          if (sorted) {
            f.orderAt = order.size();
            for (const Member* m = o.begin(); m != o.end(); ++m) order.push_back(m);
            sync();
            sortMembers(order.data() + f.orderAt, order.size() - f.orderAt, style.compare);
          }
          prefetchBytes(o.begin(), static_cast<std::size_t>(std::min(f.count, cellsAhead)) * sizeof(Member));
          room(lineLen(depth) + stepRoom);
          p = putLine(p, lines.data() + sepLen, lineLen(depth));
          v = enterMember(f);
          continue;
        }
      }
    }
    // The next item of the innermost open array or object, closing those
    // that have none left.
    Frame* f;
    for (;;) {
      if (depth == 0) {
        finished = true;
        frames.clear();
        out.p = p;
        return true;
      }
      if (reinterpret_cast<std::uintptr_t>(p) >= stop) {
        out.p = p;
        return false;
      }
      f = &frames[depth - 1];
      if (f->next < f->count) break;
      --depth;
      if (f->kind == FrameKind::SortedObject) order.resize(f->orderAt);
      room(lineLen(depth) + stepRoom);
      p = putLine(p, lines.data() + sepLen, lineLen(depth));
      *p++ = f->closer;
    }
    room(sepLen + lineLen(depth) + stepRoom);
    p = putLine(p, lines.data(), sepLen + lineLen(depth));
    v = f->kind == FrameKind::Array ? enterElement(*f) : enterMember(*f);
  }
}

Machine::Machine(Style style, Value root) : s_(std::make_unique<State>()) {
  State& s = *s_;
  s.style = std::move(style);
  s.root = std::move(root);
  s.numberWriter = static_cast<bool>(s.style.number);
  s.sepLen = s.style.itemSep.size();
  s.breakLen = s.style.newline.size();
  // Saturated: a unit too wide to spell out fails when a line first needs it.
  if (__builtin_mul_overflow(s.style.indent.size(), s.style.indentRepeat, &s.unitLen)) s.unitLen = SIZE_MAX;
  s.keyValSep = Piece(s.style.keyValSep);
}
Machine::~Machine() = default;
Machine::Machine(Machine&&) noexcept = default;
Machine& Machine::operator=(Machine&&) noexcept = default;

bool Machine::run(std::string& str, std::size_t until) {
  State& s = *s_;
  if (s.finished) return true;
  if (!s.started) {
    s.started = true;
    s.pending = &s.root;
  }
  Sink out(str, s.block, until);
  const bool done = s.run(out);
  out.flush();
  return done;
}

void appendString(const ::Data::Text::Text& s, std::string& str) {
  const std::string& b = s.utf8();
  const std::size_t used = str.size();
  str.resize(used + stringRoom(b.size()));
  char* end = writeString(str.data() + used, b);
  str.resize(static_cast<std::size_t>(end - str.data()));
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
void sortMembers(const Member** ms, std::size_t n, const Compare& cmp) {
  if (n < 2) return;
  const auto gt = [&](const Member* a, const Member* b) { return cmp(a->first, b->first) == Ordering::GT; };
  std::vector<std::size_t> runs;  // start of each run; n at the end
  for (std::size_t i = 0; i < n;) {
    std::size_t j = i + 1;
    if (j < n && gt(ms[i], ms[j])) {
      while (j + 1 < n && gt(ms[j], ms[j + 1])) ++j;
      ++j;
      std::reverse(ms + i, ms + j);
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
      std::copy(tmp.begin() + static_cast<std::ptrdiff_t>(a), tmp.begin() + static_cast<std::ptrdiff_t>(b), ms + a);
      merged.push_back(a);
    }
    if (k + 1 < runs.size()) merged.push_back(runs[k]);  // an odd run left over
    merged.push_back(n);
    runs = std::move(merged);
  }
}

}  // namespace Data::Json::Layout
