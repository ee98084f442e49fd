// libFuzzer target over the JSON printer. The input is a small program: a
// byte for the size of the pieces the text is produced in, two bytes of
// configuration (the compact encoder, or an indentation, a member order, a
// number notation and a trailing line break), the JSON value (strings of any
// bytes, numbers of any coefficient and a wide range of exponents, arrays,
// objects, nesting thousands deep where the text stays linear), then the keys
// a listed member order names.
//
// Every value is built twice: once plainly (arrays of evaluated elements,
// objects from their member list) and once another way (arrays as a window
// onto a larger block of deferred elements, objects one insert at a time).
//
// Checked on every input:
// - a string is accepted as text exactly when nlohmann-json accepts its bytes
//   in a JSON string;
// - the text does not depend on how the value was built, nor on whether it
//   is produced whole or chunk by chunk;
// - nlohmann-json reads the text as one JSON value, and it is the value
//   printed: strings byte for byte, numbers exactly (from their digits),
//   members in the configured order;
// - the white space is the layout's: a line break and the indent of its level
//   after an opening delimiter and after every item separator, and before a
//   closing one; ": " between key and value; none of either on one line.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <gmpxx.h>
#include <nlohmann/json.hpp>

#include <Data/Json/Encode/Pretty.hpp>
#include <Data/Json/Layout.hpp>
#include <Data/Json/Text.hpp>
#include <Data/Json/Value.hpp>
#include <Data/Scientific.hpp>
#include <Data/Text.hpp>
#include <Data/Vector.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/Ordering.hpp>

namespace {

namespace Json = Data::Json;
namespace Pretty = Data::Json::Encode::Pretty;
using Data::Scientific::Scientific;
using Data::Text::Text;
using Json::Member;
using Json::Value;
using Platform::Int;
using Platform::Ordering;

void require(bool ok) {
  if (!ok) std::abort();
}

// The program: bytes taken from the front, zeros once they run out.
struct Source {
  const std::uint8_t* p;
  const std::uint8_t* e;
  std::uint8_t byte() { return p < e ? *p++ : 0; }
  std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
  std::string bytes(std::size_t n) {
    n = std::min<std::size_t>(n, static_cast<std::size_t>(e - p));
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n;
    return s;
  }
  bool done() const { return p >= e; }
};

// Whether nlohmann-json reads the bytes of s, in quotes, as a JSON string (the
// characters that must be escaped are escaped).
bool jsonAcceptsString(const std::string& s) {
  std::string q = "\"";
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || c == '"' || c == '\\') {
      static constexpr char hex[] = "0123456789abcdef";
      q += "\\u00";
      q += hex[u >> 4];
      q += hex[u & 15];
    } else {
      q += c;
    }
  }
  q += '"';
  return nlohmann::json::accept(q);
}

// A text from the bytes; bytes that are not UTF-8 give the empty text.
Text textOf(const std::string& s) {
  bool ok = true;
  Text t;
  try {
    t = Text(s);
  } catch (...) {
    ok = false;
  }
  require(ok == jsonAcceptsString(s));
  return t;
}

// Small values, edge values of a word, and big ones.
mpz_class coefficientOf(Source& in) {
  const std::uint8_t b = in.byte();
  mpz_class c;
  switch (b & 3) {
    case 0: c = b >> 2; break;
    case 1: {
      static const char* const edges[] = {"9223372036854775807", "9223372036854775808", "18446744073709551615",
                                          "18446744073709551616", "4294967296", "1000000000000000000"};
      c = mpz_class(edges[(b >> 2) % 6], 10);
      break;
    }
    default: {
      const std::string bs = in.bytes(1 + (b >> 2) % 12);
      mpz_import(c.get_mpz_t(), bs.size(), 1, 1, 0, 0, bs.data());
      break;
    }
  }
  if (b & 0x80) c = -c;
  return c;
}

// Exponents that keep every number (of at most 29 digits) inside double's
// range, which nlohmann-json reads; far enough out for every notation.
Int exponentOf(Source& in) { return static_cast<Int>(in.word() % 600) - 320; }

// A JSON value built twice: `plain` and `other`.
struct Built {
  Value plain;
  Value other;
};

// xs as a window onto a larger block whose elements are deferred.
Json::Array arrayOfDeferred(const std::vector<Value>& xs, Int pad) {
  const Int n = static_cast<Int>(xs.size());
  auto m = Data::Primitive::MutableArray<Value>::newArray(n + 2 * pad);
  for (Int i = 0; i < n + 2 * pad; ++i) {
    Value x = i >= pad && i < pad + n ? xs[static_cast<std::size_t>(i - pad)] : Value(Text("pad"));
    m.write(i, Platform::Lazy<Value>::defer([x = std::move(x)] { return x; }));
  }
  Json::Array whole = Data::Vector::fromArray(Data::Primitive::unsafeFreezeArray(std::move(m)));
  return Data::Vector::slice(pad, n, whole);
}

