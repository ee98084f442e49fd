#pragma once
// An element for tests of what an operation leaves behind when something
// raises part-way: it counts its live copies, and raises on a chosen copy or
// comparison. The settings are globals so that a copy made deep inside the
// library sees them; a test sets them back when it is done.
#include <stdexcept>
#include <string>

namespace counted {

struct Counted {
  // Copies alive now.
  static inline int live = 0;
  // The copy that takes the last of these raises "copy" (none while negative).
  static inline int copiesLeft = -1;
  // The order raises "compare n" when either side holds n (none while negative).
  static inline int raisingAt = -1;

  int v;
  explicit Counted(int x) : v(x) { ++live; }
  Counted(const Counted& o) : v(o.v) {
    if (copiesLeft > 0 && --copiesLeft == 0) throw std::runtime_error("copy");
    ++live;
  }
  Counted& operator=(const Counted&) = default;
  ~Counted() { --live; }
  bool operator<(const Counted& o) const {
    if (raisingAt >= 0 && (v == raisingAt || o.v == raisingAt))
      throw std::runtime_error("compare " + std::to_string(raisingAt));
    return v < o.v;
  }
};

// Raises "at i" when i is at: a user function that fails at a chosen element.
inline void raiseAt(int at, int i) {
  if (i == at) throw std::runtime_error("at " + std::to_string(i));
}

}  // namespace counted
