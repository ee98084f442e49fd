#pragma once
// Indented JSON text.
//
// A configuration chooses the indentation (n spaces per level, one tab per
// level, or with Spaces{0} a single line without spaces), the order of the
// members of every object (a stable sort by a comparison of keys; the default
// comparison calls every pair equal, which leaves ascending key order), the
// notation of numbers, and whether a line break follows the text.
//
//   {
//       "name": "box",
//       "size": [
//           2,
//           3
//       ]
//   }
//
// Empty arrays and objects are "[]" and "{}"; a non-empty one has its items
// one per line, one level deeper, and its closing delimiter on a line of its
// own at its own level. Strings, keys, truth values and null are written as
// the compact encoder writes them (Data/Json/Text.hpp).
//
// Values of any nesting depth are laid out in constant stack. Text is
// produced when the builder runs or, for the bytes, chunk by chunk as the
// consumer reaches the chunks; an error of a deferred array element, of the
// comparison or of a Custom number writer surfaces when the text that needs
// it is produced. The value is converted (toJSON) at the call, so that the
// result never refers to the caller's object, which may be gone by the time
// the text is produced.
#include <jsonlay_export.h>

#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <Data/ByteString/Lazy.hpp>
#include <Data/Json/ToJSON.hpp>
#include <Data/Json/Value.hpp>
#include <Data/Scientific.hpp>
#include <Data/Text.hpp>
#include <Data/Text/Builder.hpp>
#include <Platform/Int.hpp>
#include <Platform/Ordering.hpp>

namespace Data::Json::Encode::Pretty {

using Platform::Int;
using Platform::Ordering;

// The indentation: n spaces per level (n = 0: the single-line form; n < 0:
// one item per line without indentation), or one tab per level.
struct Spaces {
  Int n = 4;
};
struct Tab {};
using Indent = std::variant<Spaces, Tab>;

// The notation of numbers.
// Generic: the compact encoder's, except that numbers above 10^19 or below
// -10^19 are written in exponent notation.
struct Generic {};
// Always exponent notation (1.5e3).
struct Scientific {};
// Always positional notation (1500.0).
struct Decimal {};
// The text of the builder that f makes of the number.
struct Custom {
  std::function<::Data::Text::Builder(const ::Data::Scientific::Scientific&)> f;
};
using NumberFormat = std::variant<Generic, Scientific, Decimal, Custom>;

// A comparison of two keys.
using KeyCompare = std::function<Ordering(const ::Data::Text::Text&, const ::Data::Text::Text&)>;

struct Config {
  Indent confIndent;
  // Orders the members of every object (stably).
  KeyCompare confCompare;
  NumberFormat confNumFormat;
  // Whether "\n" follows the whole text.
  bool confTrailingNewline = false;
};

// The layout state of one nesting level: its level (0 at the top), the
// indent unit, the line break, the item and key-value separators, the number
// notation, and the order of an object's members. A nested level differs
// from its parent in pLevel alone. (The layout itself keeps these as a style
// of its machine, made once per run; see Data/Json/Layout.hpp.)
struct PState {
  Int pLevel = 0;
  ::Data::Text::Builder pIndent;
  ::Data::Text::Builder pNewline;
  ::Data::Text::Builder pItemSep;
  ::Data::Text::Builder pKeyValSep;
  NumberFormat pNumFormat;
  std::function<std::vector<Member>(std::vector<Member>)> pSort;
};

namespace detail {
// The comparison of the default configuration: every pair is equal.
struct AlwaysEqual {
  Ordering operator()(const ::Data::Text::Text&, const ::Data::Text::Text&) const noexcept { return Ordering::EQ; }
};
JSONLAY_API ::Data::Text::Builder layout(const Config& conf, Value v);
JSONLAY_API ::Data::ByteString::Lazy::ByteString layoutBytes(const Config& conf, Value v);
}  // namespace detail

// Spaces{4}, every pair of keys equal (ascending key order), Generic, no
// trailing line break.
JSONLAY_API extern const Config defConfig;

// a and b by their positions in ks (the first occurrence counts); a key that
// is not in ks comes after every key that is, and two such keys are equal.
JSONLAY_API Ordering keyOrder(const std::vector<::Data::Text::Text>& ks, const ::Data::Text::Text& a,
                              const ::Data::Text::Text& b);
// The comparison keyOrder(ks, ., .), for confCompare.
inline KeyCompare keyOrder(std::vector<::Data::Text::Text> ks) {
  return [ks = std::move(ks)](const ::Data::Text::Text& a, const ::Data::Text::Text& b) { return keyOrder(ks, a, b); };
}

// The text of toJSON(x) under conf, as a builder (it runs the layout each
// time it runs).
template <class T>
::Data::Text::Builder encodePrettyToTextBuilderPrime(const Config& conf, const T& x) {
  return detail::layout(conf, Data::Json::toJSON(x));
}
// The same under defConfig.
template <class T>
::Data::Text::Builder encodePrettyToTextBuilder(const T& x) {
  return detail::layout(defConfig, Data::Json::toJSON(x));
}

// The text of toJSON(x) under conf as UTF-8 bytes, produced chunk by chunk
// as they are reached.
template <class T>
::Data::ByteString::Lazy::ByteString encodePrettyPrime(const Config& conf, const T& x) {
  return detail::layoutBytes(conf, Data::Json::toJSON(x));
}
// The same under defConfig.
template <class T>
::Data::ByteString::Lazy::ByteString encodePretty(const T& x) {
  return detail::layoutBytes(defConfig, Data::Json::toJSON(x));
}

}  // namespace Data::Json::Encode::Pretty
