#pragma once
// Reading text forms. A type is read through its Read<T> specialisation:
//
//   template <> struct Platform::Read<T> {
//     static Parses<T> readsPrec(int d, std::string_view s);
//     // optional: static Parses<std::vector<T>> readListPrec(int d, std::string_view s);
//   };
//
// readsPrec gives every parse of a value at the front of s, read inside an
// expression of precedence d, each with the rest of the input. White space
// may surround every token and any value may stand in parentheses. Lists
// default to [a,b,c], elements at precedence 0. Parentheses and brackets nest
// at most maxNesting deep: deeper text has no parse.
#include <arraycore_export.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <Platform/Show.hpp>
#include <Platform/Trait.hpp>

namespace Platform {

template <class T>
using Parses = std::vector<std::pair<T, std::string_view>>;

template <class T>
struct Read {
  // Marks the primary template: Readable<T> is false until Read<T> is specialised.
  using Unspecialised = void;
};

template <class T>
concept Readable = Specialised<Read<std::remove_cvref_t<T>>>;

// How deep readers may nest inside each other (every parenthesis, bracket
// and tuple is one level), so that hostile text cannot exhaust the stack.
inline constexpr int maxNesting = 200;

namespace detail {

// The readers running on this thread, inside each other.
inline thread_local int nesting = 0;

inline std::string_view skipSpace(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  return s;
}

// s after the token `c` (and the white space before it), or nothing.
inline bool expectChar(std::string_view& s, char c) {
  std::string_view t = skipSpace(s);
  if (t.empty() || t.front() != c) return false;
  s = t.substr(1);
  return true;
}

// The parses of a text that begins with '(' are asked for again and again:
// at each '(' a reader tries both "this parenthesis is my own" (a pair's)
// and "this parenthesis wraps me", and both go on to read the text after it,
// so without a table a pair nested in its first component takes time that
// grows as a power of the text's length. While one such text is read, a
// thread keeps the parses asked for more than once, by reader, precedence,
// position and nesting depth (the depth decides where maxNesting cuts a parse
// off, so a parse is reused only where it would come out the same). The
// first request only marks its key: text read one way (a list in
// parentheses) is never copied into the table. The table belongs to the
// outermost such reading and is emptied when it returns or throws.
class ParseMemo {
 public:
  struct Key {
    const void* reader;
    const char* at;
    std::size_t size;
    int d;
    int depth;
    bool operator==(const Key&) const = default;
  };

  // The parses of a key asked for twice; empty after the first request.
  class Entry {
   public:
    Entry() = default;
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    ~Entry() {
      if (parses_ != nullptr) drop_(parses_);
    }
    template <class T>
    const Parses<T>* get() const {
      return static_cast<const Parses<T>*>(parses_);
    }
    template <class T>
    void keep(const Parses<T>& parses) {
      parses_ = new Parses<T>(parses);
      drop_ = [](void* p) { delete static_cast<Parses<T>*>(p); };
    }

   private:
    void* parses_ = nullptr;
    void (*drop_)(void*) = nullptr;
  };

  // Makes the thread's table the reading of text's own until it goes out of
  // scope. A reading that keeps nothing allocates nothing.
  class Scope {
   public:
    explicit Scope(std::string_view text) {
      begin_ = text.data();
      end_ = text.data() + text.size();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() {
      delete table_;
      table_ = nullptr;
      begin_ = end_ = nullptr;
    }
  };

  static bool active() { return begin_ != nullptr; }
  // Whether s lies in the text being read: a reader may read a string of its
  // own, whose storage a later one may take over with other contents.
  static bool holds(std::string_view s) {
    const std::less<const char*> before;
    return !before(s.data(), begin_) && !before(end_, s.data() + s.size());
  }
  // The entry of key and whether it was asked for before. Entries stay where
  // they are until the table is emptied.
  static std::pair<Entry&, bool> find(const Key& key) {
    if (table_ == nullptr) table_ = new Table;
    auto [it, fresh] = table_->try_emplace(key);
    return {it->second, !fresh};
  }

