// The deferred cells that boxed maps, zips and pairwise combinations make:
// how many bytes one element's cell takes, over evaluated and over pending
// elements, with every element still unevaluated until used.
#include <Data/Vector.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace boxed_cell_test {

namespace V = Data::Vector;
using Platform::Int;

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

}  // namespace

}  // namespace boxed_cell_test
