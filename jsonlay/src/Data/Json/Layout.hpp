#pragma once
// The machine that writes a JSON value as text, shared by the compact encoder
// and the indented layouts.
//
// A style gives the indent unit of one level, the line break, the item and
// key-value separators, how numbers are written and, optionally, the
// comparison that orders the members of every object (a stable natural merge
// sort that only calls the comparison, so one that is not an order gives some
// order of the members and nothing worse). For a non-empty array or object it
// writes: the opening delimiter, the line break, the items one level deeper
// (each preceded by the indent of its level; between two items the item
// separator and the line break), the line break, the indent of the array or
// object, the closing delimiter. An empty one is "[]" or "{}".
//
// The machine keeps its own stack of open arrays and objects, so a value
// nested to any depth takes constant C++ stack; it can stop once its output
// reaches a size and resume later, so text can be produced chunk by chunk.
// Array elements are forced one at a time as they are reached; an error of an
// element (or of the comparison or the number writer) is raised at that
// point, after the text before it.
#include <jsonlay_export.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <Data/Json/Value.hpp>
#include <Data/Scientific.hpp>
#include <Data/Text.hpp>
#include <Platform/Ordering.hpp>

namespace Data::Json::Layout {

// A comparison of two keys.
using Compare = std::function<Platform::Ordering(const ::Data::Text::Text&, const ::Data::Text::Text&)>;
// Appends the text of a number.
using NumberWriter = std::function<void(const Data::Scientific::Scientific&, std::string&)>;

struct Style {
  // The indent unit of one level: `indent` repeated `indentRepeat` times. It
  // is spelled out only when a line needs it, and only as deep as the text
  // goes, so a wide unit costs nothing until a line is that wide.
  std::string indent;
  std::size_t indentRepeat = 1;
  std::string newline;
  std::string itemSep = ",";
  std::string keyValSep = ":";
  NumberWriter number;      // empty: the compact form (appendNumber)
  // With a number writer: numbers whose coefficient fits an Int and whose
  // exponent is not positive are written in the compact form without it (for
  // writers that agree on those).
  bool compactWhenSmall = false;
  Compare compare;          // empty: members in ascending key order
};

class JSONLAY_API Machine {
 public:
  Machine(Style style, Value root);
  ~Machine();
  Machine(Machine&&) noexcept;
  Machine& operator=(Machine&&) noexcept;

  // Appends text to out until out holds at least `until` bytes or the whole
  // value is written; true once it is.
  bool run(std::string& out, std::size_t until = static_cast<std::size_t>(-1));

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// The compact texts: a string in quotes with its escapes ("\"", "\\", "\n",
// "\r", "\t", "\u001f" for the other characters below U+0020; everything
// else as itself), and a number as a whole integer when its exponent is not
// negative (100, 100000000000000000000), else in generic notation.
JSONLAY_API void appendString(const ::Data::Text::Text& s, std::string& out);
JSONLAY_API void appendNumber(const Data::Scientific::Scientific& x, std::string& out);

// Sorts the n members at ms stably by cmp on their keys, calling only cmp.
JSONLAY_API void sortMembers(const Member** ms, std::size_t n, const Compare& cmp);

}  // namespace Data::Json::Layout