class Builder {
 public:
  // levels: how many levels the deep nests may add, all together.
  Builder(Source& in, int levels) : in_(in), levels_(levels) {}

  Built value(int depth) {
    if (in_.done() || budget_ <= 0) return {Value(), Value()};
    --budget_;
    const std::uint8_t op = in_.byte();
    switch (op % 8) {
      case 0: return {Value(), Value(nullptr)};
      case 1: return {Value((op & 8) != 0), Value((op & 8) != 0)};
      case 2: {
        mpz_class c = coefficientOf(in_);
        const Int e = exponentOf(in_);
        return {Value(Scientific(c, e)), Value(Scientific(std::move(c), e))};
      }
      case 3: {
        const Text t = textOf(in_.bytes(in_.byte()));
        return {Value(t), Value(t)};
      }
      case 4:
      case 7: {
        if (depth > 32) return {Value(), Value()};
        const std::size_t n = (op >> 3) % 9;
        std::vector<Value> as, bs;
        for (std::size_t i = 0; i < n; ++i) {
          Built x = value(depth + 1);
          as.push_back(std::move(x.plain));
          bs.push_back(std::move(x.other));
        }
        return {Value(Json::arrayOf(std::move(as))), Value(arrayOfDeferred(bs, op >> 7))};
      }
      case 5: {
        if (depth > 32) return {Value(), Value()};
        const std::size_t n = (op >> 3) % 9;
        std::vector<Member> ms;
        Json::Object o;
        for (std::size_t i = 0; i < n; ++i) {
          const Text k = textOf(in_.bytes(in_.byte() % 8));
          keys_.push_back(k);
          Built x = value(depth + 1);
          ms.emplace_back(k, std::move(x.plain));
          o.insert(k, std::move(x.other));
        }
        return {Value(Json::Object::fromList(std::move(ms))), Value(std::move(o))};
      }
      default: {
        // A deep nest of one-item arrays and objects (the bits of a word pick
        // each level's kind, in turn).
        const int levels = std::min<int>(1 + in_.word() % 1000, levels_);
        levels_ -= levels;
        const std::uint16_t kinds = in_.word();
        Built x = value(depth + 1);
        for (int i = 0; i < levels; ++i) {
          if (kinds >> (i % 16) & 1) {
            x = {Value(Json::Object{{Text("k"), x.plain}}), Value(Json::Object{{Text("k"), x.other}})};
          } else {
            x = {Value(Json::arrayOf({x.plain})), Value(arrayOfDeferred({x.other}, 1))};
          }
        }
        return x;
      }
    }
  }

  const std::vector<Text>& keys() const { return keys_; }

 private:
  Source& in_;
  int budget_ = 400;
  int levels_;
  std::vector<Text> keys_;
};

// The value nlohmann-json reads, numbers kept as their digits.
struct Node {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  bool b = false;
  std::string text;  // a string, or a number's digits as written
  std::vector<std::string> keys;  // an object's, one per item
  std::vector<Node> items;
};

class Reader : public nlohmann::json_sax<nlohmann::json> {
 public:
  Node root;

  bool null() override { return put(Node{}) != nullptr; }
  bool boolean(bool b) override { return put(Node{Node::Bool, b, {}, {}, {}}) != nullptr; }
  bool number_integer(number_integer_t x) override { return put(Node{Node::Number, false, std::to_string(x), {}, {}}) != nullptr; }
  bool number_unsigned(number_unsigned_t x) override { return put(Node{Node::Number, false, std::to_string(x), {}, {}}) != nullptr; }
  bool number_float(number_float_t, const string_t& s) override { return put(Node{Node::Number, false, s, {}, {}}) != nullptr; }
  bool string(string_t& s) override { return put(Node{Node::String, false, s, {}, {}}) != nullptr; }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(Node::Object); }
  bool key(string_t& k) override {
    key_ = k;
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Node::Array); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // The node placed; it stays where it is while it is open (only the
  // innermost open node takes items).
  Node* put(Node n) {
    if (open_.empty()) {
      root = std::move(n);
      return &root;
    }
    Node& to = *open_.back();
    if (to.kind == Node::Object) to.keys.push_back(std::move(key_));
    to.items.push_back(std::move(n));
    return &to.items.back();
  }
  bool open(Node::Kind k) {
    open_.push_back(put(Node{k, false, {}, {}, {}}));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  std::vector<Node*> open_;
  std::string key_;
};