 private:
  struct Hash {
    std::size_t operator()(const Key& k) const {
      std::size_t h = std::hash<const void*>{}(k.reader);
      for (const std::size_t x : {std::hash<const char*>{}(k.at), k.size, static_cast<std::size_t>(k.d),
                                  static_cast<std::size_t>(k.depth)})
        h = (h ^ x) * 0x100000001b3u;
      return h;
    }
  };
  using Table = std::unordered_map<Key, Entry, Hash>;
  // Plain values, so that a thread reaches them without a guard.
  static inline thread_local constinit const char* begin_ = nullptr;
  static inline thread_local constinit const char* end_ = nullptr;
  static inline thread_local constinit Table* table_ = nullptr;
};

// One address per reader (result type and body), told apart by the table.
// Not const, so that no two are ever merged.
template <class T, class Body>
inline char readerTag = 0;

// A body is the same reader wherever it is called when it holds no state;
// a body with state is read afresh every time.
template <class T, class Body>
concept Memoisable = std::is_empty_v<Body> && std::is_copy_constructible_v<T>;

template <class T, class Body>
Parses<T> withParens(int d, std::string_view s, const Body& body);

// withParens, computed afresh; t is s after its white space.
template <class T, class Body>
Parses<T> readWithParens(int d, std::string_view s, std::string_view t, const Body& body) {
  struct Level {
    Level() { ++nesting; }
    ~Level() { --nesting; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
  } level;
  Parses<T> out = body(d, s);
  if (t.starts_with('(')) {
    for (auto& [x, rest] : withParens<T>(0, t.substr(1), body)) {
      std::string_view r = rest;
      if (expectChar(r, ')')) out.emplace_back(std::move(x), r);
    }
  }
  return out;
}

// withParens at a '(', through the thread's table.
template <class T, class Body>
Parses<T> readWithParensKept(int d, std::string_view s, std::string_view t, const Body& body) {
  if (!ParseMemo::active()) {
    // The outermost reading is asked for once: it needs no entry.
    const ParseMemo::Scope scope(s);
    return readWithParens<T>(d, s, t, body);
  }
  if (!ParseMemo::holds(s)) return readWithParens<T>(d, s, t, body);
  auto [entry, askedBefore] = ParseMemo::find({&readerTag<T, Body>, s.data(), s.size(), d, nesting});
  if (const Parses<T>* kept = entry.template get<T>()) return *kept;
  Parses<T> out = readWithParens<T>(d, s, t, body);
  if (askedBefore) entry.keep(out);
  return out;
}

// The parses of body at the front of s, and those of body in any number of
// parentheses (inside them the precedence starts again at 0).
template <class T, class Body>
Parses<T> withParens(int d, std::string_view s, const Body& body) {
  if (nesting >= maxNesting) return {};
  const std::string_view t = skipSpace(s);
  if constexpr (Memoisable<T, Body>) {
    if (t.starts_with('(')) return readWithParensKept<T>(d, s, t, body);
  }
  return readWithParens<T>(d, s, t, body);
}

}  // namespace detail

template <Readable T>
Parses<T> readsPrec(int d, std::string_view s) {
  return Read<std::remove_cvref_t<T>>::readsPrec(d, s);
}

namespace detail {

// Where elements read more than one way, the lists read so far can multiply
// with every element while none of them ever closes ("[x,x,x,..." with two
// readings of x and no ']': 2^n lists). So once there are several, each
// element position is read once, and only the parses from whose rest the
// list can still close are followed.
template <class T, class F>
class ListClosing {
 public:
  explicit ListClosing(const F& readElem) : readElem_(readElem) {}

  // The parses of the element at s from whose rest the list can close.
  Parses<T> closable(std::string_view s) {
    Parses<T> out;
    for (const auto& parse : elementsAt(s))
      if (closes(parse.second)) out.push_back(parse);
    return out;
  }

 private:
  using Key = std::pair<const char*, std::size_t>;
  static Key key(std::string_view s) { return {s.data(), s.size()}; }

  const Parses<T>& elementsAt(std::string_view s) {
    auto it = elements_.find(key(s));
    if (it == elements_.end()) it = elements_.emplace(key(s), readElem_(0, s)).first;
    return it->second;
  }

