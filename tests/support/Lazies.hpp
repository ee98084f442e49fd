#pragma once
// Test helpers over the recording family: arrays of plain and deferred ints,
// elements that fail when used, the positions read, the text of a failure.
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <Platform/Lazy.hpp>

#include "Recording.hpp"

namespace lazies {

using Platform::Int;
using Platform::Lazy;

inline recording::Vec<int> ints(std::vector<int> xs) { return recording::fromStd<int>(std::move(xs)); }

// A deferred element whose use raises std::runtime_error(what).
inline Lazy<int> failing(const char* what) {
  return Lazy<int>::defer([what]() -> int { throw std::runtime_error(what); });
}

// A deferred array: a present value per entry, or an element that fails
// with the entry's text.
inline recording::Vec<Lazy<int>> lazyOf(std::vector<std::variant<int, const char*>> xs) {
  std::vector<Lazy<int>> cells;
  for (const auto& x : xs)
    cells.push_back(x.index() == 0 ? Lazy<int>::value(std::get<0>(x)) : failing(std::get<1>(x)));
  return recording::fromStd<Lazy<int>>(std::move(cells));
}

// The text of the exception f raises, or "no failure".
template <class F>
std::string failureOf(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no failure";
}

// The positions the logged reads of source elements asked for, in order.
inline std::vector<Int> indexReads() {
  std::vector<Int> out;
  for (const recording::Call& c : recording::callsOf("basicUnsafeIndexM")) out.push_back(c.args.at(0));
  return out;
}

}  // namespace lazies
