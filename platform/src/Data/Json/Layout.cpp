#include <Data/Json/Layout.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Data::Json::Layout {

namespace {

using Data::Scientific::Scientific;
using Platform::Ordering;

// Writes straight into the spare room of a string: the string is grown ahead
// (the new room is zero-filled once per growth) and cut back to what was
// written when the writer goes.
class Out {
 public:
  explicit Out(std::string& s) : s_(s) { reopen(s.size()); }
  ~Out() { s_.resize(size()); }
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;

  std::size_t size() const noexcept { return static_cast<std::size_t>(p_ - s_.data()); }

  void ensure(std::size_t n) {
    if (static_cast<std::size_t>(e_ - p_) >= n) [[likely]]
      return;
    const std::size_t used = size();
    s_.resize(std::max(used + n, s_.size() * 2));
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
  void reopen(std::size_t used) {
    s_.resize(std::max<std::size_t>(s_.capacity(), used + 256));
    p_ = s_.data() + used;
    e_ = s_.data() + s_.size();
  }
  std::string& s_;
  char* p_ = nullptr;
  char* e_ = nullptr;
};

constexpr std::uint64_t ones = 0x0101010101010101ull;
constexpr std::uint64_t highs = 0x8080808080808080ull;

// Whether any of the 8 bytes needs an escape: below 0x20, '"' or '\\'.
inline bool anySpecial(std::uint64_t w) noexcept {
  const std::uint64_t below = (w - ones * 0x20) & ~w;
  const std::uint64_t q = w ^ (ones * '"');
  const std::uint64_t b = w ^ (ones * '\\');
  return ((below | ((q - ones) & ~q) | ((b - ones) & ~b)) & highs) != 0;
}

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

void writeString(const ::Data::Text::Text& t, Out& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(t.utf8().data());
  const std::size_t n = t.utf8().size();
  char* p = out.room(n * 6 + 2);
  *p++ = '"';
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, s + i, 8);
      if (!anySpecial(w)) {
        std::memcpy(p, &w, 8);
        p += 8;
        i += 8;
        continue;
      }
    }
    const std::size_t stop = std::min(n, i + 8);
    for (; i < stop; ++i) {
      const unsigned char c = s[i];
      if (c < 0x20 || c == '"' || c == '\\') p = writeEscaped(p, c);
      else *p++ = static_cast<char>(c);
    }
  }
  *p++ = '"';
  out.advance(p);
}

void writeNumber(const Scientific& x, Out& out) {
  const mpz_srcptr c = x.coefficient().get_mpz_t();
  const Platform::Int e = x.base10Exponent();
  if (e >= 0 && mpz_fits_slong_p(c)) {
    const long v = mpz_get_si(c);
    if (v == 0) {
      out.put('0');
      return;
    }
    if (e <= 64) {
      char* p = out.room(24 + static_cast<std::size_t>(e));
      p = std::to_chars(p, p + 24, v).ptr;
      std::memset(p, '0', static_cast<std::size_t>(e));
      out.advance(p + e);
      return;
    }
  }
  out.viaString([&](std::string& s) { appendNumber(x, s); });
}

// One open array or object.
struct Frame {
  bool object = false;
  Int next = 0;  // the index of the next item
  Int count = 0;
  const Array* array = nullptr;
  const Member* members = nullptr;     // in key order
  std::vector<const Member*> order;    // in output order, when sorted
  bool sorted = false;
};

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
  char indentChar = 0;
  std::size_t indentLen = 0;
  bool indentUniform = true;

  void indent(Out& out, std::size_t level) {
    if (style.indent.empty() || level == 0) return;
    if (indentUniform) {
      out.fill(indentChar, indentLen * level);
    } else {
      for (std::size_t i = 0; i < level; ++i) out.put(style.indent);
    }
  }

  void number(const Scientific& x, Out& out) {
    if (!style.number) writeNumber(x, out);
    else out.viaString([&](std::string& s) { style.number(x, s); });
  }

  // Starts the next item of the top frame, which has one.
  void enterItem(Frame& f, Out& out) {
    if (!f.object) {
      pending = &elementAt(*f.array, f.next++);
      return;
    }
    const Member* m = f.sorted ? f.order[static_cast<std::size_t>(f.next)] : f.members + f.next;
    ++f.next;
    writeString(m->first, out);
    out.put(style.keyValSep);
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
        number(*v.asNumber(), out);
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
        f.array = &a;
        f.count = a.length;
        out.put(style.newline);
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
        out.put(style.newline);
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
  const std::string& u = s_->style.indent;
  s_->indentLen = u.size();
  s_->indentChar = u.empty() ? ' ' : u[0];
  s_->indentUniform = std::all_of(u.begin(), u.end(), [&](char c) { return c == s_->indentChar; });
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
      out.put(s.style.itemSep);
      out.put(s.style.newline);
      s.indent(out, s.depth);
      s.enterItem(f, out);
    } else {
      const bool object = f.object;
      --s.depth;
      out.put(s.style.newline);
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