  // Whether the list closes from rest: a ']' next, or a ',' and an element
  // from whose rest it closes. Every rest lies further on than the last, so
  // this ends; it keeps its own stack, as a long list would exhaust the
  // thread's.
  bool closes(std::string_view rest) {
    std::vector<std::string_view> todo{rest};
    while (!todo.empty()) {
      const std::string_view r = todo.back();
      std::string_view t = r;  // left as it is when a token is not there
      if (closes_.contains(key(r))) {
        todo.pop_back();
      } else if (expectChar(t, ']')) {
        closes_.emplace(key(r), true);
        todo.pop_back();
      } else if (!expectChar(t, ',')) {
        closes_.emplace(key(r), false);
        todo.pop_back();
      } else {
        bool known = true, any = false;
        for (const auto& parse : elementsAt(t)) {
          const auto c = closes_.find(key(parse.second));
          if (c == closes_.end()) {
            todo.push_back(parse.second);
            known = false;
          } else {
            any = any || c->second;
          }
        }
        if (known) {
          closes_.emplace(key(r), any);
          todo.pop_back();
        }
      }
    }
    return closes_.at(key(rest));
  }

  const F& readElem_;
  std::map<Key, Parses<T>> elements_;
  std::map<Key, bool> closes_;
};

// The body of the list form over readElem. A stateless readElem is held by
// value, so that the list reader is stateless too and its parses in
// parentheses are kept like any other reader's.
template <class T, class F>
struct ListBody {
  using Held = std::conditional_t<std::is_empty_v<F> && std::is_copy_constructible_v<F>, F, const F&>;
  [[no_unique_address]] Held readElem;

  Parses<std::vector<T>> operator()(int, std::string_view in) const {
    Parses<std::vector<T>> out;
    std::string_view t = in;
    if (!expectChar(t, '[')) return out;
    // Every way of reading the elements, breadth first over the choices.
    struct Partial {
      std::vector<T> xs;
      std::string_view rest;
    };
    std::vector<Partial> frontier;
    {
      std::string_view e = t;
      if (expectChar(e, ']')) out.emplace_back(std::vector<T>{}, e);
      for (auto& [x, rest] : readElem(0, t)) frontier.push_back({std::vector<T>{std::move(x)}, rest});
    }
    std::optional<ListClosing<T, Held>> closing;  // once the lists multiply
    while (!frontier.empty()) {
      if (frontier.size() > 1 && !closing) closing.emplace(readElem);
      std::vector<Partial> next;
      for (Partial& p : frontier) {
        std::string_view r = p.rest;
        if (expectChar(r, ']')) {
          out.emplace_back(std::move(p.xs), r);
          continue;
        }
        r = p.rest;
        if (!expectChar(r, ',')) continue;
        Parses<T> elems = closing ? closing->closable(r) : Parses<T>(readElem(0, r));
        // The last choice takes the elements so far: no copy when the
        // elements read one way, as they almost always do.
        for (std::size_t k = 0; k < elems.size(); ++k) {
          std::vector<T> xs = k + 1 == elems.size() ? std::move(p.xs) : p.xs;
          xs.push_back(std::move(elems[k].first));
          next.push_back({std::move(xs), elems[k].second});
        }
      }
      frontier = std::move(next);
    }
    return out;
  }
};

}  // namespace detail

// The standard list form [a,b,c] of elements read by readElem(0, s).
template <class T, class F>
Parses<std::vector<T>> readListWith(std::string_view s, const F& readElem) {
  return detail::withParens<std::vector<T>>(0, s, detail::ListBody<T, F>{readElem});
}

// The list form of T: the type's own when it has one, the standard one
// otherwise. The precedence is not used by the standard form.
template <Readable T>
Parses<std::vector<T>> readListPrec(int d, std::string_view s) {
  using U = std::remove_cvref_t<T>;
  if constexpr (requires { Read<U>::readListPrec(d, s); }) {
    return Read<U>::readListPrec(d, s);
  } else {
    return readListWith<U>(s, [](int e, std::string_view in) { return Read<U>::readsPrec(e, in); });
  }
}

// Integers (the types shown as numbers) in decimal, 0x hexadecimal or 0o
// octal; a minus sign up to precedence 6. A literal beyond the type's range
// wraps, as fixed-width integers do.
template <class T>
  requires detail::ShownAsInteger<T>
struct Read<T> {
  static Parses<T> readsPrec(int d, std::string_view s) {
    return detail::withParens<T>(d, s, [](int e, std::string_view in) {
      Parses<T> out;
      std::string_view t = detail::skipSpace(in);
      bool negative = false;
      if (!t.empty() && t.front() == '-') {
        if (e > 6) return out;
        negative = true;
        t = detail::skipSpace(t.substr(1));
      }
      std::uint64_t base = 10;
      if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X' || t[1] == 'o' || t[1] == 'O')) {
        const std::uint64_t b = (t[1] == 'x' || t[1] == 'X') ? 16 : 8;
        if (digit(t[2], b) >= 0) {
          base = b;
          t.remove_prefix(2);
        }
      }
      std::uint64_t value = 0;
      std::size_t k = 0;
      for (; k < t.size() && digit(t[k], base) >= 0; ++k)
        value = value * base + static_cast<std::uint64_t>(digit(t[k], base));
      if (k == 0) return out;
      if (negative) value = std::uint64_t{0} - value;
      out.emplace_back(static_cast<T>(value), t.substr(k));
      return out;
    });
  }