// The number a JSON number text writes (-?digits[.digits][e[+-]digits]).
Scientific numberOf(const std::string& s) {
  std::string digits;
  Int scale = 0;
  std::size_t i = 0;
  if (s[i] == '-') digits += s[i++];
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) digits += s[i];
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, --scale) digits += s[i];
  Int e = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && s[i] == '+') ++i;
    const auto r = std::from_chars(s.data() + i, s.data() + s.size(), e);
    require(r.ec == std::errc() && r.ptr == s.data() + s.size());
    i = s.size();
  }
  require(i == s.size());
  return Scientific(mpz_class(digits, 10), e + scale);
}

enum class Order { Keys, Listed, Reversed, Any };

struct Setup {
  bool compact = false;
  Pretty::Config conf;
  Order order = Order::Keys;
  std::vector<Text> listed;
  std::string unit;          // the indent of one level
  bool oneLine = false;      // no line breaks, no space after ':'
  char notation = 'g';       // 'e': always an exponent; 'f': never
};

// Every number written is this value; strings and keys byte for byte; members
// in the configured order.
void sameValue(const Setup& s, const Node& n, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: require(n.kind == Node::Null); return;
    case Value::Kind::Bool: require(n.kind == Node::Bool && n.b == *v.asBool()); return;
    case Value::Kind::String: require(n.kind == Node::String && n.text == v.asString()->utf8()); return;
    case Value::Kind::Number: {
      require(n.kind == Node::Number && numberOf(n.text) == *v.asNumber());
      const bool exponent = n.text.find_first_of("eE") != std::string::npos;
      if (s.notation == 'e') require(exponent);
      if (s.notation == 'f') require(!exponent);
      return;
    }
    case Value::Kind::Array: {
      const Json::Array& a = *v.asArray();
      require(n.kind == Node::Array && static_cast<Int>(n.items.size()) == a.length);
      for (Int i = 0; i < a.length; ++i) sameValue(s, n.items[static_cast<std::size_t>(i)], Json::elementAt(a, i));
      return;
    }
    case Value::Kind::Object: {
      const Json::Object& o = *v.asObject();
      require(n.kind == Node::Object && static_cast<Int>(n.items.size()) == o.size());
      std::vector<const Member*> want;
      for (const Member* m = o.begin(); m != o.end(); ++m) want.push_back(m);
      const auto position = [&](const Text& k) {
        return std::find(s.listed.begin(), s.listed.end(), k) - s.listed.begin();
      };
      switch (s.order) {
        case Order::Keys: break;
        case Order::Listed:
          std::stable_sort(want.begin(), want.end(),
                           [&](const Member* a, const Member* b) { return position(a->first) < position(b->first); });
          break;
        case Order::Reversed: std::reverse(want.begin(), want.end()); break;
        case Order::Any:
          // Some order of the members: match each written key to its member.
          std::sort(want.begin(), want.end(), [&](const Member* a, const Member* b) {
            const auto at = [&](const Member* m) {
              for (std::size_t i = 0; i < n.items.size(); ++i)
                if (n.keys[i] == m->first.utf8()) return i;
              return n.items.size();
            };
            return at(a) < at(b);
          });
          break;
      }
      for (std::size_t i = 0; i < want.size(); ++i) {
        require(n.keys[i] == want[i]->first.utf8());
        sameValue(s, n.items[i], want[i]->second);
      }
      return;
    }
  }
}

// The white space outside strings is the layout's.
void layoutHolds(const Setup& s, std::string_view t) {
  std::size_t depth = 0;
  const auto lineAt = [&](std::size_t i, std::size_t level) {
    if (s.oneLine) return i;
    require(i < t.size() && t[i] == '\n');
    ++i;
    for (std::size_t l = 0; l < level; ++l) {
      require(t.substr(i, s.unit.size()) == s.unit);
      i += s.unit.size();
    }
    return i;
  };
  std::size_t i = 0;
  while (i < t.size()) {
    const char c = t[i++];
    switch (c) {
      case '"':
        for (; t[i] != '"'; ++i)
          if (t[i] == '\\') ++i;
        ++i;
        break;
      case '[':
      case '{':
        if (t[i] == (c == '[' ? ']' : '}')) {
          ++i;
        } else {
          i = lineAt(i, ++depth);
        }
        break;
      case ',': i = lineAt(i, depth); break;
      case ':':
        if (!s.oneLine) {
          require(t[i] == ' ');
          ++i;
        }
        break;
      case '\n':
      case ' ':
      case '\t':
        // Only a line before a closing delimiter is left.
        require(!s.oneLine && depth > 0);
        --depth;
        i = lineAt(i - 1, depth);
        require(t[i] == ']' || t[i] == '}');
        ++i;
        break;
      case ']':
      case '}':
        require(s.oneLine && depth > 0);
        --depth;
        break;
      default:
        break;
    }
  }
  require(depth == 0);
}

