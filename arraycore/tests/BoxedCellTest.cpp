// The deferred cells that boxed maps, zips and pairwise combinations make:
// how many bytes one element's cell takes, over evaluated and over pending
// elements, with every element still unevaluated until used; and what the
// cells of maps and zips over inputs that mix every kind of element give.
#include <Data/Vector.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <Platform/Error.hpp>

namespace boxed_cell_test {

namespace V = Data::Vector;
namespace VM = Data::Vector::Mutable;
using Platform::Int;
using Platform::Lazy;

namespace {

constexpr auto scale = [](double x) { return x * 1.5 + 1.0; };
constexpr auto times = [](double x, double y) { return x * y; };
constexpr auto mix = [](double x, double y, double z) { return x * y + z; };

std::vector<double> numbers(Int n) {
  std::vector<double> xs;
  for (Int i = 0; i < n; ++i) xs.push_back(0.5 * static_cast<double>(i) + 1.0);
  return xs;
}

struct Case {
  const char* what;
  // The array under test, built from a (evaluated) and p (pending, the same
  // values as a).
  std::function<V::Vector<double>(const V::Vector<double>& a, const V::Vector<double>& p)> make;
  std::function<double(Int i, double x)> expect;  // element i, x = element i of a
  std::ptrdiff_t stride;                          // bytes from one element's cell to the next
};

TEST(BoxedCells, ADeferredApplicationTakesAHeaderAndItsArgumentsOnly) {
  // A cell is a 16-byte header, a word for the value (or the link to the
  // argument forced first), then its arguments: one word each, a number or
  // a handle to one, and nothing for a function without state.
  constexpr Int n = 40;
  const std::vector<double> xs = numbers(n);
  const auto x = [&xs](Int i) { return xs[static_cast<std::size_t>(i)]; };
  const std::vector<Case> cases = {
      {"map over values", [](const auto& a, const auto&) { return V::map(scale, a); },
       [](Int, double v) { return v * 1.5 + 1.0; }, 32},
      {"map over pending elements", [](const auto&, const auto& p) { return V::map(scale, p); },
       [](Int, double v) { return v * 1.5 + 1.0; }, 32},
      {"zipWith over values", [](const auto& a, const auto&) { return V::zipWith(times, a, V::reverse(a)); },
       [&x](Int i, double v) { return v * x(n - 1 - i); }, 40},
      {"zipWith3 over values",
       [](const auto& a, const auto&) { return V::zipWith3(mix, a, V::reverse(a), a); },
       [&x](Int i, double v) { return v * x(n - 1 - i) + v; }, 48},
      {"zipWith3 over pending elements",
       [](const auto& a, const auto& p) { return V::zipWith3(mix, p, V::reverse(a), p); },
       [&x](Int i, double v) { return v * x(n - 1 - i) + v; }, 48},
      {"liftA2 over values", [](const auto& a, const auto&) { return V::liftA2(times, V::take(1, a), a); },
       [&x](Int, double v) { return x(0) * v; }, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const V::Vector<double> a = V::fromList(xs);
    const V::Vector<double> p = V::map([](double v) { return v; }, a);
    const V::Vector<double> r = c.make(a, p);
    ASSERT_EQ(r.length, n);
    const Platform::Lazy<double>* e = r.array.data() + r.offset;
    for (Int i = 0; i < n; ++i) ASSERT_FALSE(e[i].ready()) << "element " << i << " evaluated by the build";
    EXPECT_EQ(static_cast<const char*>(e[1].cellAddress()) - static_cast<const char*>(e[0].cellAddress()), c.stride);
    for (Int i = n; i-- > 0;) EXPECT_EQ(e[i].get(), c.expect(i, x(i))) << "element " << i;
  }
}


// What an input element is: a value in its handle, a cell already
// evaluated, a cell not evaluated yet, a cell whose use raises, or a slot
// that was never written.
enum class Kind { Value, Evaluated, Pending, Failing, Unwritten };

// Input k of a zip: element i is 0.5 i + 1 + k, of the kind kind(k, i),
// over a window that starts k slots into its storage (so inputs of one zip
// have different offsets and lengths: n - k elements). runs[i] counts the
// runs of a pending element's closure.
struct Input {
  V::Vector<double> v;
  std::vector<int> runs;
};
Input makeInput(Int k, Int n, const std::function<Kind(Int, Int)>& kind) {
  Input in{V::Vector<double>(), std::vector<int>(static_cast<std::size_t>(n), 0)};
  const VM::MVector<double> m = VM::new_<double>(n);
  for (Int j = 0; j < k; ++j) VM::write(m, j, -1.0);
  for (Int i = 0; i + k < n; ++i) {
    const double x = 0.5 * static_cast<double>(i) + 1.0 + static_cast<double>(k);
    int* runs = &in.runs[static_cast<std::size_t>(i)];
    switch (kind(k, i)) {
      case Kind::Value: VM::write(m, i + k, Lazy<double>::value(x)); break;
      case Kind::Evaluated: {
        const Lazy<double> c = Lazy<double>::defer([x] { return x; });
        (void)c.get();
        VM::write(m, i + k, c);
        break;
      }
      case Kind::Pending: VM::write(m, i + k, Lazy<double>::defer([x, runs] { return ++*runs, x; })); break;
      case Kind::Failing:
        VM::write(m, i + k, Lazy<double>::defer([]() -> double { throw std::runtime_error("bad element"); }));
        break;
      case Kind::Unwritten: break;
    }
  }
  in.v = V::drop(k, V::unsafeFreeze(m));
  return in;
}

TEST(BoxedCells, MapsAndZipsOverEveryKindOfElementDeferEachAndComputeItOnce) {
  // Positions cross the rows and runs a build makes its cells in (up to 128
  // at a time); only input 0 holds elements whose use raises, so each
  // position has at most one.
  constexpr Int n = 300;
  struct Pattern {
    const char* what;
    std::function<Kind(Int k, Int i)> kind;
  };
  const auto cycle = [](Int k, Int i) {
    const Int c = (i * (k + 1) + k) % (k == 0 ? 5 : 3);
    return static_cast<Kind>(c);
  };
  const std::vector<Pattern> patterns = {
      {"values", [](Int, Int) { return Kind::Value; }},
      {"evaluated cells", [](Int, Int) { return Kind::Evaluated; }},
      {"values and evaluated cells", [](Int k, Int i) { return (i + k) % 2 ? Kind::Value : Kind::Evaluated; }},
      {"one pending element at row and run edges",
       [](Int k, Int i) {
         const bool edge = i == 0 || i == 84 || i == 85 || i == 127 || i == 128 || i == 129 || i == 255 || i == 297;
         return edge && k == (i % 3) ? Kind::Pending : Kind::Value;
       }},
      {"bad elements at the ends and past a row",
       [](Int k, Int i) {
         if (k == 0 && (i == 0 || i == 128)) return Kind::Unwritten;
         if (k == 0 && (i == 129 || i == 297)) return Kind::Failing;
         return Kind::Value;
       }},
      {"every kind, cycling", cycle},
      {"pending elements", [](Int, Int) { return Kind::Pending; }},
  };
  using Xs = std::array<double, 3>;
  struct Op {
    const char* what;
    Int arity;
    std::function<V::Vector<double>(const std::vector<Input>&, int& calls)> make;
    std::function<double(Int i, const Xs& x)> expect;
  };
  const std::vector<Op> ops = {
      {"map", 1,
       [](const auto& in, int& calls) { return V::map([&calls](double x) { return ++calls, x * 2.0 + 1.0; }, in[0].v); },
       [](Int, const Xs& x) { return x[0] * 2.0 + 1.0; }},
      {"imap", 1,
       [](const auto& in, int& calls) {
         return V::imap([&calls](Int i, double x) { return ++calls, static_cast<double>(i) * 1000.0 + x; }, in[0].v);
       },
       [](Int i, const Xs& x) { return static_cast<double>(i) * 1000.0 + x[0]; }},
      {"zipWith", 2,
       [](const auto& in, int& calls) {
         return V::zipWith([&calls](double x, double y) { return ++calls, x * y; }, in[0].v, in[1].v);
       },
       [](Int, const Xs& x) { return x[0] * x[1]; }},
      {"zipWith3", 3,
       [](const auto& in, int& calls) {
         return V::zipWith3([&calls](double x, double y, double z) { return ++calls, x * y + z; }, in[0].v, in[1].v,
                            in[2].v);
       },
       [](Int, const Xs& x) { return x[0] * x[1] + x[2]; }},
      {"izipWith3", 3,
       [](const auto& in, int& calls) {
         return V::izipWith3(
             [&calls](Int i, double x, double y, double z) { return ++calls, static_cast<double>(i) + x * y - z; },
             in[0].v, in[1].v, in[2].v);
       },
       [](Int i, const Xs& x) { return static_cast<double>(i) + x[0] * x[1] - x[2]; }},
  };
  for (const Pattern& p : patterns) {
    for (const Op& op : ops) {
      SCOPED_TRACE(std::string(p.what) + ", " + op.what);
      std::vector<Input> in;
      for (Int k = 0; k < op.arity; ++k) in.push_back(makeInput(k, n, p.kind));
      int calls = 0;
      const V::Vector<double> r = op.make(in, calls);
      const Int m = n - (op.arity - 1);
      ASSERT_EQ(r.length, m);
      EXPECT_EQ(calls, 0);
      for (Int i = 0; i < m; ++i) ASSERT_FALSE(V::at(r, i).ready()) << "element " << i << " evaluated by the build";
      for (const Input& x : in)
        for (const int runs : x.runs) ASSERT_EQ(runs, 0) << "an input element evaluated by the build";

      int good = 0;
      for (int round = 0; round < 2; ++round) {
        for (Int i = m; i-- > 0;) {
          Xs x{};
          Kind bad = Kind::Value;
          for (Int k = 0; k < op.arity; ++k) {
            const Kind kd = p.kind(k, i);
            if (kd == Kind::Failing || kd == Kind::Unwritten) bad = kd;
            x[static_cast<std::size_t>(k)] = 0.5 * static_cast<double>(i) + 1.0 + static_cast<double>(k);
          }
          const Lazy<double> e = V::at(r, i);
          if (bad == Kind::Failing) {
            EXPECT_THROW((void)e.get(), std::runtime_error) << "element " << i;
          } else if (bad == Kind::Unwritten) {
            try {
              (void)e.get();
              ADD_FAILURE() << "element " << i << " did not raise";
            } catch (const Platform::Error& err) {
              EXPECT_EQ(err.message().substr(0, 44), "Data.Vector.Mutable: uninitialised element. ");
            }
          } else {
            EXPECT_EQ(e.get(), op.expect(i, x)) << "element " << i;
            good += round == 0;
          }
        }
      }
      // Each application ran once, whatever the kinds of its arguments, and
      // so did each pending argument it needed.
      EXPECT_EQ(calls, good);
      for (Int k = 0; k < op.arity; ++k)
        for (Int i = 0; i < m; ++i) {
          const int runs = in[static_cast<std::size_t>(k)].runs[static_cast<std::size_t>(i)];
          EXPECT_LE(runs, 1) << "input " << k << " element " << i;
          if (p.kind(k, i) == Kind::Pending && p.kind(0, i) != Kind::Failing && p.kind(0, i) != Kind::Unwritten) {
            EXPECT_EQ(runs, 1) << "input " << k << " element " << i;
          }
        }
    }
  }
}

TEST(BoxedCells, CopyingASliceLeavesTheSourceKnownToHoldNoCell) {
  // A block known to hold no cell is copied and dropped as bytes; reading it
  // (a copy of a slice) must not cost it that mark, and a copy without cells
  // carries it too.
  const V::Vector<double> v = V::fromList(numbers(1000));
  ASSERT_TRUE(v.array.cellFree());
  const V::Vector<double> c = V::force(V::slice(10, 900, v));
  EXPECT_TRUE(v.array.cellFree());
  EXPECT_TRUE(c.array.cellFree());
  EXPECT_TRUE(c == V::slice(10, 900, v));

  // A copy that takes a deferred element along is not marked; its source
  // keeps what it had.
  const V::Vector<double> m = V::map(scale, v);
  const V::Vector<double> d = V::force(V::slice(1, 3, m));
  EXPECT_FALSE(d.array.cellFree());
  EXPECT_TRUE(v.array.cellFree());
  EXPECT_TRUE(d == V::fromList(std::vector<double>{scale(1.5), scale(2.0), scale(2.5)}));
}

}  // namespace

}  // namespace boxed_cell_test