 private:
  static int digit(char c, std::uint64_t base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return v >= 0 && static_cast<std::uint64_t>(v) < base ? v : -1;
  }
};

namespace detail {

inline bool isIdentChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '\'';
}

// s after the word w (and the white space before it), when w stands there as
// a whole identifier; nothing otherwise.
inline bool expectWord(std::string_view& s, std::string_view w) {
  std::string_view t = skipSpace(s);
  if (!t.starts_with(w) || (t.size() > w.size() && isIdentChar(t[w.size()]))) return false;
  s = t.substr(w.size());
  return true;
}

// The character of the escape after a backslash at the front of s (the
// backslash already taken) and the rest: \n-style letters, \\ \" \', a
// decimal code point, or an ASCII name (the longest that fits: \SOH before
// \SO). Nothing for anything else, or a code point above U+10FFFF.
inline std::optional<std::pair<char32_t, std::string_view>> readEscape(std::string_view s) {
  if (s.empty()) return std::nullopt;
  static constexpr std::string_view letters = "abtnvfr";  // 7 to 13
  if (const auto k = letters.find(s[0]); k != std::string_view::npos)
    return std::pair{static_cast<char32_t>(7 + k), s.substr(1)};
  if (s[0] == '\\' || s[0] == '"' || s[0] == '\'') return std::pair{static_cast<char32_t>(s[0]), s.substr(1)};
  if (s[0] >= '0' && s[0] <= '9') {
    std::uint32_t v = 0;
    std::size_t k = 0;
    for (; k < s.size() && s[k] >= '0' && s[k] <= '9'; ++k) {
      v = v * 10 + static_cast<std::uint32_t>(s[k] - '0');
      if (v > 0x10FFFF) return std::nullopt;
    }
    return std::pair{static_cast<char32_t>(v), s.substr(k)};
  }
  std::optional<std::pair<char32_t, std::string_view>> best;
  const auto take = [&s, &best](std::string_view name, char32_t c) {
    if (s.starts_with(name) && (!best || best->second.size() > s.size() - name.size()))
      best = std::pair{c, s.substr(name.size())};
  };
  for (std::size_t c = 0; c < 32; ++c) take(asciiNames[c], static_cast<char32_t>(c));
  take("SP", ' ');
  take("DEL", 0x7F);
  return best;
}

// The next character of a literal closed by `quote` and the rest: an escape
// or one UTF-8 encoded character other than the quote and the backslash.
inline std::optional<std::pair<char32_t, std::string_view>> readLitChar(std::string_view s, char quote) {
  if (s.empty() || s[0] == quote) return std::nullopt;
  if (s[0] == '\\') return readEscape(s.substr(1));
  const auto [c, len] = decodeUtf8(s);
  if (len == 0) return std::nullopt;
  return std::pair{c, s.substr(len)};
}

// The characters of the string literal at the front of s ("..." with the
// escapes of readEscape and the empty escape \&) and the rest.
inline std::optional<std::pair<std::vector<char32_t>, std::string_view>> readLitString(std::string_view s) {
  std::string_view t = s;
  if (!expectChar(t, '"')) return std::nullopt;
  std::vector<char32_t> cs;
  while (true) {
    if (t.starts_with('"')) return std::pair{std::move(cs), t.substr(1)};
    if (t.starts_with("\\&")) {
      t.remove_prefix(2);
      continue;
    }
    const auto c = readLitChar(t, '"');
    if (!c) return std::nullopt;
    cs.push_back(c->first);
    t = c->second;
  }
}

// Appends the UTF-8 bytes of c; a code point that text cannot hold (a
// surrogate, or one above U+10FFFF) as U+FFFD.
inline void appendUtf8(char32_t c, std::string& out) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The value of a number text (digits, fraction, exponent) that lies below
// the normal range of long double, correctly rounded: subnormal, or 0.
// from_chars reports such a value as out of range without giving it.
ARRAYCORE_API long double longDoubleBelowRange(std::string_view number);

// The unsigned floating-point number at the front of s, as T and the rest:
// Infinity, NaN, or digits with an optional fraction (a point and digits)
// and an optional exponent (e or E, an optional sign, digits), rounded to
// the nearest T. Beyond T's range a number is Infinity, below it 0.
template <std::floating_point T>
std::optional<std::pair<T, std::string_view>> readUnsignedFloat(std::string_view s) {
  std::string_view t = s;
  if (expectWord(t, "Infinity")) return std::pair{std::numeric_limits<T>::infinity(), t};
  if (expectWord(t, "NaN")) return std::pair{std::numeric_limits<T>::quiet_NaN(), t};
  t = skipSpace(s);
  const auto digitsAt = [&t](std::size_t k) {
    std::size_t e = k;
    while (e < t.size() && t[e] >= '0' && t[e] <= '9') ++e;
    return e;
  };
  const std::size_t intEnd = digitsAt(0);
  if (intEnd == 0) return std::nullopt;
  std::size_t end = intEnd, fracEnd = intEnd;
  if (end + 1 < t.size() && t[end] == '.' && digitsAt(end + 1) > end + 1) end = fracEnd = digitsAt(end + 1);
  const std::size_t expStart = end;  // the exponent, when end moves past it
  if (end < t.size() && (t[end] == 'e' || t[end] == 'E')) {
    std::size_t k = end + 1;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
    if (digitsAt(k) > k) end = digitsAt(k);
  }
  T value{};
  const auto r = std::from_chars(t.data(), t.data() + end, value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // The decimal exponent p of 0.d1d2... * 10^p decides: overflow from above.
    std::size_t first = 0;
    while (first < fracEnd && (t[first] == '0' || t[first] == '.')) ++first;
    if (first == fracEnd) return std::pair{T{0}, t.substr(end)};
    std::int64_t p = first < intEnd ? static_cast<std::int64_t>(intEnd - first) : -static_cast<std::int64_t>(first - intEnd - 1);
    if (expStart < end) {
      std::size_t k = expStart + 1;
      const bool negative = t[k] == '-';
      if (t[k] == '+' || t[k] == '-') ++k;
      std::int64_t x = 0;
      for (; k < end && x < 1'000'000'000; ++k) x = x * 10 + (t[k] - '0');
      p += negative ? -x : x;
    }
    if (p > 0) value = std::numeric_limits<T>::infinity();
    else if constexpr (std::same_as<T, long double>) value = longDoubleBelowRange(t.substr(0, end));
    else value = T{0};
  } else if (r.ec != std::errc{} || r.ptr != t.data() + end) {
    return std::nullopt;
  }
  return std::pair{value, t.substr(end)};
}

}  // namespace detail

// Floating point: what Show writes (1.0, 1.0e-2, Infinity, NaN) and every
// decimal number with or without fraction and exponent (5, 2.5E+3); a minus
// sign up to precedence 6, as for integers.
template <std::floating_point T>
struct Read<T> {
  static Parses<T> readsPrec(int d, std::string_view s) {
    return detail::withParens<T>(d, s, [](int e, std::string_view in) {
      Parses<T> out;
      std::string_view t = in;
      const bool negative = detail::expectChar(t, '-');
      if (negative && e > 6) return out;
      if (auto x = detail::readUnsignedFloat<T>(negative ? t : in))
        out.emplace_back(negative ? -x->first : x->first, x->second);
      return out;
    });
  }
};

// Truth values: True, False.
template <>
struct Read<bool> {
  static Parses<bool> readsPrec(int d, std::string_view s) {
    return detail::withParens<bool>(d, s, [](int, std::string_view in) {
      Parses<bool> out;
      for (const bool b : {false, true}) {
        std::string_view t = in;
        if (detail::expectWord(t, b ? "True" : "False")) out.emplace_back(b, t);
      }
      return out;
    });
  }
};

// Pairs: (a,b), each component read at precedence 0.
template <class A, class B>
  requires Readable<A> && Readable<B>
struct Read<std::pair<A, B>> {
  static Parses<std::pair<A, B>> readsPrec(int d, std::string_view s) {
    return detail::withParens<std::pair<A, B>>(d, s, [](int, std::string_view in) {
      Parses<std::pair<A, B>> out;
      std::string_view t = in;
      if (!detail::expectChar(t, '(')) return out;
      for (auto& [a, afterA] : Platform::readsPrec<A>(0, t)) {
        std::string_view r = afterA;
        if (!detail::expectChar(r, ',')) continue;
        for (auto& [b, afterB] : Platform::readsPrec<B>(0, r)) {
          std::string_view q = afterB;
          if (detail::expectChar(q, ')')) out.emplace_back(std::pair<A, B>{a, std::move(b)}, q);
        }
      }
      return out;
    });
  }
};

namespace detail {

// Every parse of a tuple's components from the I-th on, each after its '('
// or ',', then the ')'; got holds the components read so far.
template <std::size_t I, class Tup, class Got>
void readTupleFrom(std::string_view s, const Got& got, Parses<Tup>& out) {
  if constexpr (I == std::tuple_size_v<Tup>) {
    if (expectChar(s, ')')) out.emplace_back(std::apply([](const auto&... x) { return Tup(*x...); }, got), s);
  } else {
    if (!expectChar(s, I == 0 ? '(' : ',')) return;
    for (auto& [x, after] : Platform::readsPrec<std::tuple_element_t<I, Tup>>(0, s)) {
      Got more = got;
      std::get<I>(more) = std::move(x);
      readTupleFrom<I + 1>(after, more, out);
    }
  }
}

}  // namespace detail

// Tuples of two components and more: (a,b,c), each read at precedence 0.
template <class... T>
  requires(sizeof...(T) >= 2 && (Readable<T> && ...))
struct Read<std::tuple<T...>> {
  static Parses<std::tuple<T...>> readsPrec(int d, std::string_view s) {
    return detail::withParens<std::tuple<T...>>(d, s, [](int, std::string_view in) {
      Parses<std::tuple<T...>> out;
      detail::readTupleFrom<0>(in, std::tuple<std::optional<T>...>{}, out);
      return out;
    });
  }
};

// The unit value: ().
template <>
struct Read<Unit> {
  static Parses<Unit> readsPrec(int d, std::string_view s) {
    return detail::withParens<Unit>(d, s, [](int, std::string_view in) {
      Parses<Unit> out;
      std::string_view t = in;
      if (detail::expectChar(t, '(') && detail::expectChar(t, ')')) out.emplace_back(Unit{}, t);
      return out;
    });
  }
};

// Characters (char32_t): 'x' with the escapes Show writes, the other ASCII
// names, and any character as itself but the quote and the backslash. A list
// of characters reads as a string literal or as the standard list form.
template <>
struct Read<char32_t> {
  static Parses<char32_t> readsPrec(int d, std::string_view s) {
    return detail::withParens<char32_t>(d, s, [](int, std::string_view in) {
      Parses<char32_t> out;
      std::string_view t = in;
      if (!detail::expectChar(t, '\'')) return out;
      const auto c = detail::readLitChar(t, '\'');
      if (!c) return out;
      std::string_view r = c->second;
      if (r.starts_with('\'')) out.emplace_back(c->first, r.substr(1));
      return out;
    });
  }
  static Parses<std::vector<char32_t>> readListPrec(int d, std::string_view s) {
    Parses<std::vector<char32_t>> out =
        detail::withParens<std::vector<char32_t>>(d, s, [](int, std::string_view in) {
          Parses<std::vector<char32_t>> lit;
          if (auto cs = detail::readLitString(in)) lit.emplace_back(std::move(cs->first), cs->second);
          return lit;
        });
    for (auto& parse : readListWith<char32_t>(s, [](int e, std::string_view in) { return readsPrec(e, in); }))
      out.push_back(std::move(parse));
    return out;
  }
};

// Strings (std::string, UTF-8 text): a list of characters, as a string
// literal or the standard list form; a code point that text cannot hold (a
// surrogate) becomes U+FFFD, as Show does with bytes that are not UTF-8.
template <>
struct Read<std::string> {
  static Parses<std::string> readsPrec(int d, std::string_view s) {
    Parses<std::string> out;
    for (auto& [cs, rest] : Read<char32_t>::readListPrec(d, s)) {
      std::string text;
      for (const char32_t c : cs) detail::appendUtf8(c, text);
      out.emplace_back(std::move(text), rest);
    }
    return out;
  }
};

}  // namespace Platform