Setup setupOf(Source& in) {
  Setup s;
  const std::uint8_t a = in.byte();
  const std::uint8_t b = in.byte();
  s.compact = (a & 7) == 0;
  if (s.compact) {
    s.oneLine = true;
    return s;
  }
  static constexpr Int widths[] = {-3, -1, 0, 1, 2, 3, 4, 8, 17, 40};
  if ((a >> 3) % 11 == 10) {
    s.conf.confIndent = Pretty::Tab{};
    s.unit = "\t";
  } else {
    const Int w = widths[(a >> 3) % 11];
    s.conf.confIndent = Pretty::Spaces{w};
    s.oneLine = w == 0;
    if (w > 0) s.unit.assign(static_cast<std::size_t>(w), ' ');
  }
  switch (b & 3) {
    case 0: s.conf.confCompare = Pretty::detail::AlwaysEqual{}; break;
    case 1:
      // Set once the keys are known (listKeys).
      s.order = Order::Listed;
      break;
    case 2:
      s.conf.confCompare = [](const Text& x, const Text& y) {
        return x < y ? Ordering::GT : y < x ? Ordering::LT : Ordering::EQ;
      };
      s.order = Order::Reversed;
      break;
    default:
      // Not an order: by the parity of the lengths, and never EQ.
      s.conf.confCompare = [](const Text& x, const Text& y) {
        return (x.byteLength() + y.byteLength()) % 2 ? Ordering::LT : Ordering::GT;
      };
      s.order = Order::Any;
      break;
  }
  switch ((b >> 2) & 3) {
    case 0: s.conf.confNumFormat = Pretty::Generic{}; break;
    case 1: s.conf.confNumFormat = Pretty::Scientific{}; s.notation = 'e'; break;
    case 2: s.conf.confNumFormat = Pretty::Decimal{}; s.notation = 'f'; break;
    default:
      s.conf.confNumFormat = Pretty::Custom{[](const Scientific& x) {
        return Data::Scientific::formatScientificBuilder(Data::Scientific::FPFormat::Exponent, x);
      }};
      s.notation = 'e';
      break;
  }
  s.conf.confTrailingNewline = (b & 16) != 0;
  return s;
}

// Some of the keys used, in an order of the input's choosing, as the order
// of the members.
void listKeys(Source& in, const std::vector<Text>& keys, Setup& s) {
  for (const Text& k : keys)
    if (in.byte() & 1) s.listed.insert(s.listed.begin() + static_cast<std::ptrdiff_t>(in.byte() % (s.listed.size() + 1)), k);
  s.conf.confCompare = Pretty::keyOrder(s.listed);
}

// The text of v, whole.
std::string printed(const Setup& s, const Value& v) {
  std::string out;
  if (s.compact) Json::Text::encodeToTextBuilder(v).runInto(out);
  else Pretty::detail::layout(s.conf, v).runInto(out);
  return out;
}

// The text of v produced a piece at a time.
std::string piecesOf(const Setup& s, const Value& v, std::size_t step) {
  if (!s.compact) return Pretty::detail::layoutBytes(s.conf, v).toStrict();
  std::string out;
  Json::Layout::Machine m(Json::Layout::Style{}, v);
  while (!m.run(out, out.size() + step)) {
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Source in{data, data + size};
  const std::size_t step = 1 + in.byte() % 200;
  Setup s = setupOf(in);
  // An indented text grows as the square of the depth: deep nests go deep
  // only where it does not.
  Builder builder(in, s.unit.empty() ? 2000 : 100);
  const Built v = builder.value(0);
  if (s.order == Order::Listed) listKeys(in, builder.keys(), s);
  require(v.plain == v.other);

  std::string text = printed(s, v.plain);
  require(printed(s, v.other) == text);
  require(piecesOf(s, v.other, step) == text);

  if (s.conf.confTrailingNewline && !s.compact) {
    require(!text.empty() && text.back() == '\n');
    text.pop_back();
  }
  Reader r;
  require(nlohmann::json::sax_parse(text, &r));
  sameValue(s, r.root, v.plain);
  layoutHolds(s, text);
  return 0;
}
